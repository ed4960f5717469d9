#pragma once
#include <string>

// A stand-in for the backend's media host on 127.0.0.1 and a free port:
// "/photo.png" answers a PNG, "/record.json" a JSON record with an
// Access-Control-Allow-Origin header, anything else 404. Runs on its own
// thread for the life of the process.
class MediaServer {
 public:
  explicit MediaServer(std::string png);
  int port() const { return port_; }

 private:
  int port_ = 0;
};
