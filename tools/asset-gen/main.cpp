// Turns the page's build output into the compiled-in asset table.
//   kiosk-asset-gen --dist DIR --out DIR --icon FILE
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "app/assets/brotli_codec.hpp"
#include "asset_gen.hpp"

namespace {

using namespace kiosk;
using namespace kiosk::asset_gen;

struct Options {
  std::filesystem::path dist, out, icon;
};

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dist") options.dist = argv[i + 1];
    else if (flag == "--out") options.out = argv[i + 1];
    else if (flag == "--icon") options.icon = argv[i + 1];
    else return fail("unknown option " + flag);
  }
  if (argc % 2 == 0 || options.dist.empty() || options.out.empty() || options.icon.empty()) {
    return fail("usage: kiosk-asset-gen --dist DIR --out DIR --icon FILE");
  }
  return options;
}

Result<std::vector<std::string>> page_script_hashes(const std::vector<DistFile>& files) {
  auto find = [&](std::string_view key) -> const DistFile* {
    for (const auto& f : files) {
      if (f.key == key) return &f;
    }
    return nullptr;
  };
  const DistFile* index = find("/index.html");
  if (index == nullptr) return fail("the page has no index.html");
  std::vector<std::string> hashes;
  for (const auto& key : module_script_keys(index->bytes)) {
    const DistFile* script = find(key);
    if (script == nullptr) return fail("index.html loads " + key + ", which is not in the page");
    hashes.push_back(csp_sha256(script->bytes));
  }
  return hashes;
}

// Files are compressed side by side; the largest take seconds each.
Result<std::vector<CompressedFile>> compress_all(const std::vector<DistFile>& files) {
  std::vector<std::future<Result<std::string>>> jobs;
  const unsigned width = std::max(1u, std::thread::hardware_concurrency());
  std::vector<CompressedFile> out;
  for (std::size_t start = 0; start < files.size(); start += width) {
    jobs.clear();
    const std::size_t stop = std::min(files.size(), start + width);
    for (std::size_t i = start; i < stop; ++i) {
      jobs.push_back(std::async(std::launch::async, [&, i] { return assets::brotli_compress(files[i].bytes); }));
    }
    for (std::size_t i = start; i < stop; ++i) {
      auto stream = jobs[i - start].get();
      if (!stream) return fail(files[i].key + ": " + stream.error());
      out.push_back({files[i].key, std::move(*stream), files[i].bytes.size()});
    }
  }
  return out;
}

Result<void> generate(const Options& options) {
  std::error_code ec;
  if (std::filesystem::file_size(options.icon, ec) != window_icon_bytes || ec) {
    return fail("the window icon " + options.icon.string() + " must hold 32x32 RGBA pixels (4096 bytes)");
  }
  auto files = read_dist(options.dist);
  if (!files) return fail(files.error());
  auto hashes = page_script_hashes(*files);
  if (!hashes) return fail(hashes.error());
  auto compressed = compress_all(*files);
  if (!compressed) return fail(compressed.error());
  std::filesystem::create_directories(options.out, ec);
  if (ec) return fail("cannot create " + options.out.string() + ": " + ec.message());
  return write_table({options.out, options.icon}, *compressed, *hashes);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", options.error().c_str());
    return 2;
  }
  if (auto done = generate(*options); !done) {
    std::fprintf(stderr, "kiosk-asset-gen: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}
