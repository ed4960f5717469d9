/*
 * Checks how a request path becomes a served asset, first with the helper functions on hand-made
 * input and then with the table compiled into the program. Path resolution, percent decoding,
 * content type choice and the reading of a stream's head are each tried alone. The table tests
 * then take the path of each entry, ask for it plain and as a stored Brotli stream, and compare
 * the bytes with the page's build directory, so that directory must be the one the table was
 * generated from.
 */
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/assets/asset_path.hpp"
#include "app/assets/asset_server.hpp"
#include "app/assets/asset_table.hpp"
#include "app/assets/brotli_codec.hpp"
#include "app/assets/content_type.hpp"

namespace kiosk::assets {
namespace {

struct KeyCase {
  std::string request;
  std::string served;
};

class ServingRule : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ServingRule, ResolvesTheRequestToItsKey) {
  // The transparent std::less<> lets contains() take the string_view that the resolver passes,
  // without building a std::string for each probe.
  const std::set<std::string, std::less<>> keys = {"/index.html", "/assets/index-1.js", "/dashboard-screen.png",
                                                   "/help.html",  "/assets/a b.js",     "/caf\xc3\xa9.svg"};
  const auto is_key = [&](std::string_view k) { return keys.contains(k); };
  EXPECT_EQ(resolve_asset_key(GetParam().request, is_key), GetParam().served);
}

// An exact key wins, after percent decoding and without a trailing slash; next comes the path with
// ".html" added, and anything else falls back to the page. So "/help/" gives "/help.html", while
// "/assets/index-1" gives "/index.html" because only the ".js" key exists. Matching is
// case-sensitive, hence the fallback for "/ASSETS/index-1.js".
INSTANTIATE_TEST_SUITE_P(
    Paths, ServingRule,
    ::testing::Values(KeyCase{"/", "/index.html"}, KeyCase{"", "/index.html"}, KeyCase{"/index.html", "/index.html"},
                      KeyCase{"/login", "/index.html"}, KeyCase{"/stock/kits/", "/index.html"},
                      KeyCase{"/stock/kits", "/index.html"}, KeyCase{"/dashboard-screen.png", "/dashboard-screen.png"},
                      KeyCase{"/assets/index-1.js", "/assets/index-1.js"},
                      KeyCase{"/assets/index-1.js/", "/assets/index-1.js"}, KeyCase{"/help", "/help.html"},
                      KeyCase{"/help/", "/help.html"}, KeyCase{"/assets/a%20b.js", "/assets/a b.js"},
                      KeyCase{"/caf%C3%A9.svg", "/caf\xc3\xa9.svg"}, KeyCase{"/caf%c3%a9.svg", "/caf\xc3\xa9.svg"},
                      KeyCase{"/missing.png", "/index.html"}, KeyCase{"/assets/index-1", "/index.html"},
                      KeyCase{"/ASSETS/index-1.js", "/index.html"}));

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  // An incomplete or non-hex escape stays as written. In "%%41" the first percent sign is followed
  // by "%4", which is not hex, so it is kept and "%41" then becomes "A". The last expected value
  // needs its explicit length of 2, since a plain literal would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"%41", "A"},   {"a%2Fb", "a/b"}, {"%e2%82%AC", "\xe2\x82\xac"},
      {"%4", "%4"},   {"100%", "100%"}, {"%zz1", "%zz1"},
      {"a+b", "a+b"}, {"%%41", "%A"},   {"%00x", std::string("\0x", 2)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(ContentType, FollowsTheExtensionThenTheBytes) {
  struct Case {
    std::string path, head, type;
  };
  // The leading bytes count only when the path has no extension: the same PNG signature gives
  // image/png for the shard but not for "/weights.bin". Extensions match in either case, and the
  // HTML check skips leading blanks and ignores case.
  const Case cases[] = {
      {"/index.html", "<!doctype html>", "text/html"},
      {"/assets/index-8eFiT5bK.js", "import", "text/javascript"},
      {"/assets/index-WJPEEuX2.css", ":root{}", "text/css"},
      {"/assets/InterVariable-CWi-zmRD.woff2", "wOF2", "font/woff2"},
      {"/logo-vertical.png", "\x89PNG\r\n\x1a\n", "image/png"},
      {"/LOGO.PNG", "", "image/png"},
      {"/logo-velm.jpeg", "\xff\xd8\xff", "image/jpeg"},
      {"/placeholder.svg", "<svg", "image/svg+xml"},
      {"/models/ssd_mobilenetv1_model-weights_manifest.json", "[{", "application/json"},
      {"/models/ssd_mobilenetv1_model-shard1", "\x01\x02\x03", "application/octet-stream"},
      {"/models/face_recognition_model-shard2", "\x89PNG\r\n\x1a\n", "image/png"},
      {"/no-extension", "  <!DOCTYPE HTML>", "text/html"},
      {"/weights.bin", "\x89PNG\r\n\x1a\n", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.head), c.type) << c.path;
}

// Binary mode keeps Windows from translating line ends, which would break the byte comparison. A
// file that can't be opened yields an empty string, so it shows up as a mismatch in the caller.
std::string dist_file(const std::string& key) {
  std::ifstream in(std::string(KIOSK_UI_DIST) + key, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The compiled-in table is the page's build output, byte for byte.
TEST(CompiledAssets, ServeEveryFileOfThePageUnchanged) {
  const auto& table = compiled_assets();
  // Without this, an empty table would pass, as the loop would have nothing to check.
  ASSERT_FALSE(table.entries.empty());
  for (const auto& entry : table.entries) {
    const ServedAsset served = serve_asset(entry.path);
    EXPECT_EQ(served.path, entry.path);
    EXPECT_EQ(served.body.size(), entry.plain_size) << entry.path;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files into the test
    // log.
    EXPECT_TRUE(served.body == dist_file(std::string(entry.path))) << entry.path;
  }
}

TEST(CompiledAssets, ServeTheStoredStreamsWithTheSameTypes) {
  for (const auto& entry : compiled_assets().entries) {
    const CompressedAsset compressed = serve_compressed_asset(entry.path);
    const ServedAsset plain = serve_asset(entry.path);
    EXPECT_EQ(compressed.path, entry.path);
    EXPECT_EQ(compressed.content_type, plain.content_type) << entry.path;
    // The decoder demands the exact plain size, so this also checks the size recorded in the
    // entry.
    auto decoded = brotli_decompress(compressed.brotli, entry.plain_size);
    ASSERT_TRUE(decoded) << entry.path;
    EXPECT_TRUE(*decoded == plain.body) << entry.path;
  }
  // The compressed route uses the same fallback to the page as the plain one.
  EXPECT_EQ(serve_compressed_asset("/stock/kits").path, "/index.html");
}

TEST(BrotliHead, GivesTheFirstBytesOfAStream) {
  const std::string text = "<!doctype html>" + std::string(100000, 'x');
  auto stream = brotli_compress(text);
  ASSERT_TRUE(stream);
  const std::span<const unsigned char> bytes{reinterpret_cast<const unsigned char*>(stream->data()), stream->size()};
  // 15 is the length of the doctype, so the cut falls right before the first 'x'; 64 takes 49 of
  // them as well.
  EXPECT_EQ(brotli_head(bytes, 15), "<!doctype html>");
  EXPECT_EQ(brotli_head(bytes, 64), text.substr(0, 64));
  auto small = brotli_compress("ab");
  ASSERT_TRUE(small);
  // Asking for more than the stream holds gives what there is, and an undecodable stream gives an
  // empty head instead of an error.
  EXPECT_EQ(brotli_head({reinterpret_cast<const unsigned char*>(small->data()), small->size()}, 64), "ab");
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(brotli_head(garbage, 64), "");
}

TEST(CompiledAssets, PageRoutesServeTheDocument) {
  const std::string index = dist_file("/index.html");
  for (const char* route : {"/", "", "/login", "/stock/kits/", "/index.html", "/create-config"}) {
    const ServedAsset served = serve_asset(route);
    EXPECT_EQ(served.path, "/index.html") << route;
    EXPECT_EQ(served.content_type, "text/html") << route;
    EXPECT_EQ(served.body, index) << route;
  }
}

TEST(CompiledAssets, CarryTheHashOfThePageScript) {
  const auto& table = compiled_assets();
  // Each hash is a quoted Content-Security-Policy source. A SHA-256 digest has 32 bytes, whose
  // base64 form ends in exactly one "=".
  ASSERT_EQ(table.script_hashes.size(), 1u);
  EXPECT_TRUE(table.script_hashes[0].starts_with("'sha256-"));
  EXPECT_TRUE(table.script_hashes[0].ends_with("='"));
}

TEST(CompiledAssets, WindowIconIs32By32Rgba) {
  EXPECT_EQ(window_icon_rgba().size(), 32u * 32u * 4u);
}

}  // namespace
}  // namespace kiosk::assets
