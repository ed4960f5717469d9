/*
 * Answers two yes/no questions for the web view, which permissions a page gets and where its
 * frames may go, both by testing the URI's origin.
 */
#include "platform/webview/page_policy.hpp"

namespace kiosk::webview {

bool allow_permission(PermissionKind kind, std::string_view page_uri, PageOrigins origins) {
  if (!is_page_origin_uri(page_uri, origins)) return false;
  return kind == PermissionKind::camera || kind == PermissionKind::device_list;
}

bool allow_navigation(std::string_view target_uri, PageOrigins origins) {
  if (is_page_origin_uri(target_uri, origins)) return true;
  if (target_uri == "about:blank" || target_uri == "about:srcdoc") return true;
  // A blob URI carries its creator's origin after the five characters "blob:", so the rest is
  // tested.
  return target_uri.starts_with("blob:") && is_page_origin_uri(target_uri.substr(5), origins);
}

}  // namespace kiosk::webview
