#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/page_policy.hpp"

namespace kiosk::webview {
namespace {

// The origin differs per platform (a scheme of the shell's own on Linux, a ".localhost" host on
// Windows); every case is written relative to it.
std::string on_origin(std::string_view rest) {
  return std::string(app_origin) + std::string(rest);
}

// The origin's scheme with its "://", and its host.
std::string origin_scheme() {
  return std::string(app_origin.substr(0, app_origin.find("://") + 3));
}
std::string origin_host() {
  return std::string(app_origin.substr(app_origin.find("://") + 3));
}

// What a development build made for the development server decides about an address.
struct DevServerCase {
  std::string uri;
  bool with_dev_server;
};

TEST(AppOrigin, AcceptsOnlyTheApplicationLocalOrigin) {
  const std::pair<std::string, bool> cases[] = {
      {on_origin("/"), true},
      {on_origin(""), true},
      {on_origin("/stock/kits?page=2"), true},
      {on_origin("#top"), true},
      {on_origin(".example.com/"), false},
      {on_origin("@example.com/"), false},
      {on_origin(":8080/"), false},
      {on_origin("x/"), false},
      {origin_scheme() + "other/", false},
      {origin_scheme() + "/" + origin_host() + "/", false},
      {"http://localhost/", false},
      {"https://localhost/", false},
      {"http://127.0.0.1:1337/", false},
      {"file:///index.html", false},
      {"about:blank", false},
      {"data:text/html," + on_origin("/"), false},
      {"blob:" + on_origin("/1234"), false},
      {" " + on_origin("/"), false},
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
      {on_origin("/login"), true},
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
  EXPECT_EQ(app_uri("index.html"), on_origin("/"));
  EXPECT_EQ(app_uri("/index.html"), on_origin("/"));
  EXPECT_EQ(app_uri("login"), on_origin("/login"));
  EXPECT_EQ(app_uri(""), on_origin("/"));
}

TEST(AppOrigin, RequestPathsDropQueryAndFragment) {
  const std::pair<std::string, std::string> cases[] = {
      {on_origin(""), "/"},
      {on_origin("/"), "/"},
      {on_origin("/login"), "/login"},
      {on_origin("/models/a%20b.json?v=2#x"), "/models/a%20b.json"},
      {on_origin("?q=1"), "/"},
      {on_origin("x/index.html"), ""},
      {"https://example.com/index.html", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(app_path_of(uri), path) << uri;
}

TEST(PagePolicy, GrantsTheCameraToTheApplicationPageOnly) {
  using enum PermissionKind;
  struct Case {
    PermissionKind kind;
    std::string page;
    bool allowed;
  };
  const Case cases[] = {
      {camera, on_origin("/login"), true},
      {device_list, on_origin("/create-config"), true},
      {microphone, on_origin("/login"), false},
      {screen, on_origin("/login"), false},
      {other, on_origin("/"), false},
      {camera, "http://127.0.0.1:1337/", false},
      {device_list, "https://example.com/", false},
      {camera, on_origin(".example.com/"), false},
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
  EXPECT_TRUE(allow_permission(camera, on_origin("/login"), {.dev_server = true}));
}

TEST(PagePolicy, FramesStayOnTheApplicationPage) {
  const std::pair<std::string, bool> cases[] = {
      {on_origin("/"), true},
      {on_origin("/login"), true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"blob:" + on_origin("/5f0c"), true},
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
      {on_origin("/"), true},
      {"about:blank", true},
      {"http://localhost:5173/", false},
      {"http://127.0.0.1:1337/uploads/kit.png", false},
      {"https://example.com/", false},
      {"blob:https://example.com/5f0c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allow_navigation(c.uri, {.dev_server = true}), c.with_dev_server) << c.uri;
    if (c.uri.find("1420") != std::string::npos) EXPECT_FALSE(allow_navigation(c.uri)) << c.uri;
  }
}

}  // namespace
}  // namespace kiosk::webview
