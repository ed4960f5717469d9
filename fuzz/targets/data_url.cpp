// The data-URL parser and the Base64 decoder behind it, on any text. A text read as a page's
// data URL splits and decodes the same way through the plain parser.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gateway/data_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto parts = kiosk::parse_data_url(text)) (void)kiosk::decode_base64(parts->second);
  if (auto read = kiosk::read_page_data_url(text)) {
    auto parts = kiosk::parse_data_url(text);
    if (!parts || parts->first != read->mime) std::abort();
    auto bytes = kiosk::decode_base64(parts->second);
    if (!bytes || *bytes != read->bytes || bytes->empty()) std::abort();
  }
  (void)kiosk::decode_base64(text);
  return 0;
}
