// HTTP/1.1 client over non-blocking sockets: Execute as a short sequence of named steps (connect,
// TLS set-up, transfer, completion), each returning why it failed; Fail reports it.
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

// Waits up to one step for the socket to become readable (or writable when asked).
void WaitSocket(int fd, bool wantWrite) {
  pollfd pfd{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
  ::poll(&pfd, 1, kWaitStepMs);
}

// Pooled worker threads must not accumulate OpenSSL's per-thread error state.
struct TlsErrorCleanup {
  bool active;
  ~TlsErrorCleanup() {
    if (active) ERR_clear_error();
  }
};

}  // namespace

// One request's state: the parser and what it learnt, the connection with its TLS session, the
// request text and the outgoing queue. The parser callbacks write the client's response fields.
class RawHttp::Exchange {
 public:
  Exchange(RawHttp* client, std::string request, int64_t deadlineMs)
      : client_(client), request_(std::move(request)), deadlineMs_(deadlineMs), in_(new unsigned char[kChunk]) {
    http_parser_init(&parser_, HTTP_RESPONSE);
    parser_.data = this;
    out_.reserve(kChunk);
  }

  PooledConnection conn;

  int64_t DeadlineMs() const { return deadlineMs_; }
  SSLSession* Session() const { return conn.session.get(); }
  bool PeerEnded() const { return peerEnded_; }
  int64_t LastProgressMs() const { return lastMs_; }
  bool ResponseFailed() const { return parseError_; }
  HttpFailure ResponseFailure() const { return bodyTooLarge_ ? HttpFailure::BodyTooLarge : HttpFailure::BadResponse; }

