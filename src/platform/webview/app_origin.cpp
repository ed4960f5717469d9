/*
 * Builds and checks the addresses of the kiosk's page by case-sensitive text comparison with the
 * fixed origins; nothing is decoded or normalised first.
 */
#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {
namespace {

bool is_on_origin(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  const std::string_view rest = uri.substr(origin.size());
  // The origin has to end where the match ends: port 14200 begins with the text of port 1420, but
  // the leftover 0 rejects it.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

bool is_app_origin_uri(std::string_view uri) {
  return is_on_origin(uri, app_origin);
}

bool is_page_origin_uri(std::string_view uri, PageOrigins origins) {
  return is_app_origin_uri(uri) || (origins.dev_server && is_on_origin(uri, dev_server_origin));
}

std::string app_uri(std::string_view page) {
  while (page.starts_with('/')) page.remove_prefix(1);
  if (page == "index.html") page = {};
  return std::string(app_origin) + "/" + std::string(page);
}

std::string app_path_of(std::string_view uri) {
  if (!is_app_origin_uri(uri)) return {};
  std::string_view path = uri.substr(app_origin.size());
  // Without a query or fragment the search gives npos, and substr keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? "/" : std::string(path);
}

std::string dev_server_uri() {
  return std::string(dev_server_origin) + "/";
}

}  // namespace kiosk::webview
