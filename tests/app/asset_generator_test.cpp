/*
 * Runs the asset generator as a separate program on a small made-up page and checks its exit
 * status and the files it writes. Each test gets its own folder, with dist as input and out as
 * output; it may change the input, calls generate() and looks at the result. Some tests run the
 * generator again on the same out folder, so what the earlier run left there is part of what they
 * check.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class AssetGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("asset-gen-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(dist() / "assets");
    write(dist() / "index.html",
          "<!doctype html><html><head>\n"
          "<script type=\"module\" crossorigin src=\"/assets/main.js\"></script>\n"
          "<script src=\"/assets/legacy.js\"></script>\n"
          "</head><body><div id=\"root\"></div></body></html>\n");
    write(dist() / "assets" / "main.js", "console.log(\"kiosk\");\n");
    write(dist() / "assets" / "legacy.js", "var x = 1;\n");
    write(root_ / "icon.rgba", std::string(4096, '\x7f'));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path dist() const { return root_ / "dist"; }
  fs::path out() const { return root_ / "out"; }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  int generate() const {
    // The paths are quoted so that a blank in one does not split it into two arguments.
    const std::string command = std::string("\"") + KIOSK_ASSET_GEN + "\" --dist \"" + dist().string() + "\" --out \"" +
                                out().string() + "\" --icon \"" + (root_ / "icon.rgba").string() + "\" 2>/dev/null";
    return std::system(command.c_str());
  }

  // The hash sources the generated table carries.
  std::vector<std::string> script_hashes() const {
    // A table that cannot be opened reads as empty text and so gives no hashes.
    const std::string table = read(out() / "asset_table.cpp");
    std::vector<std::string> hashes;
    const std::regex source("'sha256-[A-Za-z0-9+/=]+'");
    for (std::sregex_iterator it(table.begin(), table.end(), source), end; it != end; ++it) hashes.push_back(it->str());
    return hashes;
  }

  fs::path root_;
};

TEST_F(AssetGenerator, HashesTheModuleScriptThatTheDocumentLoads) {
  ASSERT_EQ(generate(), 0);
  // SHA-256 of the plain bytes of main.js, as `openssl dgst -sha256 -binary | base64` gives it.
  EXPECT_EQ(script_hashes(), std::vector<std::string>{"'sha256-YVPTeo14lLiX9ZjVLNmZJz3uDNpVqiXxgMFPnzzww4w='"});
}

TEST_F(AssetGenerator, OneChangedByteChangesTheHash) {
  ASSERT_EQ(generate(), 0);
  const auto before = script_hashes();
  // Only the case of one letter changes: the file stays 22 bytes long, so its length alone would
  // not show the change.
  write(dist() / "assets" / "main.js", "console.log(\"kiosK\");\n");
  ASSERT_EQ(generate(), 0);
  EXPECT_NE(script_hashes(), before);
  EXPECT_EQ(script_hashes(), std::vector<std::string>{"'sha256-MEv0uUeokNcuF3nhN7yOB3b7HdHSQ1RyzTGllAmRURs='"});
}

TEST_F(AssetGenerator, EmbedsEveryFileWithItsKey) {
  write(dist() / "a \"quoted\" name.txt", "x");
  ASSERT_EQ(generate(), 0);
  const std::string table = read(out() / "asset_table.cpp");
  // A quote in a file's name stands in the table as its octal escape \042, which keeps the key one
  // string literal.
  for (const char* key :
       {"\"/index.html\"", "\"/assets/main.js\"", "\"/assets/legacy.js\"", "\"/a \\042quoted\\042 name.txt\""}) {
    EXPECT_NE(table.find(key), std::string::npos) << key;
  }
  EXPECT_TRUE(fs::exists(out() / "asset_blob.S"));
  EXPECT_GT(fs::file_size(out() / "asset_blob.bin"), 0u);
}

TEST_F(AssetGenerator, ADamagedStreamCacheDoesNotReachTheTable) {
  write(dist() / "assets" / "copy.js", "console.log(\"kiosk\");\n");  // same bytes as main.js
  ASSERT_EQ(generate(), 0);
  const std::string fresh = read(out() / "asset_blob.bin");
  int damaged = 0;
  for (const auto& entry : fs::directory_iterator(out() / "stream-cache")) {
    write(entry.path(), "not a stream");
    ++damaged;
  }
  // With no cache entry to damage, the runs below would prove nothing.
  ASSERT_GT(damaged, 0);
  ASSERT_EQ(generate(), 0);
  EXPECT_TRUE(read(out() / "asset_blob.bin") == fresh);
  ASSERT_EQ(generate(), 0);  // now from the repaired cache
  EXPECT_TRUE(read(out() / "asset_blob.bin") == fresh);
}

TEST_F(AssetGenerator, RefusesAPageItCannotServe) {
  fs::remove(dist() / "assets" / "main.js");
  EXPECT_NE(generate(), 0);  // index.html loads a script that is not there
  // The script is still missing here; now the document itself is gone as well.
  fs::remove(dist() / "index.html");
  EXPECT_NE(generate(), 0);
}

TEST_F(AssetGenerator, RefusesAnIconOfTheWrongSize) {
  // One byte short of the 4096 that SetUp() writes, a size the other tests see accepted.
  write(root_ / "icon.rgba", std::string(4095, '\0'));
  EXPECT_NE(generate(), 0);
}

}  // namespace
