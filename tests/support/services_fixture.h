// The peers of the server data services in one fixture, on loopback: a plain HTTP server for the
// rule-engine service, the history service and the object search, and a TLS server for the
// focused-ship service (ship groups and tidal currents). Each path has a reply (or a handler), and
// any path can be given a fault: a stall until released, a connection reset, a wrong status, a body
// that is cut short, chunked framing without a Content-Length, or damaged bytes. PointEndpoints
// aims the program's service endpoints (and the search server) at the fixture.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/fixtures/http_fixture_server.h"

namespace Vantir::Test {

enum class ServiceFault {
  None,
  Stall,          // hold the reply until ReleaseStalls (or the fixture stops)
  Reset,          // close the connection with a reset instead of replying
  WrongStatus,    // reply 500 with the usual body
  ShortBody,      // declare the full Content-Length, send half the body, close
  Chunked,        // chunked framing: no Content-Length
  DamagedBody,    // the body with every byte from the middle on flipped
};

class ServicesFixture {
 public:
  using Handler = std::function<FixtureReply(const FixtureRequest&)>;

  // The focused ship's groups path, and the history service's track path.
  static constexpr const char* kGroupsPath = "/focus/groups";
  static constexpr const char* kTrackPath = "/track";

  ServicesFixture();
  ~ServicesFixture();

  // Starts both servers; false when either cannot be bound.
  bool Start();
  void Stop();

  // Replies for a path (the request target without its query). A handler wins over a fixed body.
  void SetBody(const std::string& path, const std::string& body, int status = 200);
  void SetHandler(const std::string& path, Handler handler);
  void SetFault(const std::string& path, ServiceFault fault);
  void ReleaseStalls();
  // How many requests for the path are being held by a stall right now.
  int StalledCount(const std::string& path);

  // The endpoints of the rule-engine, focused-ship and history services, and the search server
  // (configuration keys in the open configuration store), set to the fixture. TLS verification is
  // switched off in the configuration store when it is open.
  void PointEndpoints();

  // Requests received for a path (both servers), in arrival order.
  std::vector<FixtureRequest> Requests(const std::string& path);
  std::vector<FixtureRequest> AllRequests();
  uint16_t plainPort() const { return plain_ ? plain_->port() : 0; }
  uint16_t tlsPort() const { return tls_ ? tls_->port() : 0; }

 private:
  FixtureReply Serve(const FixtureRequest& request);

  std::unique_ptr<HttpFixtureServer> plain_;
  std::unique_ptr<HttpFixtureServer> tls_;
  std::mutex mutex_;
  std::condition_variable released_;
  uint64_t releaseGeneration_ = 0;
  bool stopping_ = false;
  std::map<std::string, std::pair<int, std::string>> bodies_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, ServiceFault> faults_;
  std::map<std::string, int> stalled_;
  std::vector<FixtureRequest> requests_;
};

// The request target without its query.
std::string TargetPath(const std::string& target);

}  // namespace Vantir::Test
