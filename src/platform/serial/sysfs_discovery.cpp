#include "platform/serial/sysfs_discovery.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace kiosk::serial {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_attribute(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The USB device is the nearest ancestor of the terminal's device that has a
// vendor id: two levels up for ttyUSB (device/interface/tty), one for ttyACM.
std::optional<fs::path> usb_device_of(const fs::path& device_dir) {
  fs::path dir = device_dir;
  for (int level = 0; level < 4 && dir.has_relative_path(); ++level) {
    std::error_code ec;
    if (fs::exists(dir / "idVendor", ec)) return dir;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

bool natural_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t i_end = i, j_end = j;
      while (i_end < a.size() && is_digit(a[i_end])) ++i_end;
      while (j_end < b.size() && is_digit(b[j_end])) ++j_end;
      std::string_view x(a.data() + i, i_end - i), y(b.data() + j, j_end - j);
      while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
      while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = i_end;
      j = j_end;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;
}

Result<std::vector<PortInfo>> list_sysfs_ports(const std::string& sysfs_root) {
  const fs::path class_dir = fs::path(sysfs_root) / "class" / "tty";
  std::error_code ec;
  fs::directory_iterator it(class_dir, ec);
  if (ec) return fail("Cannot list " + class_dir.string() + ": " + ec.message());

  std::vector<PortInfo> ports;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail("Cannot list " + class_dir.string() + ": " + ec.message());
    const std::string name = it->path().filename().string();
    // Virtual consoles and pseudo-terminals have no device link.
    fs::path device_dir = fs::canonical(it->path() / "device", ec);
    if (ec) {
      ec.clear();
      continue;
    }
    PortInfo info{.name = "/dev/" + name};
    if (auto usb = usb_device_of(device_dir)) {
      info.kind = PortKind::usb;
      info.manufacturer = read_attribute(*usb / "manufacturer");
    }
    ports.push_back(std::move(info));
  }
  std::sort(ports.begin(), ports.end(), [](const PortInfo& a, const PortInfo& b) { return natural_less(a.name, b.name); });
  return ports;
}

}  // namespace kiosk::serial
