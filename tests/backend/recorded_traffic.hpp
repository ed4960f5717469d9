#pragma once
// The content service's traffic as recorded while the browser suite ran
// (bench/backend/record-traffic; JSON lines, gzipped): per browser-test stack,
// its seed and its requests in the order they arrived, each with the status it
// was answered.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace content_test {

struct RecordedFile {
  std::string field, name, type;
  std::size_t size = 0;
  int width = 0, height = 0;         // a picture's, from its header; 0 when not one
  std::optional<std::string> bytes;  // small files are kept whole
};

struct RecordedRequest {
  std::string method, target;
  // "key", "none", "invalid", "expired" or "user:<user name>".
  std::string auth;
  kiosk::Json body;           // null without a body; a multipart write's data part otherwise
  bool body_is_text = false;  // a body that was no JSON, kept as its text
  bool multipart = false;
  std::vector<RecordedFile> files;
  int status = 0;     // 0: no answer (the client gave up, or the service was stopped)
  std::string error;  // an error answer's message
  std::optional<std::int64_t> created_id;
  // A media read's stored file, as the recorded answers named it: its id and, for a reduced copy, its format.
  std::optional<std::pair<std::int64_t, std::string>> file;

  std::string path() const { return target.substr(0, target.find('?')); }
};

struct RecordedStack {
  std::string name;  // the browser-test file, with "#2" for its second stack
  kiosk::Json seed;  // a seed's name, a path from the repository, or the seed itself
  std::vector<RecordedRequest> requests;
};

inline const std::filesystem::path kRecordingFile =
    std::filesystem::path(KIOSK_SOURCE_DIR) / "tests/backend/fixtures/browser-traffic.jsonl.gz";

kiosk::Result<std::vector<RecordedStack>> load_recording(const std::filesystem::path& file = kRecordingFile);

// The seed file a stack's service starts from, written into `dir` when the recording holds it whole.
kiosk::Result<std::filesystem::path> seed_file(const RecordedStack& stack, const std::filesystem::path& dir);

}  // namespace content_test
