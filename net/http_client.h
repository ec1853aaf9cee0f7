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

// Request and response fields shared by HTTP client implementations. The caller owns the object and
// configures it before Execute; only `cancelled` may be touched by other threads meanwhile.
class HttpCli {
 public:
  using Callback = std::function<void(HttpCli*)>;
  using BodyCallback = std::function<void(HttpCli*, unsigned char* data, int length)>;

  virtual ~HttpCli() = default;
  virtual void Execute() = 0;

  Callback onHeaders;    // status line and headers parsed
  BodyCallback onBody;   // one body chunk, valid only during the call
  Callback onFailure;    // failed or cancelled; no reason given (see `status`)
  Callback onComplete;   // the whole response has arrived

  bool tls = false;
  uint8_t method = HttpGet;
  std::string host = "127.0.0.1";
  std::string path = "/";  // request target exactly as sent
  uint16_t port = 80;
  std::unordered_map<std::string, std::string> headers;  // sent verbatim; the client adds no Host
  std::vector<unsigned char> body;

  int32_t status = -1;         // response status code, -1 until headers arrive
  int32_t contentLength = -1;  // declared Content-Length (low 32 bits), -1 when none
  std::unordered_map<std::string, std::string>* responseHeaders = nullptr;  // caller-owned
  std::atomic<bool> cancelled{false};

  // Header collection state of the parser callbacks: 0 none, 1 in a name, 2 in a value.
  int32_t headerState = 0;
  std::string headerName;
  std::string headerValue;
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

  uint32_t timeout = 30;  // seconds without any progress before the request fails; 0 = no limit
  bool complete = false;  // the response is complete

  // Bounds beyond the inactivity limit: the whole exchange (connect included) must end within
  // `deadline` seconds (0 = no overall limit), and a body larger than `maxBodySize` bytes fails.
  uint32_t deadline = 600;
  uint64_t maxBodySize = 128ull << 20;
  // Check the server's certificate and host name against the trusted roots (TLS only); the
  // constructor takes the configuration's default.
  bool verifyPeer = true;
  // An additional cancel flag owned by the caller (a task); Execute gives up when it is set.
  const std::atomic<bool>* cancelSource = nullptr;

  // Parser plumbing (used by the parser callbacks).
  bool parseError_ = false;
  uint64_t bodyBytes_ = 0;

 private:
  bool IsCancelled() const;
};

}  // namespace Vantir
