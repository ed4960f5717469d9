/*
 * Runs the serial layer against a pseudo-terminal: the port under test opens the pair's path,
 * while the test writes, reads and inspects settings through the pair's own descriptors. Each port
 * test makes the pair before it opens the path, and a port is given up by destroying its pointer,
 * which the tests of exclusive opening depend on. The lock is also tried alone, on a device name
 * that no port stands behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <termios.h>

#include "platform/serial/port_lock.hpp"
#include "platform/serial/port_system.hpp"
#include "pty_pair.hpp"

namespace fs = std::filesystem;
using namespace kiosk::serial;

namespace {

kiosk::Result<std::unique_ptr<Port>> open_port(const std::string& name) {
  // Opening by name must work without a device listing, so the sysfs root is a path that does not
  // exist.
  return make_port_system("/nonexistent-sysfs")->open(name, OpenOptions{});
}

void send(int fd, const std::string& bytes) {
  // On failure ASSERT_EQ leaves only this helper; the calling test goes on and fails again at its
  // read.
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

std::string read_text(Port& port, std::size_t size) {
  std::string buffer(size, '\0');
  auto got = port.read(std::as_writable_bytes(std::span(buffer.data(), buffer.size())));
  // An error is returned as text, so one EXPECT_EQ in a test can cover bytes and failures alike.
  if (!got) return "error: " + got.error();
  buffer.resize(*got);
  return buffer;
}

struct TempLink {
  explicit TempLink(const std::string& target)
      : path(fs::temp_directory_path() / ("scale-link-" + std::to_string(::getpid()))) {
    // A link left by an earlier process with the same id would make create_symlink throw.
    fs::remove(path);
    fs::create_symlink(target, path);
  }
  ~TempLink() { fs::remove(path); }
  fs::path path;
};

}  // namespace

TEST(SerialOpen, SecondOpenFailsWhileTheFirstIsHeld) {
  PtyPair pty;
  auto first = open_port(pty.path);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_FALSE(open_port(pty.path).has_value());
  // Resetting the pointer destroys the first port, which must free the device for the next open.
  first->reset();
  EXPECT_TRUE(open_port(pty.path).has_value());
}

TEST(SerialOpen, LinkAndTargetAreTheSamePort) {
  PtyPair pty;
  TempLink link(pty.path);
  auto through_link = open_port(link.path.string());
  ASSERT_TRUE(through_link.has_value()) << through_link.error();
  // The device behind the name decides, not the name: held through the link, it is refused under
  // its own path too.
  EXPECT_FALSE(open_port(pty.path).has_value());
}

TEST(SerialOpen, RefusesWhatIsNotATerminal) {
  const fs::path file = fs::temp_directory_path() / ("not-a-port-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  auto port = open_port(file.string());
  // Removed before the checks, so the file is gone whatever they find.
  fs::remove(file);
  EXPECT_FALSE(port.has_value());
  EXPECT_FALSE(open_port("/dev/no-such-port").has_value());
}

TEST(SerialOpen, SetsRawNineThousandSixHundredEightNOne) {
  PtyPair pty;
  auto port = open_port(pty.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  termios tio{};
  // Terminal settings belong to the device, not to a descriptor, so the slave side kept by the
  // pair shows what the open has set.
  ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), B9600);
  EXPECT_EQ(cfgetospeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // Flow-control characters and line editing would swallow or alter bytes.
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST(SerialRead, EndsWhenTheBufferIsFullAndKeepsTheRest) {
  PtyPair pty;
  auto port = open_port(pty.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // The first read may take 100 of these 150 bytes; the 50 left over must come from the second
  // read, which ends short of its buffer.
  send(pty.master, std::string(100, 'a') + std::string(50, 'b'));
  EXPECT_EQ(read_text(**port, 100), std::string(100, 'a'));
  EXPECT_EQ(read_text(**port, 100), std::string(50, 'b'));
}

TEST(SerialRead, TimesOutWhenNothingArrives) {
  PtyPair pty;
  auto port = open_port(pty.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  EXPECT_EQ(read_text(**port, 100), "error: Operation timed out");
}

TEST(SerialRead, BytesLeftFromBeforeTheOpenAreDropped) {
  PtyPair pty;
  // Sent before the open, these bytes wait in the terminal's queue; unless the open drops them,
  // the read below starts with "S 9.9".
  send(pty.master, "S 9.9 stale\r\n");
  auto port = open_port(pty.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  send(pty.master, "S 1");
  EXPECT_EQ(read_text(**port, 100), "S 1");
}

TEST(SerialWrite, BytesReachTheLineUnchanged) {
  PtyPair pty;
  auto port = open_port(pty.path);
  ASSERT_TRUE(port.has_value()) << port.error();
  // The explicit length keeps the zero bytes, at which a plain literal would end after "CC".
  const std::string request("CC\0\0\n\x11\x13", 7);
  ASSERT_TRUE((*port)->write_all(std::as_bytes(std::span(request.data(), request.size()))).has_value());
  // Room for more than the 7 bytes sent, so an inserted byte, such as a carriage return before the
  // line feed, would show.
  std::string got(16, '\0');
  ssize_t n = ::read(pty.master, got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, request);
}

TEST(PortLockFile, HeldOnceAndGoneAfterRelease) {
  const std::string device = "/dev/kiosk-lock-test-" + std::to_string(::getpid());
  {
    auto first = PortLock::acquire(device);
    ASSERT_TRUE(first.has_value()) << first.error();
    auto second = PortLock::acquire(device);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "Port is in use");
    // The refused second attempt must leave the holder's lock file in place.
    EXPECT_TRUE(fs::exists(lock_file_path(device)));
  }
  EXPECT_FALSE(fs::exists(lock_file_path(device)));
  EXPECT_TRUE(PortLock::acquire(device).has_value());
}
