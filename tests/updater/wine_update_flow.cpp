// The update on Windows, end to end: the kiosk's own installer
// (scripts/package-windows) is installed under Wine, and the Windows build of
// the probe, run as that installed version, updates it from an HTTPS server on
// loopback to a newer package signed by make-release. Run from the Windows
// tree's tests (scripts/wine-env sets the prefix); KIOSK_WINDOWS_PROBE names
// the probe, KIOSK_STARTED_MARKER the program the newer release packs (it
// leaves a file when started) and KIOSK_WINE_EMULATOR the command that starts
// Windows programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include "support/child_process.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"
#include "support/wine_prefix.hpp"

namespace kiosk {
namespace {

namespace fs = std::filesystem;
using test::console_lines;
using test::InstalledProduct;
using test::read_file;

// The version the tests install before each update.
constexpr const char* kInstalledVersion = "2.1.1";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The Windows TLS stack under Wine matches a certificate by host name only,
// not by IP address: the servers are reached as localhost.
test::TestServer::Tls localhost_identity(const fs::path& dir) {
  test::TestServer::Tls tls{dir / "cert.pem", dir / "key.pem"};
  auto made = test::run_child({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                               "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                               "subjectAltName=DNS:localhost", "-keyout", tls.key.string(), "-out", tls.cert.string()});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  return tls;
}

std::string on_localhost(std::string url) {
  const std::string ip = "127.0.0.1";
  if (auto at = url.find(ip); at != std::string::npos) url.replace(at, ip.size(), "localhost");
  return url;
}

// Where the install step writes the installer before starting it: the
// temporary folder of the prefix's user.
std::vector<fs::path> written_installers() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(test::wine_prefix() / "drive_c" / "users", ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    if (it->path().filename() == "velmora-kelto-update.msi") found.push_back(it->path());
  }
  return found;
}

fs::path kiosk_folder() {
  return test::user_programs() / "velmora-kelto";
}

// What the newer release's program writes when it has been started.
fs::path started_marker() {
  return kiosk_folder() / "started.txt";
}

template <class Condition>
bool wait_until(Condition condition, std::chrono::steady_clock::duration limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

class WineUpdateFlow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_dir_ = std::make_unique<test::TempDir>();
    fs::create_directories(*suite_dir_ / "trusted");
    fs::create_directories(*suite_dir_ / "unknown");
    trusted_ = localhost_identity(*suite_dir_ / "trusted");
    unknown_ = localhost_identity(*suite_dir_ / "unknown");
    key_ = test::make_signing_key(suite_dir_->path(), "release");
    https_ = std::make_unique<test::TestServer>(&trusted_);
    unknown_https_ = std::make_unique<test::TestServer>(&unknown_);
    for (const auto* version : {"2.0.0", "2.1.1"})
      packages_[version] = test::package_kiosk(*suite_dir_ / "packages", version);
    packages_["2.2.0"] = test::package_kiosk(*suite_dir_ / "packages", "2.2.0", env("KIOSK_STARTED_MARKER"));
  }
  static void TearDownTestSuite() {
    https_.reset();
    unknown_https_.reset();
    suite_dir_.reset();
  }

  // The kiosk as a hospital has it: one version installed, alone.
  void SetUp() override {
    ASSERT_FALSE(env("KIOSK_WINDOWS_PROBE").empty()) << "KIOSK_WINDOWS_PROBE is not set";
    ASSERT_FALSE(env("KIOSK_STARTED_MARKER").empty()) << "KIOSK_STARTED_MARKER is not set";
    ASSERT_FALSE(test::wine_prefix().empty()) << "run through scripts/wine-env";
    for (const auto& [version, package] : packages_) ASSERT_TRUE(fs::exists(package)) << "no package " << version;
    name_ = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& installer : written_installers()) fs::remove(installer);
    test::uninstall_kiosks();
    fs::remove(started_marker());
    test::register_webview2_stand_in();
    auto installed = test::install_passive(packages_.at(kInstalledVersion));
    ASSERT_EQ(installed.exit_status, 0) << installed.err;
    ASSERT_EQ(installed_versions(), std::vector<std::string>{kInstalledVersion});
  }

  static std::vector<std::string> installed_versions(const std::vector<InstalledProduct>& products) {
    std::vector<std::string> versions;
    for (const auto& product : products) versions.push_back(product.version);
    return versions;
  }
  static std::vector<std::string> installed_versions() { return installed_versions(test::installed_kiosks()); }

