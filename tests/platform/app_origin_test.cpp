#include <gtest/gtest.h>

#include "platform/webview/app_origin.hpp"
#include "platform/webview/page_policy.hpp"

namespace kiosk::webview {
namespace {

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

}  // namespace
}  // namespace kiosk::webview
