/*
 * Tries the routes one by one and stops at the first fit, so a fixed path must be added before a
 * pattern that also covers it.
 */
#include "http_router.hpp"

namespace content {

void HttpRouter::add(std::string method, const std::string& pattern, Handler handler) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

bool HttpRouter::dispatch(HttpRequest& req, HttpResponse& res) const {
  const std::string& method = req.method == "HEAD" ? std::string("GET") : req.method;
  for (const auto& route : routes_) {
    std::smatch found;
    if (route.method != method || !std::regex_match(req.path, found, route.pattern)) continue;
    // Copied as strings, so handlers may keep them.
    req.matches.assign(found.begin(), found.end());
    route.handler(req, res);
    return true;
  }
  return false;
}

}  // namespace content
