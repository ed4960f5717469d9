// Discovery through a sysfs-shaped tree: Linux only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/scale.hpp"
#include "platform/serial/port_system.hpp"
#include "platform/serial/sysfs_discovery.hpp"

namespace fs = std::filesystem;
using namespace kiosk::serial;

namespace {

// A sysfs-shaped tree: class/tty/<name>/device links into devices/, with the
// USB device (idVendor, manufacturer) above the terminal as the kernel lays
// it out for ttyUSB (two levels up) and ttyACM (one level up).
class FakeSysfs {
 public:
  // The process id separates test programs running at once, and the counter separates trees within
  // one program.
  FakeSysfs()
      : root_(fs::temp_directory_path() /
              ("fake-sysfs-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::create_directories(root_ / "class" / "tty");
  }
  ~FakeSysfs() { fs::remove_all(root_); }

  // For ttyUSB2 the link leads to usb1/1-ttyUSB2/1-ttyUSB2:1.0/ttyUSB2, and the vendor files lie
  // in usb1/1-ttyUSB2, two directories up.
  void usb_serial(const std::string& name, const std::optional<std::string>& manufacturer) {
    fs::path usb = root_ / "devices" / "usb1" / ("1-" + name);
    fs::path tty = usb / ("1-" + name + ":1.0") / name;
    fs::create_directories(tty);
    std::ofstream(usb / "idVendor") << "1a86\n";
    // Without a value the file is absent, not empty; idVendor alone must still mark the device as
    // USB.
    if (manufacturer) std::ofstream(usb / "manufacturer") << *manufacturer << "\n";
    link(name, tty);
  }
  // Here the link leads to the interface directory, not to the terminal beneath it, so the vendor
  // files are one directory up.
  void usb_acm(const std::string& name, const std::string& manufacturer) {
    fs::path usb = root_ / "devices" / "usb2" / ("2-" + name);
    fs::path interface = usb / ("2-" + name + ":1.0");
    fs::create_directories(interface / "tty" / name);
    std::ofstream(usb / "idVendor") << "2341\n";
    std::ofstream(usb / "manufacturer") << manufacturer << "\n";
    link(name, interface);
  }
  // No directory above this device holds an idVendor file, which is what makes the port a non-USB
  // one.
  void platform_serial(const std::string& name) {
    fs::path device = root_ / "devices" / "platform" / "serial8250";
    fs::create_directories(device);
    link(name, device);
  }
  // The entry gets no `device` link, and that must keep it out of the list.
  void virtual_console(const std::string& name) { fs::create_directories(root_ / "class" / "tty" / name); }

  std::string root() const { return root_.string(); }

 private:
  // The entry is a real directory and only `device` inside it is a link, so the target must exist
  // elsewhere in the tree.
  void link(const std::string& name, const fs::path& device) {
    fs::path entry = root_ / "class" / "tty" / name;
    fs::create_directories(entry);
    fs::create_symlink(device, entry / "device");
  }
  static inline int counter_ = 0;
  fs::path root_;
};

// The default setting names no device of the fake trees, so a discovered port cannot be mistaken
// for it.
std::string chosen_sysfs_port(PortSystem& ports, const std::string& setting = "/dev/configured") {
  std::ostringstream out;
  kiosk::scale::Scale scale(ports, {.port_setting = setting}, out);
  return scale.find_scale_port();
}

}  // namespace

TEST(SysfsPorts, ListsDevicesWithUsbManufacturerInNaturalOrder) {
  FakeSysfs sysfs;
  // Added out of order on purpose: ttyUSB10 must be listed after ttyUSB2 and ttyUSB3, though it
  // sorts before them as text.
  sysfs.usb_serial("ttyUSB10", "Prolific Technology Inc.");
  sysfs.usb_serial("ttyUSB2", "wch.cn");
  sysfs.usb_serial("ttyUSB3", std::nullopt);
  sysfs.usb_acm("ttyACM0", "Arduino (www.arduino.cc)");
  sysfs.platform_serial("ttyS0");
  sysfs.virtual_console("tty1");

  auto ports = list_sysfs_ports(sysfs.root());
  ASSERT_TRUE(ports.has_value()) << ports.error();
  std::vector<std::string> names;
  for (const auto& p : *ports) names.push_back(p.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB10"}));

  auto find = [&](const std::string& name) {
    for (const auto& p : *ports)
      if (p.name == name) return p;
    // An unknown name gives a default PortInfo, so the lookups below stay valid even if the list
    // is wrong.
    return PortInfo{};
  };
  EXPECT_EQ(find("/dev/ttyACM0").kind, PortKind::usb);
  EXPECT_EQ(find("/dev/ttyACM0").manufacturer, "Arduino (www.arduino.cc)");
  EXPECT_EQ(find("/dev/ttyUSB2").manufacturer, "wch.cn");
  EXPECT_EQ(find("/dev/ttyUSB3").kind, PortKind::usb);
  // USB without a known maker is reported as no value, not as an empty string.
  EXPECT_EQ(find("/dev/ttyUSB3").manufacturer, std::nullopt);
  EXPECT_EQ(find("/dev/ttyS0").kind, PortKind::other);
}

TEST(SysfsPorts, MissingTreeIsAListingError) {
  // A tree that is not there must be an error, distinct from a list with no ports in it.
  EXPECT_FALSE(list_sysfs_ports("/nonexistent-sysfs").has_value());
}

TEST(ScaleDiscovery, FirstListedMatchingAdapterWins) {
  FakeSysfs sysfs;
  // ttyUSB1 is added before ttyUSB0, yet the listing order decides. ttyACM0 is listed ahead of
  // both and is still not chosen, so its manufacturer does not count as a match.
  sysfs.usb_serial("ttyUSB1", "Prolific Technology Inc.");
  sysfs.usb_serial("ttyUSB0", "wch.cn");
  sysfs.usb_acm("ttyACM0", "FTDI");
  auto ports = make_port_system(sysfs.root());
  EXPECT_EQ(chosen_sysfs_port(*ports), "/dev/ttyUSB0");
}
