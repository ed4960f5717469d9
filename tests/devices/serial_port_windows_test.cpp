// The COM port form of the serial layer, against a relayed line whose far
// end the test speaks on.
#include <gtest/gtest.h>

#include "host_line.hpp"
#include "platform/serial/port_system.hpp"
#include "test_ports.hpp"

using namespace kiosk::serial;

namespace {

kiosk::Result<std::unique_ptr<Port>> open_port(const std::string& name) {
  // Unlike the Linux form, this one takes no sysfs root.
  return make_port_system()->open(name, OpenOptions{});
}

std::string read_text(Port& port, std::size_t size) {
  std::string buffer(size, '\0');
  auto got = port.read(std::as_writable_bytes(std::span(buffer.data(), buffer.size())));
  if (!got) return "error: " + got.error();
  buffer.resize(*got);
  return buffer;
}

// Everything the far end receives until COUNT bytes have come.
std::string received(host_line::SerialLine& line, std::size_t count) {
  // One receive may bring only a part, so the pieces are joined; the result may exceed COUNT, and
  // surplus bytes then show in the caller's comparison.
  std::string got;
  host_line::wait_until([&] {
    got += line.receive(std::chrono::milliseconds(50));
    return got.size() >= count;
  });
  return got;
}

}  // namespace

TEST(ComPortOpen, SecondOpenFailsWhileTheFirstIsHeld) {
  if (running_under_wine()) GTEST_SKIP() << "Wine lets a second opener share a COM port";
  host_line::SerialLine line;
  auto first = open_port(line.path);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(open_port(line.path).has_value());
  // Destroying the first port closes it, after which the same name must open again.
  first->reset();
  EXPECT_TRUE(open_port(line.path).has_value());
}

TEST(ComPortOpen, AbsentPortGivesTheSystemText) {
  auto port = open_port(absent_port);
  ASSERT_FALSE(port.has_value());
  // The error must be the system's own text for a missing file, with nothing added before or after
  // it.
  EXPECT_EQ(port.error(), absent_port_cause());
}

TEST(ComPortRead, EndsWhenTheBufferIsFullAndKeepsTheRest) {
  host_line::SerialLine line;
  auto port = open_port(line.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // One send of 150 bytes is read in two parts: 100 fill the first buffer, and the other 50 must
  // still be there for the second read.
  ASSERT_TRUE(line.send(std::string(100, 'a') + std::string(50, 'b')));
  EXPECT_EQ(read_text(**port, 100), std::string(100, 'a'));
  EXPECT_EQ(read_text(**port, 100), std::string(50, 'b'));
}

TEST(ComPortRead, TimesOutWhenNothingArrives) {
  host_line::SerialLine line;
  auto port = open_port(line.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // With no byte at all the read is an error, whereas a partly filled buffer is a success.
  EXPECT_EQ(read_text(**port, 100), "error: Operation timed out");
}

TEST(ComPortRead, ReturnsWhatCameWithinTheSecond) {
  host_line::SerialLine line;
  auto port = open_port(line.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // The length of 6 counts the zero byte between "1" and the carriage return; without it the
  // string would end at "S 1".
  ASSERT_TRUE(line.send(std::string("S 1\0\r\n", 6)));
  // Only 6 of 100 bytes arrive, so the read has to end by time and still return them.
  EXPECT_EQ(read_text(**port, 100), std::string("S 1\0\r\n", 6));
}

TEST(ComPortRead, BytesLeftFromBeforeTheOpenAreDropped) {
  host_line::SerialLine line;
  {
    // Bytes only wait in the port's queue while someone has it open.
    auto earlier = open_port(line.path);
    ASSERT_TRUE(earlier.has_value()) << earlier.error();
    ASSERT_TRUE(line.send("S 9.9 stale\r\n"));
    // Reading 3 of the 13 bytes shows that the line has begun to reach the open port; the rest is
    // left unread when `earlier` closes at the end of the block.
    ASSERT_EQ(read_text(**earlier, 3), "S 9");
  }
  auto port = open_port(line.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // Sent only after the second open, so this is all that the read below may return.
  ASSERT_TRUE(line.send("S 1"));
  EXPECT_EQ(read_text(**port, 100), "S 1");
}

TEST(ComPortWrite, BytesReachTheLineUnchanged) {
  host_line::SerialLine line;
  auto port = open_port(line.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // Zero bytes, a line feed and the flow-control characters must all pass.
  const std::string request("CC\0\0\n\x11\x13\r", 8);
  ASSERT_TRUE((*port)->write_all(std::as_bytes(std::span(request.data(), request.size()))).has_value());
  // The far end must see exactly these 8 bytes, in order, with none added or dropped.
  EXPECT_EQ(received(line, request.size()), request);
}
