// The kiosk's own installer (scripts/package-windows) under Wine: it installs
// passive for the user, into %LOCALAPPDATA%\Programs, the installed program
// starts, an older package does not install over a newer one, and none
// installs without the WebView2 runtime's registration. Run from the Windows
// tree's tests (scripts/wine-env sets the prefix); PACKAGE_WINDOWS builds the
// packages from the tree WINDOWS_BUILD_DIR names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>

#include "support/temp_dir.hpp"
#include "support/wine_prefix.hpp"

namespace kiosk {
namespace {

namespace fs = std::filesystem;
using test::InstalledProduct;
using test::read_file;

std::string installed_program() {
  return test::user_programs_on_windows() + "\\velmora-kelto\\velmora-kelto.exe";
}

// The program of the Windows tree the packages are made from.
fs::path built_program() {
  const char* tree = std::getenv("WINDOWS_BUILD_DIR");
  return fs::path(tree ? tree : "") / "src" / "app" / "velmora-kelto.exe";
}

fs::path installed_folder() {
  return test::user_programs() / "velmora-kelto";
}

// The Start-menu shortcut, in the common menu or (as Wine places it) the user's.
std::vector<fs::path> start_menu_shortcuts() {
  std::vector<fs::path> found;
  for (const auto* root : {"ProgramData", "users"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(test::wine_prefix() / "drive_c" / root, ec), end; it != end;
         it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == "velmora-kelto.lnk" && it->path().parent_path().filename() == "Programs" &&
          it->path().parent_path().parent_path().filename() == "Start Menu")
        found.push_back(it->path());
    }
  }
  return found;
}

class WineInstaller : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    older_ = test::package_kiosk(dir_->path(), "2.0.3");
    newer_ = test::package_kiosk(dir_->path(), "2.1.0");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
    ASSERT_FALSE(test::wine_prefix().empty()) << "run through scripts/wine-env";
    ASSERT_TRUE(fs::exists(older_) && fs::exists(newer_)) << "scripts/package-windows made no package";
    test::uninstall_kiosks();
    ASSERT_EQ(test::installed_kiosks(), std::vector<InstalledProduct>{});
    test::register_webview2_stand_in();
  }

  static inline std::unique_ptr<test::TempDir> dir_;
  static inline fs::path older_, newer_;
};

TEST_F(WineInstaller, InstallsPassiveAndTheProgramWithoutTheWebViewRuntimeEndsWithItsFatalLine) {
  EXPECT_EQ(older_.filename(), "velmora-kelto-2.0.3-windows-x86_64.msi");
  auto installed = test::install_passive(older_);
  ASSERT_EQ(installed.exit_status, 0) << installed.err;

  auto listed = test::installed_kiosks();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, "2.0.3");
  // The user's own program folder (no administrator needed), with the program's own bytes.
  EXPECT_TRUE(read_file(installed_folder() / "velmora-kelto.exe") == read_file(built_program()))
      << "no copy of " << built_program() << " in " << installed_folder();
  EXPECT_TRUE(fs::is_regular_file(installed_folder() / "WebView2Loader.dll"));
  auto shortcuts = start_menu_shortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_NE(read_file(shortcuts[0]).find(installed_program()), std::string::npos)
      << "the shortcut starts another program";
  EXPECT_FALSE(fs::exists(test::program_files() / "velmora-kelto")) << "installed for the machine";

  // Installed by hand, nothing was started: the stand-in registration is no runtime.
  auto run = test::run_windows({installed_program()});
  EXPECT_EQ(run.exit_status, 101) << run.out << run.err;
  auto err = test::console_lines(run.err);
  ASSERT_FALSE(err.empty());
  // Names the missing web view runtime, however the shell words it.
  EXPECT_TRUE(std::regex_search(err.back(), std::regex("^error while building the application: .*WebView2")))
      << err.back();
}

TEST_F(WineInstaller, AnOlderPackageDoesNotInstallOverANewerOne) {
  ASSERT_EQ(test::install_passive(newer_).exit_status, 0);
  auto refused = test::install_quiet(older_);
  EXPECT_EQ(refused.exit_status, test::kInstallFailedStatus) << refused.err;

  auto listed = test::installed_kiosks();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, "2.1.0");
  EXPECT_TRUE(fs::is_regular_file(installed_folder() / "velmora-kelto.exe"));
  EXPECT_EQ(start_menu_shortcuts().size(), 1u);
}

TEST_F(WineInstaller, WithoutTheWebViewRuntimeThePackageRefusesToInstallWithItsMessage) {
  test::remove_webview2_stand_in();
  // Quiet: passive would show the message in a box and wait for a click.
  auto refused = test::install_quiet(newer_);
  EXPECT_EQ(refused.exit_status, test::kInstallFailedStatus) << refused.err;
  EXPECT_EQ(test::installed_kiosks(), std::vector<InstalledProduct>{});
  EXPECT_FALSE(fs::exists(installed_folder() / "velmora-kelto.exe"));
  // Wine's installer logs no launch condition's text: the package's own table holds it.
  auto conditions = test::run_child({"msiinfo", "export", newer_.string(), "LaunchCondition"});
  EXPECT_NE(conditions.out.find("velmora-kelto needs the Microsoft Edge WebView2 Runtime, which is not installed on "
                                "this computer."),
            std::string::npos)
      << conditions.out;
}

}  // namespace
}  // namespace kiosk
