// HTTP/1.1 client over the program's own non-blocking sockets, with optional TLS, keep-alive
// connection reuse through the socket pool and host resolution through the resolve cache.
// One object performs one request at a time: Execute runs the whole exchange on the calling thread
// and reports only through the callbacks, which run on that thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantir {

enum HttpMethod : uint8_t {
  HttpGet = 0,
  HttpPost = 1,
  HttpHead = 2,
  HttpPut = 3,
  HttpDelete = 4,
  HttpOptions = 5,
  HttpPatch = 6,
};

// The status of a request that the server answered in full (200 OK).
inline constexpr int32_t kHttpOk = 200;

// Why a request failed; None until one has.
enum class HttpFailure : uint8_t {
  None = 0,
  BadRequest,           // the request text could not be built (line break in a header, unknown method)
  Cancelled,            // `cancelled` or the caller's cancel source was set
  TimedOut,             // no progress within `timeout`, or the exchange ran past its deadline
  NoConnection,         // the name did not resolve, or the socket could not be created or connected
  TlsFailed,            // TLS could not be set up, or the handshake or a record failed
  CertificateRejected,  // the peer's certificate or its name did not pass verification
  ConnectionLost,       // a send or receive failed, or the server closed before the response ended
  BadResponse,          // the response could not be parsed, or the server switched protocols
  BodyTooLarge,         // the body grew beyond `maxBodySize`
};

// A short English description of the reason ("" for None), for logs and messages.
const char* HttpFailureText(HttpFailure failure);

// Request and response fields shared by HTTP client implementations. The caller owns the object and
// configures it before Execute; only `cancelled` may be touched by other threads meanwhile. The
// response fields are written by Execute only and may be read in the callbacks and afterwards.
class HttpCli {
 public:
  using Callback = std::function<void(HttpCli*)>;
  using BodyCallback = std::function<void(HttpCli*, unsigned char* data, int length)>;

  virtual ~HttpCli() = default;
  virtual void Execute() = 0;

  Callback onHeaders;    // status line and headers parsed
  BodyCallback onBody;   // one body chunk, valid only during the call
  Callback onFailure;    // failed or cancelled; the reason is in Failure()
  Callback onComplete;   // the whole response has arrived

  bool tls = false;
  uint8_t method = HttpGet;
  std::string host = "127.0.0.1";
  std::string path = "/";  // request target exactly as sent
  uint16_t port = 80;
  std::unordered_map<std::string, std::string> headers;  // sent verbatim; the client adds no Host
  std::vector<unsigned char> body;

  std::unordered_map<std::string, std::string>* responseHeaders = nullptr;  // caller-owned
  std::atomic<bool> cancelled{false};

  // Response status code, -1 until headers arrive.
  int32_t Status() const { return status_; }
  // Declared Content-Length (low 32 bits), -1 when none.
  int32_t ContentLength() const { return contentLength_; }
  // Why the last Execute failed; None when it completed (or has not run).
  HttpFailure Failure() const { return failure_; }

 protected:
  int32_t status_ = -1;
  int32_t contentLength_ = -1;
  HttpFailure failure_ = HttpFailure::None;
};

// Configuration key that switches TLS certificate verification: "0" turns it off for new clients
// (internal hosts with self-signed certificates); missing or any other value keeps it on.
inline constexpr const char* kTlsVerifyPeerKey = "TlsVerifyPeer";

// The verification default of new clients, read from the configuration store.
bool TlsVerifyPeerDefault();

// The request method's name on the request line; empty for an unknown value.
const char* HttpMethodName(uint8_t method);

class RawHttp : public HttpCli {
 public:
  RawHttp();
  ~RawHttp() override;

  // Exactly one of onComplete and onFailure runs before Execute returns. `cancelled` is cleared when
  // Execute begins; a `cancelSource` set by the caller is read but never cleared.
  void Execute() override;

  // Builds the request text; false when the path or a header holds CR, LF or NUL (which would let a
  // value inject lines) or the method is unknown.
  bool BuildRequest(std::string* out) const;

  // The response is complete.
  bool IsComplete() const { return complete_; }

  uint32_t timeout = 30;  // seconds without any progress before the request fails; 0 = no limit

  // Bounds beyond the inactivity limit: the whole exchange (connect included) must end within
  // `deadline` seconds (0 = no overall limit), and a body larger than `maxBodySize` bytes fails.
  uint32_t deadline = 600;
  uint64_t maxBodySize = 128ull << 20;
  // Check the server's certificate and host name against the trusted roots (TLS only); the
  // constructor takes the configuration's default.
  bool verifyPeer = true;
  // An additional cancel flag owned by the caller (a task); Execute gives up when it is set.
  const std::atomic<bool>* cancelSource = nullptr;

 private:
  class Exchange;  // one request's parser, connection and queues (http_client.cpp)

  void ResetResponse();
  bool IsCancelled() const;
  // A live connection with the security this request asks for, TLS set up when it is new.
  HttpFailure Connect(Exchange& ex);
  HttpFailure WaitConnected(int fd, int64_t deadlineMs);
  HttpFailure StartTls(Exchange& ex);
  // Sends the request and reads until the response is complete or the exchange fails.
  HttpFailure Transfer(Exchange& ex);
  HttpFailure CheckProgress(const Exchange& ex) const;
  void Complete(Exchange& ex);
  // The one place a failure is reported: records the reason and calls onFailure.
  void Fail(HttpFailure reason);

  bool complete_ = false;
};

}  // namespace Vantir
