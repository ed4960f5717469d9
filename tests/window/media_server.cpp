/*
 * Serves fixed replies over plain HTTP to a page under test. The constructor binds and listens on
 * loopback, stores the port, then hands the socket to a detached thread, which accepts one client
 * at a time and passes it to answer. That function reads the request head, picks a reply by path
 * and closes the connection.
 */
#include "media_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace {

std::string reply(const std::string& status, const std::string& type, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n" + body;
}

void answer(int client, const std::string& png) {
  std::string request;
  char buffer[2048];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // For "GET /photo.png HTTP/1.1" start is 4 and the path is the 10 characters up to the next
  // space. Without a space, npos + 1 wraps to 0, so substr stays in range.
  const auto start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  std::string out;
  if (path == "/photo.png")
    out = reply("200 OK", "image/png", png);
  else if (path == "/record.json")
    out = reply("200 OK", "application/json", R"({"data":{"id":7}})");
  else
    out = reply("404 Not Found", "text/plain", "not found");
  for (std::size_t sent = 0; sent < out.size();) {
    const ssize_t n = ::write(client, out.data() + sent, out.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(client);
}

}  // namespace

MediaServer::MediaServer(std::string png) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free one; getsockname below reads it back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Captured by value, as the thread outlives this constructor.
  std::thread([listener, png = std::move(png)] {
    while (true) {
      const int client = ::accept(listener, nullptr, nullptr);
      if (client < 0) return;
      answer(client, png);
    }
  }).detach();
}
