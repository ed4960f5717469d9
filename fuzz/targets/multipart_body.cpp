// Upload bodies as the content service reads them: the HTTP library's
// multipart reader (through the service's request reader), then the service's
// reading of the data and file parts. The input's first line is the boundary,
// the rest the body.
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "request_reader.hpp"
#include "write_body.hpp"

namespace {

// The library calls this several times per request: once with the headers, once for each piece of
// the body, and a last time with an upload size of 0, when the answer is due. The reader in the
// context carries the state between calls.
MHD_Result on_request(void*, MHD_Connection* connection, const char*, const char* method, const char*,
                      const char* upload, std::size_t* upload_size, void** context) {
  auto* reader = static_cast<content::RequestReader*>(*context);
  if (!reader->started()) {
    reader->start(connection, method);
    return MHD_YES;
  }
  // Setting the size to 0 afterwards reports the piece as fully consumed; bytes left over would be
  // offered again.
  if (*upload_size > 0) {
    reader->take(upload, *upload_size);
    *upload_size = 0;
    return MHD_YES;
  }
  int status = reader->finish();
  // A non-zero status from finish is answered as it stands; only 0 lets the body's parts be read.
  if (status == 0) {
    auto body = content::read_write_body(reader->request());
    status = body ? 200 : body.error().status;
  }
  MHD_Response* answer = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), answer);
  // Drops this function's own reference; the queued response keeps one until it is sent.
  MHD_destroy_response(answer);
  return queued;
}

// Runs before on_request, and what it returns becomes the request's initial context.
void* on_uri(void*, const char* uri, MHD_Connection*) {
  return new content::RequestReader(uri ? uri : "");  // NOLINT(cppcoreguidelines-owning-memory): freed on completion
}

// Runs when a request ends, whether answered or broken off, so the reader is freed on both paths.
void on_completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
  delete static_cast<content::RequestReader*>(*context);  // NOLINT(cppcoreguidelines-owning-memory): made in on_uri
}

// With no listening socket, connections arrive only through MHD_add_connection; the inter-thread
// channel wakes the polling thread for them.
MHD_Daemon* start_server() {
  return MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC, 0, nullptr, nullptr,
                          on_request, nullptr, MHD_OPTION_URI_LOG_CALLBACK, on_uri, nullptr,
                          MHD_OPTION_NOTIFY_COMPLETED, on_completed, nullptr, MHD_OPTION_END);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Started on the first input and kept for later ones, which saves a thread start per run.
  static MHD_Daemon* server = start_server();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string_view boundary = input.substr(0, line_end);
  // A carriage return would break the header line the boundary is placed in. The input "ab\n--ab"
  // passes, with boundary "ab" and body "--ab".
  if (boundary.find_first_of("\r\n") != std::string_view::npos) return 0;
  const std::string_view body = input.substr(line_end + 1);

  std::string request = "POST /api/kits HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  request += "Content-Type: multipart/form-data; boundary=" + std::string(boundary) + "\r\n";
  // The length is that of the actual body, so the request's framing holds however odd the body is.
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  request += body;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  // A Unix socket pair has no internet address, so the library is given a loopback one as the
  // peer.
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The library takes over ends[0] and closes it even on failure, which leaves only ends[1] to
  // close here.
  if (MHD_add_connection(server, ends[0], reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != MHD_YES) {
    ::close(ends[1]);
    return 0;
  }
  for (std::size_t sent = 0; sent < request.size();) {
    // A send may take only part of the data, and the server may close early; MSG_NOSIGNAL turns
    // that into an error return instead of a SIGPIPE.
    const auto n = ::send(ends[1], request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(ends[1], SHUT_WR);
  char answer[4096];
  // Reads until the server closes, as "Connection: close" asks, so the answer is complete before
  // the next input starts.
  while (::recv(ends[1], answer, sizeof answer, 0) > 0) {
  }
  ::close(ends[1]);
  return 0;
}
