#include "platform/webview/page_policy.hpp"

#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {

bool allow_permission(PermissionKind kind, std::string_view page_uri) {
  if (!is_app_origin_uri(page_uri)) return false;
  return kind == PermissionKind::camera || kind == PermissionKind::device_list;
}

bool allow_navigation(std::string_view target_uri) {
  if (is_app_origin_uri(target_uri)) return true;
  if (target_uri == "about:blank" || target_uri == "about:srcdoc") return true;
  return target_uri.starts_with("blob:") && is_app_origin_uri(target_uri.substr(5));
}

}  // namespace kiosk::webview
