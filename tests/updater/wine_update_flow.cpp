// The update on Windows, end to end: the Windows build of the probe runs
// under Wine against an HTTPS server on loopback, with an MSI installer made
// here. Run from the Windows tree's tests (scripts/wine-env sets the prefix);
// KIOSK_WINDOWS_PROBE names the probe and KIOSK_WINE_EMULATOR the command
// that starts Windows programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <thread>

#include "support/child_process.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"

namespace kiosk {
namespace {

namespace fs = std::filesystem;
using test::read_file;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Wine shows the Linux root as drive Z:.
std::string windows_path(const fs::path& path) {
  std::string out = "Z:" + path.string();
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// Output lines of a Windows console program, without their "\r\n".
std::vector<std::string> console_lines(const std::string& text) {
  auto lines = test::lines_of(text);
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A 64-bit MSI that puts one file into Program Files\FOLDER. wixl takes its
// sources relative to the working folder only.
fs::path make_msi(const fs::path& dir, const std::string& folder, const std::string& version) {
  test::write_file(dir / "payload.txt", "installed by the update\n");
  test::write_file(dir / "update.wxs", R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Kiosk update test" Language="1033" Version=")" +
                                           version + R"(" Manufacturer="Kiosk tests"
           UpgradeCode="6b7f1e1c-3d0a-4c55-9a51-2f6d2a0b7c11">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="payload.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name=")" +
                                           folder + R"(">
          <Component Id="Payload" Guid="*" Win64="yes">
            <File Id="PayloadFile" Source=")" +
                                           fs::relative(dir / "payload.txt").string() +
                                           R"(" Name="installed.txt" KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="Payload"/></Feature>
  </Product>
</Wix>
)");
  auto msi = dir / "update.msi";
  auto made = test::run_child({"wixl", "-a", "x64", "-o", msi.string(), (dir / "update.wxs").string()});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  return msi;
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

fs::path program_files() {
  return fs::path(env("WINEPREFIX")) / "drive_c" / "Program Files";
}

// Where the install step writes the installer before starting it: the
// temporary folder of the prefix's user.
std::vector<fs::path> written_installers() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fs::path(env("WINEPREFIX")) / "drive_c" / "users", ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    if (it->path().filename() == "velmora-kelto-update.msi") found.push_back(it->path());
  }
  return found;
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
  }
  static void TearDownTestSuite() {
    https_.reset();
    unknown_https_.reset();
    suite_dir_.reset();
  }

  void SetUp() override {
    ASSERT_FALSE(env("KIOSK_WINDOWS_PROBE").empty()) << "KIOSK_WINDOWS_PROBE is not set";
    ASSERT_FALSE(env("WINEPREFIX").empty()) << "run through scripts/wine-env";
    name_ = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = "KioskUpdate" + name_;
    fs::remove_all(program_files() / folder_);
    for (const auto& installer : written_installers()) fs::remove(installer);
  }

  // Signs PACKAGE as release VERSION for Windows and serves the feed and the
  // package BYTES (the signed file unless told otherwise) under this test's folder.
  std::string publish(test::TestServer& server, const fs::path& package, const std::string& version,
                      const std::optional<std::string>& bytes = std::nullopt) {
    const std::string prefix = "/" + name_;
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

  test::ChildResult run_probe(const std::string& feed, const fs::path& ca) {
    std::vector<std::string> argv = split_words(env("KIOSK_WINE_EMULATOR"));
    if (argv.empty()) argv.push_back("/usr/lib/wine/wine64");
    argv.insert(argv.end(), {env("KIOSK_WINDOWS_PROBE"), "--feed", feed, "--pubkey", key_.setting, "--version", "2.1.1",
                             "--ca", windows_path(ca)});
    return test::run_child(argv);
  }

  fs::path installed_file() const { return program_files() / folder_ / "installed.txt"; }

  static inline std::unique_ptr<test::TempDir> suite_dir_;
  static inline test::TestServer::Tls trusted_, unknown_;
  static inline test::SigningKey key_;
  static inline std::unique_ptr<test::TestServer> https_, unknown_https_;

  test::TempDir dir_;
  std::string name_, folder_;
};

TEST_F(WineUpdateFlow, ANewerSignedReleaseStartsItsInstallerAndTheProcessEndsAtOnce) {
  auto msi = make_msi(dir_.path(), folder_, "2.2.0");
  const std::string package = read_file(msi);
  auto run = run_probe(publish(*https_, msi, "2.2.0"), trusted_.cert);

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

  // The installer goes on after the process has gone.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(installed_file()) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(installed_file())) << "the installer did not install " << installed_file();
  EXPECT_EQ(read_file(installed_file()), "installed by the update\n");
}

TEST_F(WineUpdateFlow, ABadSignatureStartsNoInstaller) {
  auto msi = make_msi(dir_.path(), folder_, "3.0.0");
  // What the server hands out is not what was signed.
  auto other = dir_ / "other.msi";
  test::write_file(other, read_file(msi) + "tampered");
  auto run = run_probe(publish(*https_, msi, "3.0.0", read_file(other)), trusted_.cert);

  auto out = console_lines(run.out);
  ASSERT_FALSE(out.empty()) << run.err;
  EXPECT_EQ(out.back(), "download finished") << run.out;
  auto err = console_lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_TRUE(err[0].starts_with("Error during update: ")) << err[0];
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(written_installers().empty()) << "the installer was written out";
  EXPECT_FALSE(fs::exists(program_files() / folder_));
}

TEST_F(WineUpdateFlow, AServerWithAnUnknownCertificateIsRefused) {
  auto msi = make_msi(dir_.path(), folder_, "2.2.0");
  // Served by a server whose certificate the trusted CA did not sign.
  auto run = run_probe(publish(*unknown_https_, msi, "2.2.0"), trusted_.cert);

  EXPECT_EQ(run.out, "");
  auto err = console_lines(run.err);
  ASSERT_EQ(err.size(), 1u) << run.err;
  EXPECT_TRUE(err[0].starts_with("Error during update: could not check for updates")) << err[0];
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(written_installers().empty()) << "the installer was written out";
  EXPECT_FALSE(fs::exists(program_files() / folder_));
}

}  // namespace
}  // namespace kiosk
