// End to end: the probe process runs the update task against a local HTTPS
// server, with the release made by the release tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <optional>
#include <regex>

#include <sys/stat.h>

#include "common/result.hpp"
#include "support/child_process.hpp"
#include "support/signing_key.hpp"
#include "support/temp_dir.hpp"
#include "support/test_server.hpp"

namespace kiosk {
namespace {

using test::ChildResult;
using test::lines_of;
using test::read_file;

// The version the probe is told it runs. Releases are judged against it: 2.1.2 and 2.2.0 are newer
// and get installed, while 2.1.1-rc.3 and 2.1.1+rebuilt are not newer.
constexpr const char* kCurrentVersion = "2.1.1";
// The content of the program file before an update. expect_untouched compares against it byte for
// byte, so a partial write shows up as well as a full replacement.
constexpr const char* kOldProgram = "#!/bin/sh\necho old program\n";

// The certificate, the signing key and the two servers are made once for the suite, while each
// test gets its own directory, program file and URL prefix. A test serves a feed and a package,
// runs the probe as a child process, and judges it by its two output streams, its exit status, the
// program file and the requests the servers saw.
class UpdateFlow : public testing::Test {
 protected:
  // The certificate must exist before the HTTPS server that is built from it. The null pointer
  // makes the second server speak plain HTTP.
  static void SetUpTestSuite() {
    suite_dir_ = std::make_unique<test::TempDir>();
    tls_ = test::make_tls_identity(suite_dir_->path());
    key_ = test::make_signing_key(suite_dir_->path(), "release");
    https_ = std::make_unique<test::TestServer>(&tls_);
    http_ = std::make_unique<test::TestServer>(nullptr);
  }
  // The servers go first, while the directory in which their certificate was made still exists.
  static void TearDownTestSuite() {
    https_.reset();
    http_.reset();
    suite_dir_.reset();
  }

  void SetUp() override {
    // Each test serves under its own folder of the shared servers.
    prefix_ = "/" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name());
    program_ = dir_ / "program";
    test::write_file(program_, kOldProgram);
    ::chmod(program_.c_str(), 0755);
    // The installed program writes the arguments it was started with to this file, one per line. A
    // missing file therefore means that no restart took place.
    marker_ = dir_ / "restarted-with";
  }

  // Runs the release tool; returns the feed it wrote.
  std::string make_release(const std::filesystem::path& package, const std::string& version,
                           const std::string& platform = "linux-x86_64") {
    // Version and platform are both in the folder's name, so a test can make several releases
    // without one overwriting another's feed.
    auto out = dir_ / ("release-" + version + "-" + platform);
    // The last argument is the base address that the feed's package URL starts with. It has to be
    // this test's prefix, or the probe would look for the package outside the paths the test
    // serves.
    auto made = test::run_child({MAKE_RELEASE, "-o", out.string(), "-p", platform, "-n", "notas", package.string(),
                                 version, key_.secret_file.string(), https_->url(prefix_)});
    // EXPECT, because ASSERT can't be used in a function that returns a value. A failure of the
    // tool is recorded and the test goes on with whatever feed could be read.
    EXPECT_EQ(made.exit_status, 0) << made.err;
    return read_file(out / "latest.json");
  }

  // A feed for the Linux package, signed by hand with the release key and the
  // given trusted comment.
  std::string hand_made_feed(const std::filesystem::path& package, const std::string& version,
                             const std::string& trusted_comment) {
    // Overwriting allows several calls in one test: the test of packages of another release makes
    // two such feeds, both through this one file.
    auto copy = dir_ / "hand-made";
    std::filesystem::copy_file(package, copy, std::filesystem::copy_options::overwrite_existing);
    std::string minisig = test::sign_file(key_, copy, /*legacy=*/false, trusted_comment);
    // The feed carries the whole minisig text, trusted comment included, as one Base64 string.
    Json entry{{"url", https_->url(package_path(version))}, {"signature", test::base64(minisig)}};
    return Json{{"version", version}, {"platforms", {{"linux-x86_64", entry}}}}.dump();
  }

