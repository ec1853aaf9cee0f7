// HTTP/1.1 fixture server (plain or TLS) for tests and benchmarks.
#include "tests/support/http_fixture_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <system_error>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include "tests/support/loopback_listener.h"

namespace Vantir::Test {

namespace {
// Accepts connections on one thread and gives each a worker that reads requests, passes them to
// the handler and carries out the reply it returns, be it a response, raw bytes, a stall or a
// reset. mutex_ guards the workers, the open descriptors and the kept requests. A worker cannot
// join itself, so it leaves its index in ended_ for the accept loop to join later. Stop ends the
// accept loop first, then wakes the workers and joins them.
constexpr size_t kMaxRequestBytes = 1 << 20;

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char may hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

// Takes over the caller's reference to tlsContext, which the destructor frees; null means plain
// HTTP.
HttpFixtureServer::HttpFixtureServer(Handler handler, SSL_CTX* tlsContext, const std::string& bindAddress)
    : handler_(std::move(handler)), ctx_(tlsContext), bindAddress_(bindAddress) {}

HttpFixtureServer::~HttpFixtureServer() {
  // Must come before the context is freed, as workers still create sessions from it.
  Stop();
  if (ctx_) SSL_CTX_free(ctx_);
}

bool HttpFixtureServer::Start(uint16_t wanted) {
  // OpenSSL writes to the socket with write(): a client that has gone must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  listenFd_ = ListenOnLoopback(bindAddress_, 64, &port_, wanted);
  if (listenFd_ < 0) return false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void HttpFixtureServer::Stop() {
  if (stopping_.exchange(true)) return;
  // Joined first, so that no worker can be added after the map is emptied below.
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  std::map<int, std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Wakes workers blocked in a read or write. Closing is left to Serve, which removes the
    // descriptor from this list under the same lock.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    // Moved out so that the joins run without mutex_, which the workers need in order to finish.
    workers.swap(workers_);
    ended_.clear();
  }
  // stopping_ was set before the lock above was taken, so a stalled worker either sees it in its
  // test or is already waiting and gets this call.
  stopped_.notify_all();
  for (auto& [index, t] : workers) t.join();
}

void HttpFixtureServer::JoinEnded() {
  std::vector<std::thread> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int index : ended_) {
      const auto at = workers_.find(index);
      if (at == workers_.end()) continue;
      done.push_back(std::move(at->second));
      workers_.erase(at);
    }
    ended_.clear();
  }
  for (std::thread& t : done) t.join();  // each has returned or is returning from Serve
}

std::vector<FixtureRequest> HttpFixtureServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t HttpFixtureServer::keptRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

std::string HttpFixtureServer::lastServerName() {
  std::lock_guard<std::mutex> lock(mutex_);
  return serverName_;
}

void HttpFixtureServer::AcceptLoop() {
  while (!stopping_) {
    // Runs on each round, about every 20 ms when idle, so finished threads do not pile up during a
    // long run.
    JoinEnded();
    pollfd pfd{listenFd_, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int index = ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      break;
    }
    // Listed before the thread exists. The lock is held throughout, so the entry is still the last
    // one if the thread cannot be created.
    openFds_.push_back(fd);
    try {
      // Serve's last step waits for this lock, so the thread is in the map before it can end.
      std::thread worker([this, fd, index] { Serve(fd, index); });
      workers_.emplace(index, std::move(worker));
    } catch (const std::system_error&) {
      // No thread to be had now (the process is at a limit): this connection is closed, the server
      // goes on with the next.
      openFds_.pop_back();
      ::close(fd);
      ++closed_;
    }
  }
}

