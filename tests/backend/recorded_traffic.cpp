/*
 * Turns a gzipped recording of JSON lines into stacks of requests, and finds or writes the seed
 * file for a stack. load_recording pulls one line at a time: a line with a "stack" key opens a new
 * stack, and each other non-blank line is parsed into a request on the stack opened last, so line
 * order carries meaning. The first bad line ends the load with an error instead of a partial
 * result.
 */
#include "recorded_traffic.hpp"

#include <zlib.h>

#include <fstream>
#include <memory>

#include "auth_tokens.hpp"
#include "json_input.hpp"

namespace content_test {

namespace {

// gzgets stops at a newline or a full chunk, so a line over 4095 characters arrives in pieces,
// joined here until one ends in a newline. A blank line gives true with empty text; a last line
// without a newline still counts.
bool read_line(gzFile in, std::string& line) {
  line.clear();
  char chunk[4096];
  while (gzgets(in, chunk, sizeof chunk)) {
    line += chunk;
    if (line.ends_with('\n')) {
      line.pop_back();
      return true;
    }
  }
  return !line.empty();
}

kiosk::Result<RecordedRequest> request_of(const kiosk::Json& line) {
  RecordedRequest r;
  // at() throws when a key is absent and a conversion throws on a wrong type; the catch below
  // turns both into a failed Result. Keys read with value() or behind contains() may be missing.
  try {
    r.method = line.at("method");
    r.target = line.at("target");
    r.auth = line.at("auth");
    r.status = line.at("status");
    r.body = line.value("body", kiosk::Json());
    if (line.contains("text")) {
      r.body = line["text"];
      r.body_is_text = true;
    }
    r.error = line.value("error", "");
    if (line.contains("file")) r.file = {line["file"].at("id").get<std::int64_t>(), line["file"].value("format", "")};
    if (line.contains("id")) r.created_id = line["id"].get<std::int64_t>();
    if (line.contains("files")) {
      r.multipart = true;
      for (const auto& f : line["files"]) {
        RecordedFile file{f.at("field"),       f.at("name"),         f.at("type"), f.at("size"),
                          f.value("width", 0), f.value("height", 0), std::nullopt};
        if (f.contains("base64url")) {
          auto bytes = content::base64url_decode(f["base64url"].get<std::string>());
          if (!bytes) return kiosk::fail("a kept file is not base64url");
          file.bytes = std::move(*bytes);
        }
        r.files.push_back(std::move(file));
      }
    }
  } catch (const kiosk::Json::exception& e) {
    return kiosk::fail(std::string("a request line lacks a field: ") + e.what());
  }
  return r;
}

}  // namespace

kiosk::Result<std::vector<RecordedStack>> load_recording(const std::filesystem::path& file) {
  std::unique_ptr<gzFile_s, decltype(&gzclose)> in(gzopen(file.c_str(), "rb"), &gzclose);
  if (!in) return kiosk::fail("cannot read " + file.string());
  std::vector<RecordedStack> stacks;
  std::string text;
  // Blank lines are counted too, so the number in an error is the line's place in the unzipped
  // text.
  for (int number = 1; read_line(in.get(), text); ++number) {
    if (text.empty()) continue;
    auto line = content::parse_json_input(text);
    if (!line || !line->is_object()) return kiosk::fail("line " + std::to_string(number) + " is not a JSON object");
    if (line->contains("stack")) {
      stacks.push_back({line->value("stack", ""), line->value("seed", kiosk::Json("test")), {}});
      continue;
    }
    if (stacks.empty()) return kiosk::fail("line " + std::to_string(number) + " comes before any stack");
    auto request = request_of(*line);
    if (!request) return kiosk::fail("line " + std::to_string(number) + ": " + request.error());
    stacks.back().requests.push_back(std::move(*request));
  }
  return stacks;
}

kiosk::Result<std::filesystem::path> seed_file(const RecordedStack& stack, const std::filesystem::path& dir) {
  if (stack.seed.is_string()) {
    const std::string name = stack.seed;
    // A bare name such as "demo" becomes backend/seed/demo.json; one already ending in .json is
    // taken from the source root.
    if (!name.ends_with(".json")) return std::filesystem::path(KIOSK_SOURCE_DIR) / "backend/seed" / (name + ".json");
    return std::filesystem::path(KIOSK_SOURCE_DIR) / name;
  }
  if (!stack.seed.is_object()) return kiosk::fail("the seed of " + stack.name + " is neither a name nor a seed");
  auto path = dir / "seed.json";
  std::ofstream out(path);
  out << stack.seed.dump();
  if (!out) return kiosk::fail("cannot write " + path.string());
  return path;
}

}  // namespace content_test