  // Must give the same name as the release tool puts in its feed for the Linux package, since
  // tests serve the package here and the probe asks for the address in the feed.
  std::string package_path(const std::string& version) const {
    return prefix_ + "/velmora-kelto-" + version + "-linux-x86_64";
  }

  // The feeds are passed in the order in which they are to be tried. Without --ca the probe isn't
  // told of the test's self-signed certificate and has to reject the HTTPS server. The first
  // element is the probe's own path, so the list can be compared whole with what a restarted
  // program recorded.
  std::vector<std::string> probe_argv(const std::vector<std::string>& feeds, bool trust_test_ca = true) const {
    std::vector<std::string> argv{UPDATER_PROBE};
    for (const auto& feed : feeds) argv.insert(argv.end(), {"--feed", feed});
    argv.insert(argv.end(), {"--pubkey", key_.setting, "--version", kCurrentVersion, "--program", program_.string(),
                             "--marker", marker_.string()});
    if (trust_test_ca) argv.insert(argv.end(), {"--ca", tls_.cert.string()});
    return argv;
  }

  ChildResult run_probe(const std::string& feed_url) { return test::run_child(probe_argv({feed_url})); }

  // The requests this test made; the servers are shared by the suite.
  std::vector<std::string> requests_here(const test::TestServer& server) const {
    std::vector<std::string> mine;
    for (const auto& path : server.requested_paths()) {
      // The slash after the prefix keeps out the requests of a test whose name merely begins with
      // this test's name.
      if (path.starts_with(prefix_ + "/")) mine.push_back(path);
    }
    return mine;
  }

  // Exit status 0 is expected after a refused update too: an update error is reported, but must
  // not end the running program.
  void expect_untouched(const ChildResult& run) const {
    EXPECT_EQ(read_file(program_), kOldProgram);
    EXPECT_FALSE(std::filesystem::exists(marker_));
    EXPECT_EQ(run.exit_status, 0) << "the probe did not keep running to its normal end";
  }

  static void expect_one_error_line(const ChildResult& run) {
    auto lines = lines_of(run.err);
    // ASSERT leaves this helper when the count is wrong, so lines[0] below is not read from an
    // empty list. The test that called it still goes on.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("Error during update: ")) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Error during update: ").size());
  }

  // Checks the progress lines at the start of `lines` and returns how many
  // there were, "download finished" included.
  static std::size_t expect_progress(const std::vector<std::string>& lines, std::uint64_t size,
                                     std::optional<std::uint64_t> announced) {
    // The form each progress line must end with: "Some(5000)" for an announced length of 5000,
    // "None" without one.
    std::string expected_from = announced ? "Some(" + std::to_string(*announced) + ")" : "None";
    static const std::regex line_form("downloaded ([0-9]+) from (.*)");
    std::uint64_t last = 0;
    std::size_t i = 0;
    std::smatch m;
    // Stops at the first line that isn't a progress line, which should be "download finished".
    for (; i < lines.size() && std::regex_match(lines[i], m, line_form); ++i) {
      std::uint64_t total = std::stoull(m[1]);
      // Totals are cumulative and must grow strictly. As `last` starts at 0, a first line that
      // reports 0 bytes fails too.
      EXPECT_GT(total, last) << lines[i];
      EXPECT_EQ(m[2].str(), expected_from) << lines[i];
      last = total;
    }
    // At least two progress lines are required, so the served package must be large enough to
    // arrive in more than one chunk.
    EXPECT_GE(i, 2u) << "expected several chunks";
    EXPECT_EQ(last, size);
    EXPECT_LT(i, lines.size());
    if (i < lines.size()) {
      EXPECT_EQ(lines[i], "download finished");
    }
    // The index after "download finished": three progress lines give i = 3 and a result of 4. When
    // the output ends before that line, the result is one past lines.size(), so callers have to
    // clamp it before using it as an offset.
    return i + 1;
  }

  static inline std::unique_ptr<test::TempDir> suite_dir_;
  static inline test::TestServer::Tls tls_;
  static inline test::SigningKey key_;
  static inline std::unique_ptr<test::TestServer> https_, http_;

