#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace kiosk::webview {

// UTF-8 and UTF-16 (the Windows interfaces' text) into each other; invalid sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

// Takes a text the runtime allocated for the caller (CoTaskMemAlloc) and frees it; "" for null.
std::string take_co_text(LPWSTR text);

}  // namespace kiosk::webview
