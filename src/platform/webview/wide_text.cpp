/*
 * Converts text between UTF-8 and UTF-16 by calling the Windows conversion twice, once to measure
 * and once to fill a string of exactly that length.
 */
#include "platform/webview/wide_text.hpp"

#include <objbase.h>

namespace kiosk::webview {

std::wstring wide_from_utf8(std::string_view text) {
  // The Windows call treats a length of 0 as an error, so empty text returns before it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
  return out;
}

std::string utf8_from_wide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::string take_co_text(LPWSTR text) {
  if (text == nullptr) return {};
  // Copied before the free, as the conversion reads the runtime's own buffer.
  std::string out = utf8_from_wide(text);
  CoTaskMemFree(text);
  return out;
}

}  // namespace kiosk::webview
