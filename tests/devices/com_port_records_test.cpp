// What the Windows device manager reports, turned into the port list: the
// rules run here on every build; only the system calls that fetch the
// records are Windows-only.
#include <gtest/gtest.h>

#include <sstream>

#include "devices/scale.hpp"
#include "platform/serial/com_port_records.hpp"

using namespace kiosk::serial;

namespace {

// A registry string as read: the value and its terminating zero.
std::u16string sz(std::u16string text) {
  // Appending the character makes the zero part of the string's length; a zero inside a plain
  // literal would end the text instead.
  return text + u'\0';
}
// A list of strings: each zero-terminated, then one more zero.
std::u16string multi_sz(std::initializer_list<std::u16string> items) {
  // Two items A and B become A, 0, B, 0, 0; an empty list becomes a single zero.
  std::u16string out;
  for (const auto& item : items) out += item + u'\0';
  return out + u'\0';
}

// The second hardware id is the same for every record made here, so one given another first id
// still lists a USB one. Without a manufacturer the field is absent, not empty.
ComDeviceRecord usb(std::u16string port, std::optional<std::u16string> manufacturer,
                    std::u16string hardware_id = u"USB\\VID_1A86&PID_7523&REV_0264") {
  return {sz(port), manufacturer ? std::optional(sz(*manufacturer)) : std::nullopt,
          multi_sz({hardware_id, u"USB\\VID_1A86&PID_7523"})};
}

// Stands in for the system's port list: records pass through the real ports_from_records(), so the
// scale sees them filtered and sorted. Opening always fails, which is enough for choosing a port.
class ListedRecords : public PortSystem {
 public:
  explicit ListedRecords(std::vector<ComDeviceRecord> records) : records_(std::move(records)) {}
  kiosk::Result<std::vector<PortInfo>> list_ports() override { return ports_from_records(records_); }
  kiosk::Result<std::unique_ptr<Port>> open(const std::string&, const OpenOptions&) override {
    return kiosk::fail("not here");
  }

 private:
  std::vector<ComDeviceRecord> records_;
};

}  // namespace

// Seven records leave four ports. COM10 comes after COM3 because numbers are compared as numbers;
// as text it would precede COM2. The first COM3 record wins over the later "com3", so its missing
// manufacturer stays missing, and COM1 loses its manufacturer because it is not a USB port.
TEST(ComPortRecords, KeepsComPortsOnceInNaturalOrderWithUsbManufacturers) {
  auto ports = ports_from_records({
      usb(u"COM10", u"Prolific"),
      {sz(u"COM1"), sz(u"(Standard port types)"), multi_sz({u"ACPI\\PNP0501", u"*PNP0501"})},
      {sz(u"LPT1"), sz(u"(Standard port types)"), multi_sz({u"ACPI\\PNP0400"})},  // a printer port
      usb(u"COM3", std::nullopt),
      usb(u"COM2", u"FTDI", u"FTDIBUS\\VID_0403+PID_6001+A10K1ABCA\\0000"),
      usb(u"com3", u"wch.cn"),  // the same port again, from the other device list
      {std::nullopt, sz(u"wch.cn"), multi_sz({u"USB\\VID_1A86&PID_7523"})},  // no port name: not a port
  });
  // Must stop the test on a mismatch, since the loop below indexes the expected rows by port.
  ASSERT_EQ(ports.size(), 4u);
  struct Expected {
    const char* name;
    PortKind kind;
    std::optional<std::string> manufacturer;
  } expected[] = {{"COM1", PortKind::other, std::nullopt},
                  {"COM2", PortKind::usb, "FTDI"},
                  {"COM3", PortKind::usb, std::nullopt},
                  {"COM10", PortKind::usb, "Prolific"}};
  for (std::size_t i = 0; i < ports.size(); ++i) {
    EXPECT_EQ(ports[i].name, expected[i].name) << i;
    EXPECT_EQ(ports[i].kind, expected[i].kind) << ports[i].name;
    EXPECT_EQ(ports[i].manufacturer, expected[i].manufacturer) << ports[i].name;
  }
}

TEST(ComPortRecords, ValuesWithoutTheirZerosOrWithBlanksReadTheSame) {
  // The first record has no terminating zeros at all, and its blanks sit on either side; the
  // second has a line end before the zero and a hardware id in lower case, which still counts as
  // USB.
  auto ports = ports_from_records({{u" COM4", u"wch.cn  ", u"USB\\VID_1A86&PID_7523"},
                                   {sz(u"COM5\r\n"), sz(u""), multi_sz({u"usb\\vid_067b&pid_2303"})}});
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "COM4");
  EXPECT_EQ(ports[0].manufacturer, "wch.cn");
  EXPECT_EQ(ports[1].kind, PortKind::usb);
  EXPECT_EQ(ports[1].manufacturer, std::nullopt);  // an empty text is no manufacturer
}

// Covers results of one to four bytes per character. A lone surrogate becomes the replacement
// character U+FFFD and the text after it is kept. The case with an inner zero passes its length,
// 5, because the literal alone would stop at "ab".
TEST(ComPortRecords, Utf16TextBecomesUtf8) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"Prolific", "Prolific"},
      {u"Fabricação Ltda\u00AE", "Fabrica\xC3\xA7\xC3\xA3o Ltda\xC2\xAE"},
      {u"\u2103", "\xE2\x84\x83"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                            // a surrogate pair
      {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},  // a lone surrogate
      {std::u16string(u"ab\0cd", 5), "ab"},                           // up to the first zero
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_from_utf16(c.in), c.out);
}

TEST(ComPortRecords, DevicePathOpensEveryComNumber) {
  EXPECT_EQ(device_path_of("COM1"), "\\\\.\\COM1");
  EXPECT_EQ(device_path_of("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(device_path_of("\\\\.\\COM3"), "\\\\.\\COM3");
}

// COM4 wins over COM7 although it is listed second, because the list is sorted first. Where no USB
// port has a matching manufacturer, the answer is the port from the settings, COM1 in each case.
TEST(ComPortRecords, TheScaleRuleChoosesAmongListedAdapters) {
  struct Case {
    const char* name;
    std::vector<ComDeviceRecord> records;
    std::string chosen;
  } cases[] = {
      {"first matching in name order", {usb(u"COM7", u"Prolific"), usb(u"COM4", u"wch.cn")}, "COM4"},
      {"case-blind prolific", {usb(u"COM2", u"FTDI"), usb(u"COM9", u"PROLIFIC Technology")}, "COM9"},
      {"maker domain is case-sensitive", {usb(u"COM2", u"WCH.CN")}, "COM1"},
      {"only USB ports count",
       {{sz(u"COM3"), sz(u"wch.cn"), multi_sz({u"ACPI\\PNP0501"})}, usb(u"COM5", std::nullopt)},
       "COM1"},
      {"nothing listed", {}, "COM1"},
  };
  for (auto& c : cases) {
    // Each case gets its own port list and scale, so no earlier choice carries over.
    ListedRecords ports(c.records);
    std::ostringstream out;
    kiosk::scale::Scale scale(ports, {.port_setting = "COM1"}, out);
    EXPECT_EQ(scale.find_scale_port(), c.chosen) << c.name;
  }
}
