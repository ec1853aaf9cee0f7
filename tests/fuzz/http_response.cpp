// Feeds the HTTP client (RawHttp) a server's response: a loopback server started by the harness
// answers each request with the input bytes and closes, and the client reads them as it reads any
// reply (status line, headers, chunked or sized body, limits), collecting the headers and the body.
// A complete reply then goes the way of a web map tile: its cache headers are read, it is kept in
// the tiles' stored form and read back, and its body is decoded as an image.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>
#include "net/http_client.h"
#include "net/socket_pool.h"
#include "render/canvas/image_decode.h"
#include "services/tile_value.h"
#include "services/web_map_task.h"
#include "allocation_bound.h"

namespace {

// The reader's bound (allocation_bound.h). A complete reply's body is decoded as a web tile image: up to
// 33,024 bytes per byte of the image data (a one-bit PNG of a flat colour; see image_decode.cpp). The
// reading of the reply itself keeps the body once and the headers' text.
constexpr FuzzBound::Ratios kBound{.single = 33024, .held = 33100};

struct Server {
  int listener = -1;
  uint16_t port = 0;
  std::mutex mutex;
  std::vector<uint8_t> reply;
};

Server& TheServer() {
  static Server* server = [] {
    auto* s = new Server();
    s->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s->listener < 0 || ::bind(s->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s->listener, 16) != 0 ||
        ::getsockname(s->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      __builtin_trap();
    s->port = ntohs(address.sin_port);
    std::thread([s] {
      for (;;) {
        const int peer = ::accept(s->listener, nullptr, nullptr);
        if (peer < 0) continue;
        // The request ends with its blank line (the harness sends no body).
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
          if (n <= 0) break;
          request.append(buffer, size_t(n));
        }
        std::vector<uint8_t> reply;
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          reply = s->reply;
        }
        size_t sent = 0;
        while (sent < reply.size()) {
          const ssize_t n = ::send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += size_t(n);
        }
        ::close(peer);
      }
    }).detach();
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Server& server = TheServer();
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    server.reply.assign(data, data + size);
  }
  // The connection pool and the TLS library it sets up on first use are the process's, not the
  // reply's.
  Vantir::SocketPool::Instance();
  const FuzzBound::Scope bound(size, kBound);
  Vantir::RawHttp client;
  client.host = "127.0.0.1";
  client.port = server.port;
  client.path = "/fuzz";
  client.headers["Host"] = "127.0.0.1";
  client.headers["Connection"] = "close";
  client.timeout = 5;
  client.deadline = 10;
  client.maxBodySize = 1 << 20;
  std::unordered_map<std::string, std::string> headers;
  client.responseHeaders = &headers;
  std::vector<uint8_t> body;
  client.onBody = [&body](Vantir::HttpCli*, unsigned char* bytes, int length) {
    if (length < 0) __builtin_trap();
    body.insert(body.end(), bytes, bytes + length);
  };
  client.Execute();
  if (body.size() > size) __builtin_trap();
  if (!client.IsComplete()) return 0;
  Vantir::TileCacheEntry tile;
  Vantir::ParseTileCacheHeaders(tile, headers, 1700000000);
  tile.image = std::move(body);
  Vantir::TileCacheEntry stored;
  if (!Vantir::DecodeTileValue(Vantir::EncodeTileValue(tile), stored) || stored.image != tile.image) __builtin_trap();
  Vantir::DecodedPixels pixels;
  Vantir::DecodeImageBytes(stored.image.data(), stored.image.size(), &pixels, 1 << 20);
  return 0;
}
