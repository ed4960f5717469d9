// The content service's query-string parser on any request target.
#include <cstdint>
#include <string_view>

#include "query_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)content::percent_decode(text);
  (void)content::parse_query(text);
  return 0;
}
