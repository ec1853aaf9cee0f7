// HTTP/1.1 client over non-blocking sockets.
#include "net/http_client.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/socket.h>

#include <http_parser.h>
#include <openssl/err.h>

#include "foundation/sqlite_base.h"
#include "net/net_clock.h"
#include "net/socket.h"
#include "net/socket_pool.h"
#include "net/tls_session.h"

namespace Vantir {

namespace {

// Bytes moved per direction and pass. Sending and receiving are interleaved, so a large request
// body never keeps an early response from being read.
constexpr size_t kChunk = 16384;
constexpr int kWaitStepMs = 10;

const char* const kMethodNames[] = {"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS", "PATCH"};

bool HasLineBreak(const std::string& s) {
  return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

RawHttp* ClientOf(http_parser* p) { return static_cast<RawHttp*>(p->data); }

void StorePendingHeader(RawHttp* c) {
  if (c->responseHeaders && c->headerState != 0 && !c->headerName.empty())
    c->responseHeaders->emplace(c->headerName, c->headerValue);  // a repeated name keeps its first value
  c->headerName.clear();
  c->headerValue.clear();
  c->headerState = 0;
}

int OnHeaderField(http_parser* p, const char* at, size_t len) {
  RawHttp* c = ClientOf(p);
  if (!c->responseHeaders) return 0;
  if (c->headerState == 2) StorePendingHeader(c);
  c->headerName.append(at, len);
  c->headerState = 1;
  return 0;
}

int OnHeaderValue(http_parser* p, const char* at, size_t len) {
  RawHttp* c = ClientOf(p);
  if (!c->responseHeaders || c->headerState == 0) return 0;
  c->headerValue.append(at, len);
  c->headerState = 2;
  return 0;
}

int OnHeadersComplete(http_parser* p) {
  RawHttp* c = ClientOf(p);
  StorePendingHeader(c);
  if (p->status_code != 0) c->status = static_cast<int32_t>(p->status_code);
  if (p->flags & F_CONTENTLENGTH)
    c->contentLength = static_cast<int32_t>(static_cast<uint32_t>(p->content_length & 0xffffffffu));
  if (c->onHeaders) c->onHeaders(c);
  if (c->method == HttpHead) {
    c->complete = true;
    return 1;  // a HEAD response has no body, whatever it declares
  }
  return 0;
}

int OnBody(http_parser* p, const char* at, size_t len) {
  RawHttp* c = ClientOf(p);
  if (len == 0) return 0;
  c->bodyBytes_ += len;
  if (c->bodyBytes_ > c->maxBodySize) {
    c->parseError_ = true;
    return -1;
  }
  if (c->onBody) c->onBody(c, reinterpret_cast<unsigned char*>(const_cast<char*>(at)), static_cast<int>(len));
  return 0;
}

int OnMessageComplete(http_parser* p) {
  ClientOf(p)->complete = true;
  // Stop at the end of this response: bytes after it belong to nothing we asked for.
  http_parser_pause(p, 1);
  return 0;
}

const http_parser_settings& ParserSettings() {
  static const http_parser_settings settings = [] {
    http_parser_settings s{};
    s.on_header_field = OnHeaderField;
    s.on_header_value = OnHeaderValue;
    s.on_headers_complete = OnHeadersComplete;
    s.on_body = OnBody;
    s.on_message_complete = OnMessageComplete;
    return s;
  }();
  return settings;
}

// One exchange: the parser and what the loop learns about the connection.
struct Exchange {
  RawHttp* client = nullptr;
  http_parser parser{};
  bool trailing = false;  // bytes arrived after the end of the response

  void Feed(const char* data, size_t len) {
    if (len == 0) return;
    if (client->complete) {
      trailing = true;
      return;
    }
    const size_t used = http_parser_execute(&parser, &ParserSettings(), data, len);
    const auto err = HTTP_PARSER_ERRNO(&parser);
    if (parser.upgrade) {  // the server switched protocols: nothing HTTP follows
      client->parseError_ = true;
      return;
    }
    if (err == HPE_PAUSED) {
      if (used < len) trailing = true;
      return;
    }
    if (err != HPE_OK || parser.upgrade || used != len) client->parseError_ = true;
  }

  // End of input: completes a response that the server delimits by closing the connection.
  void FeedEnd() {
    if (client->complete || client->parseError_) return;
    http_parser_execute(&parser, &ParserSettings(), nullptr, 0);
    const auto err = HTTP_PARSER_ERRNO(&parser);
    if (err != HPE_OK && err != HPE_PAUSED) client->parseError_ = true;
  }
};

// Waits up to one step for the socket to become readable (or writable when asked).
void WaitSocket(int fd, bool wantWrite) {
  pollfd pfd{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
  ::poll(&pfd, 1, kWaitStepMs);
}

}  // namespace

const char* HttpMethodName(uint8_t method) {
  return method < sizeof kMethodNames / sizeof kMethodNames[0] ? kMethodNames[method] : "";
}

bool TlsVerifyPeerDefault() {
  bool found = false;
  const std::string value = GetConfigDb().GetConfigText(kTlsVerifyPeerKey, &found);
  return !(found && value == "0");
}

RawHttp::RawHttp() : verifyPeer(TlsVerifyPeerDefault()) {}
RawHttp::~RawHttp() = default;

bool RawHttp::IsCancelled() const {
  return cancelled.load() || (cancelSource && cancelSource->load());
}

bool RawHttp::BuildRequest(std::string* out) const {
  out->clear();
  const char* name = HttpMethodName(method);
  if (!*name || path.empty() || HasLineBreak(path) || path.find(' ') != std::string::npos) return false;
  for (const auto& [key, value] : headers)
    if (key.empty() || HasLineBreak(key) || key.find(':') != std::string::npos || HasLineBreak(value))
      return false;
  out->reserve(64 + path.size() + body.size() + headers.size() * 32);
  out->append(name).append(" ").append(path).append(" HTTP/1.1\r\n");
  for (const auto& [key, value] : headers) out->append(key).append(": ").append(value).append("\r\n");
  if (!headers.count("Connection")) out->append("Connection: keep-alive\r\n");
  if (!body.empty() && !headers.count("Content-Length")) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%zu", body.size());
    out->append("Content-Length: ").append(digits).append("\r\n");
  }
  out->append("\r\n");
  out->append(reinterpret_cast<const char*>(body.data()), body.size());
  return true;
}

void RawHttp::Execute() {
  status = -1;
  contentLength = -1;
  if (responseHeaders) responseHeaders->clear();
  cancelled = false;
  complete = false;
  headerState = 0;
  headerName.clear();
  headerValue.clear();
  parseError_ = false;
  bodyBytes_ = 0;

  struct TlsErrorCleanup {
    bool active;
    ~TlsErrorCleanup() {
      if (active) ERR_clear_error();  // pooled worker threads must not accumulate error state
    }
  } tlsCleanup{tls};

  auto fail = [this] {
    if (onFailure) onFailure(this);
  };

  std::string request;
  if (!BuildRequest(&request)) {
    fail();
    return;
  }

  Exchange ex;
  ex.client = this;
  http_parser_init(&ex.parser, HTTP_RESPONSE);
  ex.parser.data = this;

  const int64_t startMs = NetSteadyMilliseconds();
  const int64_t deadlineMs = deadline ? startMs + int64_t(deadline) * 1000 : INT64_MAX;
  SocketPool& pool = SocketPool::Instance();

  // Obtain a live connection.
  PooledConnection conn;
  conn.host = host;
  conn.port = port;
  std::shared_ptr<SSLSession> session;
  int fd = -1;
  bool ipv6 = false;
  const ConnectionSecurity wanted = ConnectionSecurity::Wanted(tls, verifyPeer, host);
  for (;;) {
    if (IsCancelled() || NetSteadyMilliseconds() > deadlineMs) {
      fail();
      return;
    }
    bool isNew = false;
    fd = pool.Acquire(&session, &ipv6, host, port, wanted, &isNew);
    if (fd < 0) {
      fail();
      return;
    }
    if (!isNew) {
      // A pooled connection is alive when a peek would block: data or end of stream means the
      // server closed or desynchronised it. The pool files connections by their security; one whose
      // session does not record exactly the security this request asks for is dropped all the same.
      char probe;
      const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      const bool alive = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      if (alive && ConnectionSecurity::Of(session.get()) == wanted) break;
      CloseSocketHandle(fd);
      session.reset();
      continue;
    }
    const int64_t connectStart = NetSteadyMilliseconds();
    for (;;) {
      pollfd pfd{fd, POLLOUT, 0};
      const int r = ::poll(&pfd, 1, kWaitStepMs);
      if (r < 0 && errno != EINTR) {
        CloseSocketHandle(fd);
        fail();
        return;
      }
      if (r > 0) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0 ||
            (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) {
          CloseSocketHandle(fd);
          fail();
          return;
        }
        break;
      }
      const int64_t now = NetSteadyMilliseconds();
      if (IsCancelled() || now > deadlineMs || (timeout && now - connectStart > int64_t(timeout) * 1000)) {
        CloseSocketHandle(fd);
        fail();
        return;
      }
    }
    break;
  }

