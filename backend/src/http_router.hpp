#pragma once
// Matches a request's method and path to the handler of a route, in the order
// the routes were added; a HEAD request takes the GET routes.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "http_message.hpp"

namespace content {

class HttpRouter {
 public:
  using Handler = std::function<void(HttpRequest&, HttpResponse&)>;

  // `pattern` matches the whole path; its groups land in the request's matches.
  void add(std::string method, const std::string& pattern, Handler handler);
  // Runs the first route that matches; false when none does.
  bool dispatch(HttpRequest& req, HttpResponse& res) const;

 private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace content