  // Signs the package of VERSION as that release for Windows and serves the
  // feed and the package BYTES (the signed file unless told otherwise) under this test's folder.
  std::string publish(test::TestServer& server, const std::string& version,
                      const std::optional<std::string>& bytes = std::nullopt) {
    const std::string prefix = "/" + name_;
    const auto& package = packages_.at(version);
    auto out = dir_ / "release";
    auto made =
        test::run_child({MAKE_RELEASE, "-o", out.string(), "-p", "windows-x86_64", "-n", "notas", package.string(),
                         version, key_.secret_file.string(), on_localhost(server.url(prefix))});
    EXPECT_EQ(made.exit_status, 0) << made.err;
    const std::string name = "velmora-kelto-" + version + "-windows-x86_64.msi";
    server.serve(prefix + "/latest.json", read_file(out / "latest.json"));
    server.serve(prefix + "/" + name, bytes ? *bytes : read_file(package));
    return on_localhost(server.url(prefix + "/latest.json"));
  }

  // The update routine as the installed program runs it: its version is the installed one.
  test::ChildResult run_probe(const std::string& feed, const fs::path& ca) {
    return test::run_windows({env("KIOSK_WINDOWS_PROBE"), "--feed", feed, "--pubkey", key_.setting, "--version",
                              kInstalledVersion, "--ca", test::windows_path(ca)});
  }

  // What a run that must start nothing leaves: no installer, the installed kiosk unchanged.
  static void expect_nothing_started() {
    EXPECT_TRUE(written_installers().empty()) << "the installer was written out";
    EXPECT_FALSE(test::installer_running());
    EXPECT_EQ(installed_versions(), std::vector<std::string>{kInstalledVersion});
    EXPECT_FALSE(fs::exists(started_marker())) << "a newer program was started";
  }

  static inline std::unique_ptr<test::TempDir> suite_dir_;
  static inline test::TestServer::Tls trusted_, unknown_;
  static inline test::SigningKey key_;
  static inline std::unique_ptr<test::TestServer> https_, unknown_https_;
  static inline std::map<std::string, fs::path> packages_;

  test::TempDir dir_;
  std::string name_;
};

TEST_F(WineUpdateFlow, ANewerSignedReleaseStartsItsInstallerWhichReplacesTheInstalledKiosk) {
  const std::string package = read_file(packages_.at("2.2.0"));
  auto run = run_probe(publish(*https_, "2.2.0"), trusted_.cert);

  auto out = console_lines(run.out);
  static const std::regex progress("downloaded ([0-9]+) from Some\\(([0-9]+)\\)");
  std::uint64_t last = 0;
  std::size_t i = 0;
  for (std::smatch m; i < out.size() && std::regex_match(out[i], m, progress); ++i) {
    EXPECT_GT(std::stoull(m[1]), last) << out[i];
    EXPECT_EQ(std::stoull(m[2]), package.size()) << out[i];
    last = std::stoull(m[1]);
  }
  EXPECT_GE(i, 1u) << run.out;
  EXPECT_EQ(last, package.size());
  // The install step ends the process: nothing after the download's end.
  EXPECT_EQ(std::vector<std::string>(out.begin() + std::min(i, out.size()), out.end()),
            std::vector<std::string>{"download finished"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);

  // The installer goes on after the process has gone; then the newer kiosk is listed, once.
  auto products = test::wait_for_installed_kiosk("2.2.0", std::chrono::minutes(2));
  EXPECT_EQ(installed_versions(products), std::vector<std::string>{"2.2.0"});
  // Once installed, the new version's program was started by the installer, with nobody's help.
  EXPECT_TRUE(wait_until([] { return fs::exists(started_marker()); }, std::chrono::minutes(1)))
      << "the new version's program was not started";
  const auto lines = console_lines(read_file(started_marker()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("started ")) << lines[0];
  EXPECT_NE(lines[0].find("velmora-kelto.exe"), std::string::npos) << lines[0];
  EXPECT_EQ(installed_versions(), std::vector<std::string>{"2.2.0"});
}

TEST_F(WineUpdateFlow, ABadSignatureStartsNoInstaller) {
  // What the server hands out is not what was signed.
  auto run = run_probe(publish(*https_, "2.2.0", read_file(packages_.at("2.2.0")) + "tampered"), trusted_.cert);

  auto out = console_lines(run.out);
  ASSERT_FALSE(out.empty()) << run.err;
  EXPECT_EQ(out.back(), "download finished") << run.out;
  auto err = console_lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_TRUE(err[0].starts_with("Error during update: ")) << err[0];
  EXPECT_EQ(run.exit_status, 0);
  expect_nothing_started();
}

TEST_F(WineUpdateFlow, AnOlderReleaseStartsNothing) {
  auto run = run_probe(publish(*https_, "2.0.0"), trusted_.cert);

  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  expect_nothing_started();
}

TEST_F(WineUpdateFlow, AServerWithAnUnknownCertificateIsRefused) {
  // Served by a server whose certificate the trusted CA did not sign.
  auto run = run_probe(publish(*unknown_https_, "2.2.0"), trusted_.cert);

  EXPECT_EQ(run.out, "");
  auto err = console_lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_TRUE(err[0].starts_with("Error during update: could not check for updates")) << err[0];
  EXPECT_EQ(run.exit_status, 0);
  expect_nothing_started();
}

}  // namespace
}  // namespace kiosk
