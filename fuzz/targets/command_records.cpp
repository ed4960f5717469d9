// The command-record readers on any JSON text: page arguments and the
// backend's sign-in replies. A record read and written back reads the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gateway/records.hpp"

namespace {

template <class Read, class Record>
void check_round_trip(Read read, const Record& record) {
  auto again = read(kiosk::to_json(record));
  if (!again || kiosk::to_json(*again) != kiosk::to_json(record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)kiosk::read_auth_output_text(text);

  const kiosk::Json value = kiosk::Json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  (void)kiosk::read_fetch_input(value);
  (void)kiosk::read_log_input(value);
  (void)kiosk::read_text_value(value);
  if (auto auth = kiosk::read_auth_input(value)) check_round_trip(kiosk::read_auth_input, *auth);
  // A descriptor value beyond the float range is held as infinity and written as null, which no
  // longer reads as a descriptor: only finite descriptors come back the same.
  if (auto face = kiosk::read_face_auth_input(value);
      face && std::ranges::all_of(face->descriptor, [](float element) { return std::isfinite(element); })) {
    check_round_trip(kiosk::read_face_auth_input, *face);
  }
  if (auto user = kiosk::read_auth_user(value)) check_round_trip(kiosk::read_auth_user, *user);
  if (auto output = kiosk::read_auth_output(value)) check_round_trip(kiosk::read_auth_output, *output);
  return 0;
}
