// The scale's replies as the serial reader hands them on: checked as UTF-8
// first, then read as a weight; a weight read is written and read back alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/scale_protocol.hpp"
#include "devices/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string reply = kiosk::scale::strip_trailing_zeros(bytes);
  (void)kiosk::scale::matches_scale_manufacturer(bytes);
  if (kiosk::utf8_error(reply)) return 0;
  auto weight = kiosk::scale::parse_weight(reply);
  if (!weight) return 0;
  const std::string text = kiosk::scale::format_weight(*weight);
  auto again = kiosk::scale::parse_weight("S" + text);
  if (!again || *again != *weight) std::abort();
  return 0;
}
