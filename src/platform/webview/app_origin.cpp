#include "platform/webview/app_origin.hpp"

namespace kiosk::webview {

bool is_app_origin_uri(std::string_view uri) {
  if (!uri.starts_with(app_origin)) return false;
  const std::string_view rest = uri.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string app_uri(std::string_view page) {
  while (page.starts_with('/')) page.remove_prefix(1);
  if (page == "index.html") page = {};
  return std::string(app_origin) + "/" + std::string(page);
}

std::string app_path_of(std::string_view uri) {
  if (!is_app_origin_uri(uri)) return {};
  std::string_view path = uri.substr(app_origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  return path.empty() ? "/" : std::string(path);
}

}  // namespace kiosk::webview
