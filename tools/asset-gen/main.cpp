// Turns the page's build output into the compiled-in asset table.
//   kiosk-asset-gen --dist DIR --out DIR --icon FILE
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/assets/brotli_codec.hpp"
#include "asset_gen.hpp"

namespace {

using namespace kiosk;
using namespace kiosk::asset_gen;

struct Options {
  std::filesystem::path dist, out, icon;
};

// Reads flag and value pairs; a flag given twice keeps its last value.
Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dist")
      options.dist = argv[i + 1];
    else if (flag == "--out")
      options.out = argv[i + 1];
    else if (flag == "--icon")
      options.icon = argv[i + 1];
    else
      return fail("unknown option " + flag);
  }
  // The program name plus whole pairs makes argc odd, 7 for all three options. An even argc means
  // a flag at the end has no value, which the loop above never looks at.
  if (argc % 2 == 0 || options.dist.empty() || options.out.empty() || options.icon.empty()) {
    return fail("usage: kiosk-asset-gen --dist DIR --out DIR --icon FILE");
  }
  return options;
}

// Hashes the scripts in the order index.html loads them. The hashes cover the plain bytes, not the
// compressed streams, because a browser checks a CSP hash against the decoded script.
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

// A file whose bytes were compressed by an earlier run reuses that stream;
// only the streams of this run are kept.
class StreamCache {
 public:
  // An error here is ignored on purpose of the cache being optional: without the folder, find
  // misses, store leaves nothing behind and each file is simply compressed again.
  explicit StreamCache(std::filesystem::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
  }

  // Only a stream that still decodes to exactly these bytes is reused.
  std::optional<std::string> find(const std::string& bytes) const {
    std::ifstream in(path_of(bytes), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream read;
    read << in.rdbuf();
    std::string stream = std::move(read).str();
    const auto* data = reinterpret_cast<const unsigned char*>(stream.data());
    auto plain = assets::brotli_decompress({data, stream.size()}, bytes.size());
    if (!plain || *plain != bytes) return std::nullopt;
    return stream;
  }

  // Written under a private name and renamed, so two files with the same
  // bytes never leave a half-written stream behind.
  void store(const std::string& bytes, const std::string& stream) const {
    // Shared by the threads of compress_all, so no two stores of one run get the same temporary
    // name.
    static std::atomic<unsigned> counter{0};
    const auto target = path_of(bytes);
    auto temporary = target;
    temporary += ".tmp" + std::to_string(++counter);
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << stream;
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    // A failed rename costs only the reuse in a later run; the caller still holds the stream.
    if (ec) std::filesystem::remove(temporary, ec);
  }

  // Removes whatever the given files do not map to, leftover temporary files included. It must run
  // after the compression jobs have ended, or it could delete a temporary file before its rename.
  void keep_only(const std::vector<DistFile>& files) const {
    std::set<std::filesystem::path> used;
    for (const auto& f : files) used.insert(path_of(f.bytes));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
      if (!used.contains(entry.path())) std::filesystem::remove(entry.path(), ec);
    }
  }

 private:
  std::filesystem::path path_of(const std::string& bytes) const {
    // The first 8 characters dropped are the opening quote and "sha256-"; pop_back takes the
    // closing quote.
    std::string name = csp_sha256(bytes).substr(8);  // Base64 of the digest, quotes dropped
    name.pop_back();
    for (char& c : name) {
      // A slash would split the name into folders. Base64 has no underscore of its own, so
      // different digests keep different names.
      if (c == '/') c = '_';
    }
    return dir_ / (name + ".br");
  }

  std::filesystem::path dir_;
};

// Files are compressed side by side; the largest take seconds each.
Result<std::vector<CompressedFile>> compress_all(const std::vector<DistFile>& files, const StreamCache& cache) {
  std::vector<std::future<Result<std::string>>> jobs;
  jobs.reserve(files.size());
  for (const auto& file : files) {
    // The job refers to file and cache without copying them, so both must live until it ends. That
    // holds even on an early return below, since the destructor of a future from std::async waits
    // for its job.
    jobs.push_back(std::async(std::launch::async, [&]() -> Result<std::string> {
      if (auto cached = cache.find(file.bytes)) return *cached;
      auto stream = assets::brotli_compress(file.bytes);
      if (stream) cache.store(file.bytes, *stream);
      return stream;
    }));
  }
  std::vector<CompressedFile> out;
  // Collected by index rather than by completion, so the output keeps the sorted order of files.
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto stream = jobs[i].get();
    if (!stream) return fail(files[i].key + ": " + stream.error());
    out.push_back({files[i].key, std::move(*stream), files[i].bytes.size()});
  }
  return out;
}

Result<void> generate(const Options& options) {
  std::error_code ec;
  // On an error file_size returns the largest value, so a missing icon fails the comparison too.
  if (std::filesystem::file_size(options.icon, ec) != window_icon_bytes || ec) {
    return fail("the window icon " + options.icon.string() + " must hold 32x32 RGBA pixels (4096 bytes)");
  }
  auto files = read_dist(options.dist);
  if (!files) return fail(files.error());
  auto hashes = page_script_hashes(*files);
  if (!hashes) return fail(hashes.error());
  std::filesystem::create_directories(options.out, ec);
  if (ec) return fail("cannot create " + options.out.string() + ": " + ec.message());
  const StreamCache cache(options.out / "stream-cache");
  auto compressed = compress_all(*files, cache);
  if (!compressed) return fail(compressed.error());
  // Reached only when each file was compressed; a failed run leaves the older streams in place for
  // the next one.
  cache.keep_only(*files);
  return write_table({options.out, options.icon}, *compressed, *hashes);
}

}  // namespace

// Exits with 2 for a bad command line and 1 when generating fails.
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
