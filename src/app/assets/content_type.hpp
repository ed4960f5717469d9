#pragma once
#include <string_view>

namespace kiosk::assets {

// The MIME type of an asset: its extension decides; a file without a known
// extension is recognised by its first bytes, else it is plain bytes.
std::string_view content_type_for(std::string_view path, std::string_view head);

}  // namespace kiosk::assets
