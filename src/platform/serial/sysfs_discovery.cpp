/*
 * Lists terminals by walking the class/tty directory and following each entry's device link into
 * the device tree. From there a search through the parent directories decides whether the port is
 * on USB and where its manufacturer text lies. The ports are sorted at the end, since directory
 * order is unspecified.
 */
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
  // A file that cannot be opened yields no value, whereas an empty one yields an empty string.
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The USB device is the nearest ancestor of the terminal's device that has a
// vendor id: two levels up for ttyUSB (device/interface/tty), one for ttyACM.
std::optional<fs::path> usb_device_of(const fs::path& device_dir) {
  // parent_path only shortens the text of the path, so the caller must pass one with its links
  // resolved, or the walk would leave the device tree.
  fs::path dir = device_dir;
  // Checks the directory itself and up to three ancestors. The path test ends the walk at the
  // root, whose parent is itself.
  for (int level = 0; level < 4 && dir.has_relative_path(); ++level) {
    std::error_code ec;
    if (fs::exists(dir / "idVendor", ec)) return dir;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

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
    // The entry name doubles as the device node name: class/tty/ttyUSB0 becomes /dev/ttyUSB0, the
    // form that open() takes.
    PortInfo info{.name = "/dev/" + name};
    if (auto usb = usb_device_of(device_dir)) {
      info.kind = PortKind::usb;
      // Stays absent when the USB device has no such file.
      info.manufacturer = read_attribute(*usb / "manufacturer");
    }
    ports.push_back(std::move(info));
  }
  std::sort(ports.begin(), ports.end(),
            [](const PortInfo& a, const PortInfo& b) { return natural_less(a.name, b.name); });
  return ports;
}

}  // namespace kiosk::serial
