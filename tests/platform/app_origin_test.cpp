#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/page_policy.hpp"

namespace kiosk::webview {
namespace {

// The origin differs per platform (a scheme of the shell's own on Linux, an https host on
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

}  // namespace
}  // namespace kiosk::webview
