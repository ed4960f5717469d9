// The data-URL parser and the Base64 decoder behind it, on any text.
#include <cstdint>
#include <string_view>

#include "gateway/data_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto parts = kiosk::parse_data_url(text)) (void)kiosk::decode_base64(parts->second);
  (void)kiosk::decode_base64(text);
  return 0;
}
