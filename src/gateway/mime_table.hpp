#pragma once
#include <string>
#include <string_view>

namespace kiosk {

// One table serves both directions, so a data URL's MIME type comes back as
// the content type of the file part built from it.

// The first extension listed for the type, or "bin" when none is.
std::string extension_for_mime(std::string_view mime);

// The type listed for the extension, or "application/octet-stream".
std::string mime_for_extension(std::string_view extension);

}  // namespace kiosk