void HttpFixtureServer::Serve(int fd, int index) {
  SSL* ssl = nullptr;
  bool resetOnClose = false;
  // Each way out of Serve calls this once, without holding mutex_. Removing and closing the
  // descriptor under one lock keeps Stop from shutting down a number that has been reused.
  auto finish = [&] {
    if (ssl) SSL_free(ssl);
    std::lock_guard<std::mutex> lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    if (resetOnClose) {
      // Lingering for zero seconds makes close send a reset instead of an orderly end.
      linger l{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(fd);
    ++closed_;
    ended_.push_back(index);
  };
  if (ctx_) {
    ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      ++handshakeFailures_;
      finish();
      return;
    }
    // The name belongs to the session, so it is copied; a client that sent none leaves an empty
    // string.
    const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    std::lock_guard<std::mutex> lock(mutex_);
    serverName_ = sni ? sni : "";
  }
  auto readSome = [&](char* buf, int n) -> int {
    return ssl ? SSL_read(ssl, buf, n) : static_cast<int>(::recv(fd, buf, n, 0));
  };
  auto writeAll = [&](const char* p, size_t n) -> bool {
    while (n > 0) {
      const int w = ssl ? SSL_write(ssl, p, static_cast<int>(n))
                        : static_cast<int>(::send(fd, p, n, MSG_NOSIGNAL));
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  };

  // Outlives a single request: bytes read past its end are kept for the next one on the
  // connection.
  std::string buffer;
  char chunk[16384];
  for (;;) {
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxRequestBytes) return finish();
      const int n = readSome(chunk, sizeof chunk);
      if (n <= 0) return finish();
      buffer.append(chunk, static_cast<size_t>(n));
    }
    FixtureRequest req;
    req.connection = index;
    const std::string head = buffer.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    // The target is what lies between the first and last space: "GET /a HTTP/1.1" has them at 3
    // and 6, giving "GET" and "/a". A line with fewer than two spaces leaves both fields unset,
    // and the handler still gets the request.
    const size_t sp2 = requestLine.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1) {
      req.method = requestLine.substr(0, sp1);
      req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    size_t contentLength = 0;
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      // The last header has no line end, as the head was cut before the blank line.
      if (end == std::string::npos) end = head.size();
      const std::string line = head.substr(pos, end - pos);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        req.headers.emplace_back(line.substr(0, colon), value);
        // Names are compared in lower case but stored as sent. The length is capped at
        // kMaxRequestBytes, and without this header the body is empty.
        if (Lower(line.substr(0, colon)) == "content-length")
          contentLength = std::min<size_t>(std::strtoull(value.c_str(), nullptr, 10), kMaxRequestBytes);
      }
      pos = end + 2;
    }
    // The 4 is the blank line's "\r\n\r\n": a head of 50 bytes and a body of 10 need 64.
    while (buffer.size() < headEnd + 4 + contentLength) {
      const int n = readSome(chunk, sizeof chunk);
      if (n <= 0) return finish();
      buffer.append(chunk, static_cast<size_t>(n));
    }
    req.body = buffer.substr(headEnd + 4, contentLength);
    req.raw = buffer.substr(0, headEnd + 4 + contentLength);
    buffer.erase(0, headEnd + 4 + contentLength);
    // Recorded before the handler runs, so a test that has its reply also finds the request.
    if (keepRequests_) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(req);
    }

    // Called without the lock and on the worker's thread, so handlers of different connections may
    // run at the same time.
    const FixtureReply reply = handler_(req);
    switch (reply.action) {
      case FixtureReply::Action::Stall: {
        std::unique_lock<std::mutex> lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
        // finish locks mutex_ itself and would deadlock if it were still held.
        lock.unlock();
        return finish();
      }
      case FixtureReply::Action::Reset:
        resetOnClose = true;
        return finish();
      case FixtureReply::Action::Raw:
        if (!writeAll(reply.raw.data(), reply.raw.size())) return finish();
        if (reply.rawKeepsOpen) continue;
        // The close notify tells a TLS client that the data ended on purpose; without it the end
        // looks like a truncation.
        if (ssl && reply.tlsCloseNotify) SSL_shutdown(ssl);
        return finish();
      case FixtureReply::Action::Respond:
        break;
    }

    std::string out = "HTTP/1.1 ";
    out.append(std::to_string(reply.status)).append(" ").append(reply.reason).append("\r\n");
    for (const auto& [k, v] : reply.headers) out.append(k).append(": ").append(v).append("\r\n");
    const bool closeDelimited = reply.framing == FixtureReply::Framing::CloseDelimited;
    if (reply.framing == FixtureReply::Framing::ContentLength)
      out.append("Content-Length: ").append(std::to_string(reply.body.size())).append("\r\n");
    else if (reply.framing == FixtureReply::Framing::Chunked)
      out += "Transfer-Encoding: chunked\r\n";
    else
      out += "Connection: close\r\n";
    out += "\r\n";
    if (reply.framing == FixtureReply::Framing::Chunked) {
      // At least 1, or a chunk size of 0 would never advance. A body of 10 with size 4 gives
      // chunks of 4, 4 and 2; sizes are written in hex, so 26 becomes "1a".
      const size_t step = std::max<size_t>(1, reply.chunkSize);
      for (size_t at = 0; at < reply.body.size(); at += step) {
        const size_t n = std::min(step, reply.body.size() - at);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        out += size;
        out.append(reply.body, at, n);
        out += "\r\n";
      }
      out += "0\r\n\r\n";
    } else {
      out += reply.body;
    }
    bool ok = true;
    if (reply.trickleMs > 0) {
      // Head and body go out byte by byte, and stopping_ is tested before each, so a slow reply
      // does not hold up Stop.
      for (size_t i = 0; i < out.size() && ok && !stopping_; ++i) {
        ok = writeAll(&out[i], 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleMs));
      }
    } else {
      ok = writeAll(out.data(), out.size());
    }
    if (!ok || stopping_) return finish();
    // A close-delimited body has no stated length, so only the close marks its end. Otherwise the
    // loop goes on to the next request.
    if (closeDelimited || reply.closeAfter) {
      if (ssl && reply.tlsCloseNotify) SSL_shutdown(ssl);
      return finish();
    }
  }
}

}  // namespace Vantir::Test