  // Made anew for each test, because googletest builds a fixture object per test.
  test::TempDir dir_;
  std::string prefix_;
  std::filesystem::path program_, marker_;
};

TEST_F(UpdateFlow, InstallsANewerSignedReleaseAndRestartsIntoIt) {
  std::string package = read_file(RESTART_RECORDER);
  https_->serve(prefix_ + "/latest.json", make_release(RESTART_RECORDER, "2.2.0"));
  https_->serve(package_path("2.2.0"), package);

  auto argv = probe_argv({https_->url(prefix_ + "/latest.json")});
  auto run = test::run_child(argv);

  auto out = lines_of(run.out);
  std::size_t next = expect_progress(out, package.size(), package.size());
  // The clamp keeps the range valid when the output ended early, so the comparison fails instead
  // of reading past the end.
  EXPECT_EQ(std::vector<std::string>(out.begin() + std::min(next, out.size()), out.end()),
            (std::vector<std::string>{"update installed", "restarted"}));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(read_file(program_), package);
  // The restart must pass on the full argument list, the first element included.
  EXPECT_EQ(lines_of(read_file(marker_)), argv) << "restarted with other arguments";
  EXPECT_EQ(read_file(marker_.string() + ".fds"), "") << "descriptors leaked into the new program";
  // The feed is asked for first, then the package, each exactly once.
  EXPECT_EQ(requests_here(*https_), (std::vector<std::string>{prefix_ + "/latest.json", package_path("2.2.0")}));
}

TEST_F(UpdateFlow, WithoutAnnouncedLengthEveryProgressLineSaysNone) {
  std::string package = read_file(RESTART_RECORDER);
  https_->serve(prefix_ + "/latest.json", make_release(RESTART_RECORDER, "2.1.2"));
  // A chunked answer has no Content-Length, so the probe can't know the total in advance.
  https_->serve(package_path("2.1.2"), package, /*chunked=*/true);

  auto run = run_probe(https_->url(prefix_ + "/latest.json"));

  auto out = lines_of(run.out);
  std::size_t next = expect_progress(out, package.size(), std::nullopt);
  EXPECT_EQ(std::vector<std::string>(out.begin() + std::min(next, out.size()), out.end()),
            (std::vector<std::string>{"update installed", "restarted"}));
  EXPECT_EQ(read_file(program_), package);
}

TEST_F(UpdateFlow, ABadSignatureIsReportedAfterTheDownloadAndNothingIsInstalled) {
  auto signed_package = dir_ / "signed";
  test::write_file(signed_package, std::string(60000, 's'));
  https_->serve(prefix_ + "/latest.json", make_release(signed_package, "3.0.0"));
  // What the server hands out is not what was signed.
  std::string served = read_file(RESTART_RECORDER);
  https_->serve(package_path("3.0.0"), served);

  auto run = run_probe(https_->url(prefix_ + "/latest.json"));

  auto out = lines_of(run.out);
  // A result equal to the number of lines means that "download finished" was the last one, with no
  // "update installed" after it.
  EXPECT_EQ(expect_progress(out, served.size(), served.size()), out.size()) << run.out;
  expect_one_error_line(run);
  expect_untouched(run);
}

TEST_F(UpdateFlow, NoNewerReleaseIsSilentOnBothStreams) {
  // In turn: the same version, a pre-release of it (which sorts below it), a lower patch, a lower
  // major with high other numbers, and the same version with build metadata, which doesn't count
  // in the ordering.
  for (const char* version : {"2.1.1", "2.1.1-rc.3", "2.1.0", "1.99.99", "2.1.1+rebuilt"}) {
    SCOPED_TRACE(version);
    https_->serve(prefix_ + "/latest.json", make_release(RESTART_RECORDER, version));
    // The package is really there, so a probe that wrongly went for it would get it and print
    // progress.
    https_->serve(package_path(version), read_file(RESTART_RECORDER));

    auto run = run_probe(https_->url(prefix_ + "/latest.json"));

    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    expect_untouched(run);
  }
  // Across all five runs, nothing but the feed may have been requested.
  for (const auto& path : requests_here(*https_)) EXPECT_EQ(path, prefix_ + "/latest.json");
}

TEST_F(UpdateFlow, AFeedThatCannotBeReadGivesExactlyOneErrorLine) {
  https_->serve(prefix_ + "/broken.json", "{\"version\": ");
  struct Case {
    const char* what;
    std::string url;
    bool trust_test_ca;
  };
  std::vector<Case> cases{
      {"nothing listens", "https://127.0.0.1:" + std::to_string(test::unused_port()) + "/latest.json", true},
      {"not found", https_->url(prefix_ + "/missing.json"), true},
      {"not JSON", https_->url(prefix_ + "/broken.json"), true},
      {"certificate not trusted", https_->url(prefix_ + "/broken.json"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = test::run_child(probe_argv({c.url}, c.trust_test_ca));
    EXPECT_EQ(run.out, "");
    expect_one_error_line(run);
    expect_untouched(run);
  }
}

TEST_F(UpdateFlow, TheNextFeedAddressIsTriedWhenOneFails) {
  // Release 2.0.0 is older than the running version, so reading this feed ends in silence. An
  // error line could then only come from the dead address before it.
  https_->serve(prefix_ + "/latest.json", make_release(RESTART_RECORDER, "2.0.0"));
  std::string dead = "https://127.0.0.1:" + std::to_string(test::unused_port()) + "/latest.json";

  auto run = test::run_child(probe_argv({dead, https_->url(prefix_ + "/latest.json")}));

  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  expect_untouched(run);
}

TEST_F(UpdateFlow, PlainHttpAddressesAreRefusedWithoutARequest) {
  std::string feed = make_release(RESTART_RECORDER, "2.2.0");
  http_->serve(prefix_ + "/latest.json", feed);
  // The same release, but its package address downgraded to http.
  std::string https_base = https_->url(prefix_);
  std::string http_base = http_->url(prefix_);
  std::string downgraded = feed;
  // Only the address changes; the signature stays valid, so the refusal can't be put down to a bad
  // signature.
  downgraded.replace(downgraded.find(https_base), https_base.size(), http_base);
  https_->serve(prefix_ + "/downgraded.json", downgraded);
  // Served so that a probe that did follow the http address would succeed and leave a request to
  // be seen below.
  http_->serve(package_path("2.2.0"), read_file(RESTART_RECORDER));

  for (const auto& url : {http_->url(prefix_ + "/latest.json"), https_->url(prefix_ + "/downgraded.json")}) {
    SCOPED_TRACE(url);
    auto run = run_probe(url);
    EXPECT_EQ(run.out, "");
    expect_one_error_line(run);
    EXPECT_NE(run.err.find("http://"), std::string::npos) << run.err;
    expect_untouched(run);
  }
  // The refusal must come before any connection. Of the two runs, only the second reaches a server
  // at all, to fetch the downgraded feed over HTTPS.
  EXPECT_TRUE(requests_here(*http_).empty());
  EXPECT_EQ(requests_here(*https_), std::vector<std::string>{prefix_ + "/downgraded.json"});
}

// The signature text of a feed written by the release tool.
std::string feed_signature(const std::string& feed) {
  // Takes the text exactly as it stands between the quotes, so that replaced() can find it again
  // in the same feed. The result is empty when there is no such field, which callers must check.
  static const std::regex field("\"signature\"\\s*:\\s*\"([^\"]+)\"");
  std::smatch m;
  return std::regex_search(feed, m, field) ? m[1].str() : std::string();
}

// Replaces the first occurrence only, and returns the text unchanged when `from` isn't in it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(UpdateFlow, ATamperedPackageOrFeedIsRefusedAndTheProgramKeepsRunningUnchanged) {
  const std::string package = read_file(RESTART_RECORDER);
  const std::string feed = make_release(RESTART_RECORDER, "3.0.0");
  const std::string signature = feed_signature(feed);
  ASSERT_FALSE(signature.empty()) << feed;
  auto other_package = dir_ / "other";
  // Other content signed with the same key gives a signature that is valid in itself but doesn't
  // belong to the served package.
  test::write_file(other_package, package + "extra");
  const std::string other_signature = feed_signature(make_release(other_package, "3.0.1"));
  ASSERT_FALSE(other_signature.empty());

  std::string flipped = package;
  // Flips the lowest bit of the middle byte; the size stays the same, so a length check alone
  // wouldn't notice.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
  std::string garbled = signature;
  // An 'A' becomes 'B' and anything else becomes 'A', so the character always changes and remains
  // a legal Base64 one.
  garbled[garbled.size() / 2] = garbled[garbled.size() / 2] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string feed, package;
  };
  const std::vector<Case> cases{
      {"one byte of the package changed", feed, flipped},
      {"the package cut short", feed, package.substr(0, package.size() / 2)},
      {"the feed carries another package's valid signature", replaced(feed, signature, other_signature), package},
      {"the feed's signature text garbled", replaced(feed, signature, garbled), package},
      {"the feed's signature is not Base64", replaced(feed, signature, "%%%"), package},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    https_->serve(prefix_ + "/latest.json", c.feed);
    https_->serve(package_path("3.0.0"), c.package);
    auto run = run_probe(https_->url(prefix_ + "/latest.json"));
    expect_one_error_line(run);
    // The progress output isn't checked here, only that no installation was reported.
    EXPECT_EQ(run.out.find("update installed"), std::string::npos) << run.out;
    expect_untouched(run);
  }
}

// Each package below carries a valid signature by the release key, but for
// another release than the one the feed announces.
TEST_F(UpdateFlow, ASignedPackageOfAnotherReleaseIsRefusedAndTheProgramKeepsRunningUnchanged) {
  const std::string package = read_file(RESTART_RECORDER);

  // The real 2.0.0 release, announced as 2.9.0 (a stale or hostile mirror).
  Json old_release = Json::parse(make_release(RESTART_RECORDER, "2.0.0"));
  // Only the announced version changes. The entry keeps its 2.0.0 address, which is why the
  // package is served there, and 2.9.0 is newer than the running version, so the probe takes the
  // offer.
  old_release["version"] = "2.9.0";
  https_->serve(package_path("2.0.0"), package);

  // The Windows release's entry, listed under the Linux key.
  Json other_platform = Json::parse(make_release(RESTART_RECORDER, "3.0.0", "windows-x86_64"));
  // The entry is copied under the Linux key before the Windows one is erased, and it keeps its
  // .msi address. The bytes served there are the Linux package's, since that is the file the
  // release was signed over.
  other_platform["platforms"]["linux-x86_64"] = other_platform["platforms"]["windows-x86_64"];
  other_platform["platforms"].erase("windows-x86_64");
  https_->serve(prefix_ + "/velmora-kelto-3.0.0-windows-x86_64.msi", package);

  https_->serve(package_path("3.0.0"), package);

  struct Case {
    const char* what;
    std::string feed;
    std::string error;  // the part of the error line that names what differs
  };
  const std::vector<Case> cases{
      {"an older release announced as newer", old_release.dump(), "version 2.0.0, but the feed offers 2.9.0"},
      {"the other platform's package", other_platform.dump(), "platform windows-x86_64, not for linux-x86_64"},
      {"another program's package", hand_made_feed(RESTART_RECORDER, "3.0.0", "other-kiosk 3.0.0 linux-x86_64"),
       "program other-kiosk, not for velmora-kelto"},
      {"minisign's default comment",
       hand_made_feed(RESTART_RECORDER, "3.0.0", "timestamp:1765000000\tfile:hand-made\thashed"),
       "does not name a program, a version and a platform"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    https_->serve(prefix_ + "/latest.json", c.feed);

    auto run = run_probe(https_->url(prefix_ + "/latest.json"));

    auto out = lines_of(run.out);
    // The signature itself is good, so the whole package comes down before the mismatch is
    // reported, and nothing may follow "download finished".
    EXPECT_EQ(expect_progress(out, package.size(), package.size()), out.size()) << run.out;
    expect_one_error_line(run);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    expect_untouched(run);
  }
}

// The largest file in `dir`, in bytes; 0 when it holds none.
std::uintmax_t largest_file(const std::filesystem::path& dir) {
  std::uintmax_t largest = 0;
  std::error_code error;
  // With an error code, a directory that can't be opened yields an empty range instead of an
  // exception, and the result stays 0.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    largest = std::max(largest, entry.file_size(error));
  }
  return largest;
}

TEST_F(UpdateFlow, AnEndlessOrOversizedPackageIsRefusedWhileItDownloadsAndLeavesNoFile) {
  // 8 << 20 is 8388608, the number expected in the error line below. It is handed to the probe as
  // its limit.
  constexpr std::uint64_t kLimit = 8 << 20;
  const std::string feed = make_release(RESTART_RECORDER, "3.0.0");
  struct Case {
    const char* what;
    std::optional<std::uint64_t> announced;
  };
  const Case cases[] = {{"no length announced", std::nullopt}, {"a length above the limit announced", 1ull << 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir probe_tmp;  // the probe's temporary directory
    // Shared with the server's thread, which may still be sending when this case ends.
    auto in_file = std::make_shared<std::atomic<bool>>(false);
    https_->serve(prefix_ + "/latest.json", feed);
    // Half the limit sent, the server waits until the probe has written it to a file of its
    // temporary directory: the package goes to disk as it arrives.
    https_->serve_endless(package_path("3.0.0"), c.announced, [in_file, dir = probe_tmp.path()](std::uint64_t sent) {
      // Nothing is held up until 4194304 bytes are sent, or once the file has been seen. The
      // sending then goes on past the limit, which is what makes the probe refuse.
      if (sent < kLimit / 2 || *in_file) return;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // The file may lag by 1 MiB for data still on its way: at 4194304 bytes sent, 3145728 on
      // disk are enough. The deadline lets a probe that never writes the file fail the test
      // instead of blocking it.
      while (!*in_file && std::chrono::steady_clock::now() < deadline) {
        *in_file = largest_file(dir) >= sent - (1 << 20);
        if (!*in_file) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    auto argv = probe_argv({https_->url(prefix_ + "/latest.json")});
    argv.insert(argv.end(), {"--max-package-bytes", std::to_string(kLimit)});

    // TMPDIR points the probe at this case's own directory, so the files found there are the
    // probe's.
    auto run = test::run_child(argv, {"TMPDIR=" + probe_tmp.path().string()});

    expect_one_error_line(run);
    EXPECT_NE(run.err.find("more than the 8388608 bytes an update may have"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("download finished"), std::string::npos) << run.out;
    expect_untouched(run);
    // An announced length above the limit can be refused before any of the body is stored, so the
    // file is demanded only when no length was given.
    if (!c.announced) {
      EXPECT_TRUE(*in_file) << "the package was not written to the temporary directory as it came";
    }
    EXPECT_TRUE(std::filesystem::is_empty(probe_tmp.path())) << "the package file was left behind";
  }
}

// The counterpart to the refused hand-made feeds: the same helper and key with a matching comment
// lead to an installation, so those refusals are due to the comment and not to the way the feed
// was signed.
TEST_F(UpdateFlow, AHandMadeReleaseWhoseCommentNamesItIsInstalled) {
  const std::string package = read_file(RESTART_RECORDER);
  https_->serve(prefix_ + "/latest.json",
                hand_made_feed(RESTART_RECORDER, "3.0.0", "velmora-kelto 3.0.0 linux-x86_64"));
  https_->serve(package_path("3.0.0"), package);

  auto run = run_probe(https_->url(prefix_ + "/latest.json"));

  auto out = lines_of(run.out);
  std::size_t next = expect_progress(out, package.size(), package.size());
  EXPECT_EQ(std::vector<std::string>(out.begin() + std::min(next, out.size()), out.end()),
            (std::vector<std::string>{"update installed", "restarted"}));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(program_), package);
}

}  // namespace
}  // namespace kiosk
