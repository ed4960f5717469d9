/*
 * Checks how the scale picks its port, using a fake port system that returns a fixed listing or a
 * listing error. Each test passes that listing to a Scale and looks at the chosen name or the
 * diagnostics; no port is opened.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "devices/scale.hpp"
#include "platform/serial/port_system.hpp"

using namespace kiosk::serial;

namespace {

// Gives the same listing on every call. Opening fails, since discovery has to decide from the
// listing alone.
class ListedPorts : public PortSystem {
 public:
  explicit ListedPorts(kiosk::Result<std::vector<PortInfo>> listing) : listing_(std::move(listing)) {}
  kiosk::Result<std::vector<PortInfo>> list_ports() override { return listing_; }
  kiosk::Result<std::unique_ptr<Port>> open(const std::string&, const OpenOptions&) override {
    return kiosk::fail("not here");
  }

 private:
  kiosk::Result<std::vector<PortInfo>> listing_;
};

std::string chosen_port(PortSystem& ports, const std::string& setting = "/dev/configured") {
  std::ostringstream out;
  kiosk::scale::Scale scale(ports, {.port_setting = setting}, out);
  return scale.find_scale_port();
}

}  // namespace

// Two entries qualify, ttyUSB2 and ttyUSB3; the earlier one in the listing wins.
TEST(ScaleDiscovery, SkipsOtherPortsAndUsbWithoutManufacturer) {
  ListedPorts ports(std::vector<PortInfo>{
      {"/dev/ttyS0", PortKind::other, "wch.cn"},  // only USB ports count
      {"/dev/ttyUSB0", PortKind::usb, std::nullopt},
      {"/dev/ttyUSB1", PortKind::usb, "FTDI"},
      {"/dev/ttyUSB2", PortKind::usb, "PROLIFIC"},
      {"/dev/ttyUSB3", PortKind::usb, "wch.cn"},
  });
  EXPECT_EQ(chosen_port(ports), "/dev/ttyUSB2");
}

// A listing without a match and a listing that failed lead to the same fallback; the default is
// used only when the setting is empty.
TEST(ScaleDiscovery, FallsBackToTheSettingThenToTheDefault) {
  ListedPorts none(std::vector<PortInfo>{{"/dev/ttyUSB0", PortKind::usb, "FTDI"}});
  EXPECT_EQ(chosen_port(none), "/dev/configured");
  EXPECT_EQ(chosen_port(none, ""), kiosk::scale::default_port_name);
  ListedPorts broken(kiosk::fail("no listing"));
  EXPECT_EQ(chosen_port(broken), "/dev/configured");
}

TEST(ScaleDiscovery, DevelopmentModeSaysWhichPortAndWhy) {
  ListedPorts broken(kiosk::fail("no listing"));
  std::ostringstream out;
  // An empty setting takes the search through both messages: the listing error first, then the
  // default.
  kiosk::scale::Scale scale(broken, {.port_setting = "", .development = true}, out);
  scale.find_scale_port();
  EXPECT_EQ(out.str(), std::string("Error finding ports: no listing\n"
                                   "No port specified in .env file, using default port: ") +
                           kiosk::scale::default_port_name + "\n");
}