  if (tls && !session) {
    session = std::make_shared<SSLSession>();
    if (!session->Setup(TlsClientContext::Instance().Get(), host, verifyPeer)) {
      session.reset();
      CloseSocketHandle(fd);
      fail();
      return;
    }
  }

  conn.socket = fd;
  conn.ipv6 = ipv6;
  conn.session = session;

  if (IsCancelled()) {
    fail();
    conn.ReturnToPool();  // nothing was sent: the connection is as good as before
    return;
  }

  auto failExchange = [&] {
    if (session) session->onPlaintext = nullptr;
    conn.Discard();
    fail();
  };

  if (session) {
    session->plainOut.assign(request.begin(), request.end());
    session->onPlaintext = [&ex](unsigned char* data, int length) {
      ex.Feed(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    };
  }

  std::vector<unsigned char> out;
  out.reserve(kChunk);
  size_t requestSent = 0;  // plain text only: bytes of the request moved to `out`
  std::unique_ptr<unsigned char[]> in(new unsigned char[kChunk]);
  int64_t last = NetSteadyMilliseconds();
  bool peerEnded = false;

  for (;;) {
    // Fill the outgoing queue.
    if (session) {
      if (!session->Pump()) {
        failExchange();
        return;
      }
      session->TakeOutgoing(out, kChunk);
    } else if (requestSent < request.size() && out.size() < kChunk) {
      const size_t n = std::min(kChunk - out.size(), request.size() - requestSent);
      out.insert(out.end(), request.begin() + requestSent, request.begin() + requestSent + n);
      requestSent += n;
    }

    bool sendBlocked = false;
    if (!out.empty()) {
      const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        out.erase(out.begin(), out.begin() + n);
        last = NetSteadyMilliseconds();
      } else if (n < 0 && SocketWouldBlock(errno)) {
        sendBlocked = true;
      } else {
        failExchange();
        return;
      }
    }

    bool progressed = false;
    if (!peerEnded) {
      const ssize_t n = ::recv(fd, in.get(), kChunk, MSG_DONTWAIT);
      if (n > 0) {
        if (session)
          session->cipherIn.insert(session->cipherIn.end(), in.get(), in.get() + n);
        else
          ex.Feed(reinterpret_cast<const char*>(in.get()), static_cast<size_t>(n));
        last = NetSteadyMilliseconds();
        progressed = true;
      } else if (n == 0) {
        peerEnded = true;
        // Whatever TLS records arrived before the close are decrypted first.
        if (session && !session->Pump()) {
          failExchange();
          return;
        }
        ex.FeedEnd();
      } else if (!SocketWouldBlock(errno)) {
        failExchange();
        return;
      }
    }
    if (session && session->peerClosed && !peerEnded) {
      peerEnded = true;  // close_notify ends the stream like a close
      ex.FeedEnd();
    }

    if (complete && !parseError_) {
      bool reusable = !peerEnded && !ex.trailing && http_should_keep_alive(&ex.parser);
      if (session) {
        session->onPlaintext = nullptr;
        reusable = reusable && !session->HasQueuedBytes() && !session->peerClosed;
      } else {
        reusable = reusable && requestSent == request.size() && out.empty();
      }
      reusable = reusable && out.empty();
      if (onComplete) onComplete(this);
      if (reusable)
        conn.ReturnToPool();
      else
        conn.Discard();
      return;
    }
    if (parseError_ || IsCancelled() || peerEnded) {
      failExchange();
      return;
    }
    const int64_t now = NetSteadyMilliseconds();
    if ((timeout && now - last > int64_t(timeout) * 1000) || now > deadlineMs) {
      failExchange();
      return;
    }
    if (!progressed) {
      if (session) {
        // Anything the last receive fed in may have produced handshake or data bytes to send.
        if (!session->Pump()) {
          failExchange();
          return;
        }
        session->TakeOutgoing(out, kChunk);
        if (session->peerClosed) continue;  // handled at the top of the next pass
      }
      const bool plainPending = !session && requestSent < request.size();
      if (sendBlocked || (out.empty() && !plainPending)) WaitSocket(fd, !out.empty());
    }
  }
}

}  // namespace Vantir
