/*
 * Runs install_update_package on real files in a temporary folder and judges it by what the folder
 * holds afterwards: content, mode bits and file names. One run succeeds, one finds no program to
 * replace, and one is made to fail while writing.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/update/program_install.hpp"
#include "support/temp_dir.hpp"

namespace kiosk::platform {
namespace {

// The span borrows the string. A temporary passed here lives until the end of the full expression,
// which covers the install call.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Directory order is unspecified, so comparing the result with a fixed list works only for up to
// one name.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(ProgramInstall, ReplacesTheProgramByRenameAndMakesItExecutable) {
  test::TempDir dir;
  auto program = dir / "kiosk";
  test::write_file(program, "old program");
  ::chmod(program.c_str(), 0640);
  // A reader of the old file keeps the old bytes: the file is swapped, not rewritten.
  std::ifstream running(program, std::ios::binary);

  std::string package(100000, 'n');
  auto installed = install_update_package(bytes_of(package), InstalledProgram{program, {}, {}});
  ASSERT_TRUE(installed) << installed.error();

  EXPECT_EQ(test::read_file(program), package);
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  // The old mode 0640 is kept and execute is added for all three classes: 0640 | 0111 = 0751.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  // Nothing was read from this stream before the install, so these bytes come from the old file
  // itself.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(running), {}), "old program");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kiosk"});
}

TEST(ProgramInstall, AMissingProgramIsAnErrorAndLeavesNothingBehind) {
  test::TempDir dir;
  auto installed = install_update_package(bytes_of("new"), InstalledProgram{dir / "absent", {}, {}});
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("absent"), std::string::npos) << installed.error();
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ProgramInstall, AFailedWriteKeepsTheOldProgramAndRemovesTheStagedFile) {
  test::TempDir dir;
  auto program = dir / "kiosk";
  test::write_file(program, "old program");

  // A file size limit makes the write fail even for root.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // The 20000-byte package crosses this limit partway. With SIGXFSZ ignored, the write fails with
  // an error instead of the signal ending the test process. Only the soft limit drops, so it can
  // be raised again without privilege.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto installed = install_update_package(bytes_of(std::string(20000, 'n')), InstalledProgram{program, {}, {}});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // Limit and handler are restored before the assertions, because a failing ASSERT leaves the
  // function and would pass both on to later tests.
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(installed);
  EXPECT_EQ(test::read_file(program), "old program");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"kiosk"});
}

}  // namespace
}  // namespace kiosk::platform
