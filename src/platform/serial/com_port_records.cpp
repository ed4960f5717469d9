/*
 * Decodes UTF-16 device records, keeps those with a usable COM name and returns them as a sorted
 * list without duplicates. Each name is decoded, trimmed, checked and upper-cased before it is
 * compared with the ports already kept, so that comparison sees one spelling per port. The
 * functions share no state.
 */
#include "platform/serial/com_port_records.hpp"

#include <algorithm>

#include "platform/serial/port_order.hpp"
#include "common/utf8_encode.hpp"

namespace kiosk::serial {
namespace {

std::string trimmed(std::string text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// COM followed by a port number, any case: "LPT1" and odd names are not ports.
bool is_com_name(const std::string& name) {
  // The size test guarantees at least one digit: all_of accepts an empty range, so a bare "COM"
  // would pass without it.
  if (name.size() < 4 || upper_ascii(name.substr(0, 3)) != "COM") return false;
  return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool on_usb(const std::optional<std::u16string>& hardware_ids) {
  if (!hardware_ids) return false;
  // Decoding stops at the first zero, so only the first id of the list is tested.
  const std::string first = upper_ascii(utf8_from_utf16(*hardware_ids));
  return first.starts_with("USB\\") || first.starts_with("FTDIBUS\\");
}

}  // namespace

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair, 10 bits from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra ++i then skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

std::vector<PortInfo> ports_from_records(const std::vector<ComDeviceRecord>& records) {
  std::vector<PortInfo> ports;
  for (const auto& record : records) {
    if (!record.port_name) continue;
    std::string name = trimmed(utf8_from_utf16(*record.port_name));
    if (!is_com_name(name)) continue;
    // Must come before the duplicate check, or "com3" and "COM3" would be listed as two ports.
    name = upper_ascii(name);
    // The interface list and the class list may both report a device.
    if (std::any_of(ports.begin(), ports.end(), [&](const PortInfo& p) { return p.name == name; })) continue;
    PortInfo info{.name = name};
    if (on_usb(record.hardware_ids)) {
      info.kind = PortKind::usb;
      if (record.manufacturer) {
        std::string manufacturer = trimmed(utf8_from_utf16(*record.manufacturer));
        // A blank text leaves the field absent rather than present but empty.
        if (!manufacturer.empty()) info.manufacturer = std::move(manufacturer);
      }
    }
    ports.push_back(std::move(info));
  }
  std::sort(ports.begin(), ports.end(),
            [](const PortInfo& a, const PortInfo& b) { return natural_less(a.name, b.name); });
  return ports;
}

std::string device_path_of(const std::string& port_name) {
  if (port_name.starts_with("\\\\")) return port_name;
  return "\\\\.\\" + port_name;
}

}  // namespace kiosk::serial
