#include <gtest/gtest.h>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/page_policy.hpp"

namespace kiosk::webview {
namespace {

// What a development build made for the development server decides about an address.
struct DevServerCase {
  const char* uri;
  bool with_dev_server;
};

TEST(AppOrigin, AcceptsOnlyTheApplicationLocalOrigin) {
  const std::pair<const char*, bool> cases[] = {
      {"kiosk://localhost/", true},
      {"kiosk://localhost", true},
      {"kiosk://localhost/stock/kits?page=2", true},
      {"kiosk://localhost#top", true},
      {"kiosk://localhost.example.com/", false},
      {"kiosk://localhost@example.com/", false},
      {"kiosk://localhost:8080/", false},
      {"kiosk://localhostx/", false},
      {"kiosk://other/", false},
      {"kiosk:///localhost/", false},
      {"http://localhost/", false},
      {"https://localhost/", false},
      {"http://127.0.0.1:1337/", false},
      {"file:///index.html", false},
      {"about:blank", false},
      {"data:text/html,kiosk://localhost/", false},
      {"blob:kiosk://localhost/1234", false},
      {" kiosk://localhost/", false},
      {"", false},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(is_app_origin_uri(uri), expected) << uri;
}

// The development server is a page origin only for a development build made for it, and then
// exactly its scheme, host and port.
TEST(AppOrigin, TheDevelopmentServerIsAPageOriginOnlyInABuildForIt) {
  const DevServerCase cases[] = {
      {"http://localhost:1420/", true},
      {"http://localhost:1420", true},
      {"http://localhost:1420/stock/kits?page=2", true},
      {"http://localhost:1420#top", true},
      {"kiosk://localhost/login", true},
      {"http://localhost:14200/", false},
      {"http://localhost:1421/", false},
      {"http://localhost/", false},
      {"https://localhost:1420/", false},
      {"http://localhost:1420@example.com/", false},
      {"http://localhost:1420.example.com/", false},
      {"http://127.0.0.1:1420/", false},
      {"ws://localhost:1420/", false},
      {"blob:http://localhost:1420/5f0c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_page_origin_uri(c.uri, {.dev_server = true}), c.with_dev_server) << c.uri;
    EXPECT_EQ(is_page_origin_uri(c.uri, {}), is_app_origin_uri(c.uri)) << c.uri;
  }
  EXPECT_EQ(dev_server_uri(), "http://localhost:1420/");
}

TEST(AppOrigin, PagePathsLiveOnTheOrigin) {
  EXPECT_EQ(app_uri("index.html"), "kiosk://localhost/");
  EXPECT_EQ(app_uri("/index.html"), "kiosk://localhost/");
  EXPECT_EQ(app_uri("login"), "kiosk://localhost/login");
  EXPECT_EQ(app_uri(""), "kiosk://localhost/");
}

TEST(PagePolicy, GrantsTheCameraToTheApplicationPageOnly) {
  using enum PermissionKind;
  struct Case {
    PermissionKind kind;
    const char* page;
    bool allowed;
  };
  const Case cases[] = {
      {camera, "kiosk://localhost/login", true},
      {device_list, "kiosk://localhost/create-config", true},
      {microphone, "kiosk://localhost/login", false},
      {screen, "kiosk://localhost/login", false},
      {other, "kiosk://localhost/", false},
      {camera, "http://127.0.0.1:1337/", false},
      {device_list, "https://example.com/", false},
      {camera, "kiosk://localhost.example.com/", false},
      {camera, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(allow_permission(c.kind, c.page), c.allowed) << c.page;
}

TEST(PagePolicy, ADevelopmentServerPageGetsTheCameraOnlyInABuildForIt) {
  using enum PermissionKind;
  EXPECT_FALSE(allow_permission(camera, "http://localhost:1420/login"));
  EXPECT_TRUE(allow_permission(camera, "http://localhost:1420/login", {.dev_server = true}));
  EXPECT_TRUE(allow_permission(device_list, "http://localhost:1420/create-config", {.dev_server = true}));
  EXPECT_FALSE(allow_permission(microphone, "http://localhost:1420/login", {.dev_server = true}));
  EXPECT_FALSE(allow_permission(camera, "http://localhost:1421/login", {.dev_server = true}));
  EXPECT_TRUE(allow_permission(camera, "kiosk://localhost/login", {.dev_server = true}));
}

TEST(PagePolicy, FramesStayOnTheApplicationPage) {
  const std::pair<const char*, bool> cases[] = {
      {"kiosk://localhost/", true},
      {"kiosk://localhost/login", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"blob:kiosk://localhost/5f0c", true},
      {"blob:https://example.com/5f0c", false},
      {"https://example.com/", false},
      {"http://127.0.0.1:1337/uploads/kit.png", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<p>hi</p>", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& [uri, expected] : cases) EXPECT_EQ(allow_navigation(uri), expected) << uri;
}

// A development build's page moves on its own server (and prints from its blobs); everything else
// stays refused, and a production build refuses that server too.
TEST(PagePolicy, ADevelopmentServerPageStaysOnItsServer) {
  const DevServerCase cases[] = {
      {"http://localhost:1420/", true},
      {"http://localhost:1420/login", true},
      {"blob:http://localhost:1420/5f0c", true},
      {"kiosk://localhost/", true},
      {"about:blank", true},
      {"http://localhost:5173/", false},
      {"http://127.0.0.1:1337/uploads/kit.png", false},
      {"https://example.com/", false},
      {"blob:https://example.com/5f0c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allow_navigation(c.uri, {.dev_server = true}), c.with_dev_server) << c.uri;
    if (std::string_view(c.uri).find("1420") != std::string_view::npos) EXPECT_FALSE(allow_navigation(c.uri)) << c.uri;
  }
}

}  // namespace
}  // namespace kiosk::webview