  // Hands the request to the session (TLS) and routes decrypted bytes to the parser.
  void Begin() {
    lastMs_ = NetSteadyMilliseconds();
    if (SSLSession* session = Session()) {
      session->plainOut.assign(request_.begin(), request_.end());
      session->onPlaintext = [this](unsigned char* data, int length) {
        Feed(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
      };
    }
  }

  // Tops up the outgoing queue: TLS records from the session, or the next bytes of the request.
  HttpFailure FillQueue() {
    if (SSLSession* session = Session()) {
      if (!session->Pump()) return TlsFailure();
      session->TakeOutgoing(out_, kChunk);
    } else if (requestSent_ < request_.size() && out_.size() < kChunk) {
      const size_t n = std::min(kChunk - out_.size(), request_.size() - requestSent_);
      out_.insert(out_.end(), request_.begin() + requestSent_, request_.begin() + requestSent_ + n);
      requestSent_ += n;
    }
    return HttpFailure::None;
  }

  // One send of the queue; `blocked` when the socket's buffer is full.
  HttpFailure SendQueued(bool* blocked) {
    *blocked = false;
    if (out_.empty()) return HttpFailure::None;
    const ssize_t n = ::send(conn.socket, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(out_.begin(), out_.begin() + n);
      lastMs_ = NetSteadyMilliseconds();
    } else if (n < 0 && SocketWouldBlock(errno)) {
      *blocked = true;
    } else {
      return HttpFailure::ConnectionLost;
    }
    return HttpFailure::None;
  }

  // One receive; `progressed` when bytes arrived. The end of the stream (a close or TLS close_notify)
  // completes a response the server delimits by closing.
  HttpFailure Receive(bool* progressed) {
    *progressed = false;
    SSLSession* session = Session();
    if (!peerEnded_) {
      const ssize_t n = ::recv(conn.socket, in_.get(), kChunk, MSG_DONTWAIT);
      if (n > 0) {
        if (session)
          session->cipherIn.insert(session->cipherIn.end(), in_.get(), in_.get() + n);
        else
          Feed(reinterpret_cast<const char*>(in_.get()), static_cast<size_t>(n));
        lastMs_ = NetSteadyMilliseconds();
        *progressed = true;
      } else if (n == 0) {
        peerEnded_ = true;
        // Whatever TLS records arrived before the close are decrypted first.
        if (session && !session->Pump()) return TlsFailure();
        FeedEnd();
      } else if (!SocketWouldBlock(errno)) {
        return HttpFailure::ConnectionLost;
      }
    }
    if (session && session->peerClosed && !peerEnded_) {
      peerEnded_ = true;
      FeedEnd();
    }
    return HttpFailure::None;
  }

  // Nothing arrived in this pass: lets TLS act on what it was fed, then waits one step for the socket
  // unless there is something to send right away.
  HttpFailure Idle(bool sendBlocked) {
    if (SSLSession* session = Session()) {
      if (!session->Pump()) return TlsFailure();
      session->TakeOutgoing(out_, kChunk);
      if (session->peerClosed) return HttpFailure::None;  // handled at the next receive
    }
    const bool plainPending = !Session() && requestSent_ < request_.size();
    if (sendBlocked || (out_.empty() && !plainPending)) WaitSocket(conn.socket, !out_.empty());
    return HttpFailure::None;
  }

  // After a complete response: whether the connection can carry the next request. Detaches the
  // session from this exchange.
  bool Reusable() {
    bool reusable = !peerEnded_ && !trailing_ && http_should_keep_alive(&parser_) && out_.empty();
    if (SSLSession* session = Session()) {
      session->onPlaintext = nullptr;
      return reusable && !session->HasQueuedBytes() && !session->peerClosed;
    }
    return reusable && requestSent_ == request_.size();
  }

  // Closes the connection for good.
  void Abandon() {
    if (SSLSession* session = Session()) session->onPlaintext = nullptr;
    conn.Discard();
  }

  HttpFailure TlsFailure() const {
    const SSLSession* session = Session();
    return session && session->CertificateRejected() ? HttpFailure::CertificateRejected : HttpFailure::TlsFailed;
  }

 private:
  static Exchange* Of(http_parser* p) { return static_cast<Exchange*>(p->data); }

  void Feed(const char* data, size_t len) {
    if (len == 0) return;
    if (client_->complete_) {
      trailing_ = true;  // bytes after the end of the response belong to nothing we asked for
      return;
    }
    const size_t used = http_parser_execute(&parser_, &Settings(), data, len);
    const auto err = HTTP_PARSER_ERRNO(&parser_);
    if (parser_.upgrade) {  // the server switched protocols: nothing HTTP follows
      parseError_ = true;
      return;
    }
    if (err == HPE_PAUSED) {
      if (used < len) trailing_ = true;
      return;
    }
    if (err != HPE_OK || used != len) parseError_ = true;
  }

  // End of input: completes a response that the server delimits by closing the connection. One cut
  // short stays incomplete, and the exchange fails as a lost connection.
  void FeedEnd() {
    if (client_->complete_ || parseError_) return;
    http_parser_execute(&parser_, &Settings(), nullptr, 0);
  }

  void StorePendingHeader() {
    if (client_->responseHeaders && headerState_ != kNoHeader && !headerName_.empty())
      client_->responseHeaders->emplace(headerName_, headerValue_);  // a repeated name keeps its first value
    headerName_.clear();
    headerValue_.clear();
    headerState_ = kNoHeader;
  }

  static int OnHeaderField(http_parser* p, const char* at, size_t len) {
    Exchange* ex = Of(p);
    if (!ex->client_->responseHeaders) return 0;
    if (ex->headerState_ == kInValue) ex->StorePendingHeader();
    ex->headerName_.append(at, len);
    ex->headerState_ = kInName;
    return 0;
  }

  static int OnHeaderValue(http_parser* p, const char* at, size_t len) {
    Exchange* ex = Of(p);
    if (!ex->client_->responseHeaders || ex->headerState_ == kNoHeader) return 0;
    ex->headerValue_.append(at, len);
    ex->headerState_ = kInValue;
    return 0;
  }

  static int OnHeadersComplete(http_parser* p) {
    Exchange* ex = Of(p);
    RawHttp* c = ex->client_;
    ex->StorePendingHeader();
    if (p->status_code != 0) c->status_ = static_cast<int32_t>(p->status_code);
    if (p->flags & F_CONTENTLENGTH)
      c->contentLength_ = static_cast<int32_t>(static_cast<uint32_t>(p->content_length & 0xffffffffu));
    if (c->onHeaders) c->onHeaders(c);
    if (c->method == HttpHead) {
      c->complete_ = true;
      return 1;  // a HEAD response has no body, whatever it declares
    }
    return 0;
  }

  static int OnBody(http_parser* p, const char* at, size_t len) {
    Exchange* ex = Of(p);
    RawHttp* c = ex->client_;
    if (len == 0) return 0;
    ex->bodyBytes_ += len;
    if (ex->bodyBytes_ > c->maxBodySize) {
      ex->parseError_ = true;
      ex->bodyTooLarge_ = true;
      return -1;
    }
    if (c->onBody) c->onBody(c, reinterpret_cast<unsigned char*>(const_cast<char*>(at)), static_cast<int>(len));
    return 0;
  }

  static int OnMessageComplete(http_parser* p) {
    Of(p)->client_->complete_ = true;
    // Stop at the end of this response: bytes after it belong to nothing we asked for.
    http_parser_pause(p, 1);
    return 0;
  }

  static const http_parser_settings& Settings() {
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

  enum HeaderState { kNoHeader, kInName, kInValue };

  RawHttp* client_;
  http_parser parser_{};
  std::string request_;
  int64_t deadlineMs_;
  std::vector<unsigned char> out_;
  size_t requestSent_ = 0;  // plain text only: bytes of the request moved to `out_`
  std::unique_ptr<unsigned char[]> in_;
  int64_t lastMs_ = 0;      // the last send or receive that moved bytes
  bool peerEnded_ = false;
  bool trailing_ = false;   // bytes arrived after the end of the response
  bool parseError_ = false;
  bool bodyTooLarge_ = false;
  uint64_t bodyBytes_ = 0;
  HeaderState headerState_ = kNoHeader;
  std::string headerName_;
  std::string headerValue_;
};

const char* HttpMethodName(uint8_t method) {
  return method < sizeof kMethodNames / sizeof kMethodNames[0] ? kMethodNames[method] : "";
}

const char* HttpFailureText(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::None: return "";
    case HttpFailure::BadRequest: return "the request could not be built";
    case HttpFailure::Cancelled: return "cancelled";
    case HttpFailure::TimedOut: return "timed out";
    case HttpFailure::NoConnection: return "could not connect";
    case HttpFailure::TlsFailed: return "secure connection failed";
    case HttpFailure::CertificateRejected: return "the server's certificate was not accepted";
    case HttpFailure::ConnectionLost: return "connection lost";
    case HttpFailure::BadResponse: return "invalid response";
    case HttpFailure::BodyTooLarge: return "response too large";
  }
  return "";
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
  ResetResponse();
  const TlsErrorCleanup tlsCleanup{tls};
  std::string request;
  if (!BuildRequest(&request)) return Fail(HttpFailure::BadRequest);

  const int64_t deadlineMs = deadline ? NetSteadyMilliseconds() + int64_t(deadline) * 1000 : INT64_MAX;
  Exchange ex(this, std::move(request), deadlineMs);
  if (const HttpFailure failure = Connect(ex); failure != HttpFailure::None) {
    ex.Abandon();
    return Fail(failure);
  }
  if (IsCancelled()) {
    Fail(HttpFailure::Cancelled);
    ex.conn.ReturnToPool();  // nothing was sent: the connection is as good as before
    return;
  }
  if (const HttpFailure failure = Transfer(ex); failure != HttpFailure::None) {
    ex.Abandon();
    return Fail(failure);
  }
  Complete(ex);
}

void RawHttp::ResetResponse() {
  status_ = -1;
  contentLength_ = -1;
  failure_ = HttpFailure::None;
  if (responseHeaders) responseHeaders->clear();
  cancelled = false;
  complete_ = false;
}

HttpFailure RawHttp::Connect(Exchange& ex) {
  const ConnectionSecurity wanted = ConnectionSecurity::Wanted(tls, verifyPeer, host);
  for (;;) {
    if (IsCancelled()) return HttpFailure::Cancelled;
    if (NetSteadyMilliseconds() > ex.DeadlineMs()) return HttpFailure::TimedOut;
    std::shared_ptr<SSLSession> session;
    bool ipv6 = false;
    bool isNew = false;
    const int fd = SocketPool::Instance().Acquire(&session, &ipv6, host, port, wanted, &isNew);
    if (fd < 0) return HttpFailure::NoConnection;
    if (isNew) {
      if (const HttpFailure failure = WaitConnected(fd, ex.DeadlineMs()); failure != HttpFailure::None) {
        CloseSocketHandle(fd);
        return failure;
      }
    } else {
      // A pooled connection is alive when a peek would block: data or end of stream means the
      // server closed or desynchronised it. The pool files connections by their security; one whose
      // session does not record exactly the security this request asks for is dropped all the same.
      char probe;
      const ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      const bool alive = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      if (!alive || !(ConnectionSecurity::Of(session.get()) == wanted)) {
        CloseSocketHandle(fd);
        continue;
      }
    }
    ex.conn.host = host;
    ex.conn.port = port;
    ex.conn.socket = fd;
    ex.conn.ipv6 = ipv6;
    ex.conn.session = std::move(session);
    break;
  }
  if (tls && !ex.conn.session) return StartTls(ex);
  return HttpFailure::None;
}

HttpFailure RawHttp::WaitConnected(int fd, int64_t deadlineMs) {
  const int64_t start = NetSteadyMilliseconds();
  for (;;) {
    pollfd pfd{fd, POLLOUT, 0};
    const int r = ::poll(&pfd, 1, kWaitStepMs);
    if (r < 0 && errno != EINTR) return HttpFailure::NoConnection;
    if (r > 0) {
      int err = 0;
      socklen_t len = sizeof err;
      const bool failed = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0 ||
                          (pfd.revents & (POLLERR | POLLHUP | POLLNVAL));
      return failed ? HttpFailure::NoConnection : HttpFailure::None;
    }
    if (IsCancelled()) return HttpFailure::Cancelled;
    const int64_t now = NetSteadyMilliseconds();
    if (now > deadlineMs || (timeout && now - start > int64_t(timeout) * 1000)) return HttpFailure::TimedOut;
  }
}

HttpFailure RawHttp::StartTls(Exchange& ex) {
  auto session = std::make_shared<SSLSession>();
  if (!session->Setup(TlsClientContext::Instance().Get(), host, verifyPeer)) return HttpFailure::TlsFailed;
  ex.conn.session = std::move(session);
  return HttpFailure::None;
}

HttpFailure RawHttp::Transfer(Exchange& ex) {
  ex.Begin();
  for (;;) {
    if (const HttpFailure f = ex.FillQueue(); f != HttpFailure::None) return f;
    bool sendBlocked = false;
    if (const HttpFailure f = ex.SendQueued(&sendBlocked); f != HttpFailure::None) return f;
    bool progressed = false;
    if (const HttpFailure f = ex.Receive(&progressed); f != HttpFailure::None) return f;
    if (complete_ && !ex.ResponseFailed()) return HttpFailure::None;
    if (const HttpFailure f = CheckProgress(ex); f != HttpFailure::None) return f;
    if (progressed) continue;
    if (const HttpFailure f = ex.Idle(sendBlocked); f != HttpFailure::None) return f;
  }
}

HttpFailure RawHttp::CheckProgress(const Exchange& ex) const {
  if (ex.ResponseFailed()) return ex.ResponseFailure();
  if (IsCancelled()) return HttpFailure::Cancelled;
  if (ex.PeerEnded()) return HttpFailure::ConnectionLost;  // closed before the response was complete
  const int64_t now = NetSteadyMilliseconds();
  if ((timeout && now - ex.LastProgressMs() > int64_t(timeout) * 1000) || now > ex.DeadlineMs())
    return HttpFailure::TimedOut;
  return HttpFailure::None;
}

void RawHttp::Complete(Exchange& ex) {
  const bool reusable = ex.Reusable();
  if (onComplete) onComplete(this);
  if (reusable)
    ex.conn.ReturnToPool();
  else
    ex.conn.Discard();
}

void RawHttp::Fail(HttpFailure reason) {
  failure_ = reason;
  if (onFailure) onFailure(this);
}

}  // namespace Vantir
