// The services fixture: routing, faults and endpoint set-up.
#include "tests/support/services_fixture.h"

#include "foundation/sqlite_base.h"
#include "net/http_client.h"
#include "net/service_config.h"
#include "tools/fixtures/tls_test_certs.h"

namespace Vantir::Test {

// Answers HTTP requests from tables keyed by path, over a plain and a TLS server that both call
// Serve. Serve logs the request, picks the reply for its path without the query, and then alters
// it as the fault set for that path asks. The tables, the request log and the stall counts are
// guarded by `mutex_`, since tests use them while requests are being served.
std::string TargetPath(const std::string& target) { return target.substr(0, target.find('?')); }

ServicesFixture::ServicesFixture() = default;

ServicesFixture::~ServicesFixture() { Stop(); }

bool ServicesFixture::Start() {
  auto handler = [this](const FixtureRequest& r) { return Serve(r); };
  plain_ = std::make_unique<HttpFixtureServer>(handler);
  const TestCertificate cert = TestCertificate::MakeServer("localhost", {"localhost"}, {"127.0.0.1"}, nullptr);
  tls_ = std::make_unique<HttpFixtureServer>(handler, cert.MakeServerContext());
  return plain_->Start() && tls_->Start();
}

void ServicesFixture::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Stalled requests wait inside Serve, so they are woken before the servers are stopped.
  // `stopping_` stays true, and a later stall returns at once.
  released_.notify_all();
  if (plain_) plain_->Stop();
  if (tls_) tls_->Stop();
}

void ServicesFixture::SetBody(const std::string& path, const std::string& body, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Used only while the path has no handler, which Serve looks for first.
  bodies_[path] = {status, body};
}

void ServicesFixture::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[path] = std::move(handler);
}

void ServicesFixture::SetFault(const std::string& path, ServiceFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_[path] = fault;
}

void ServicesFixture::ReleaseStalls() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A counter, not a flag, so that one release frees the requests waiting now and later ones
    // stall again: a request that began to wait at 3 goes on at 4, and the next one waits for 5.
    ++releaseGeneration_;
  }
  released_.notify_all();
}

int ServicesFixture::StalledCount(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return stalled_[path];
}

void ServicesFixture::PointEndpoints() {
  ServiceEndpoints& ends = GetServiceEndpoints();
  ends.ruleEngineHost = "127.0.0.1";
  ends.ruleEnginePort = plainPort();
  ends.focusedShipHost = "127.0.0.1";
  ends.focusedShipPort = tlsPort();
  ends.focusedShipPath = kGroupsPath;
  ends.historyHost = "127.0.0.1";
  ends.historyPort = plainPort();
  ends.historyPath = kTrackPath;
  SqliteBase& config = GetConfigDb();
  // Without an open configuration database only the endpoints above are redirected.
  if (config.IsOpen()) {
    config.SetConfigText(kTlsVerifyPeerKey, "0");
    config.SetConfigText("TileServerHost", "127.0.0.1");
    config.SetConfigText("TileServerPort", std::to_string(plainPort()));
  }
}

std::vector<FixtureRequest> ServicesFixture::Requests(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FixtureRequest> out;
  for (const auto& r : requests_)
    if (TargetPath(r.target) == path) out.push_back(r);
  return out;
}

std::vector<FixtureRequest> ServicesFixture::AllRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

FixtureReply ServicesFixture::Serve(const FixtureRequest& request) {
  const std::string path = TargetPath(request.target);
  Handler handler;
  FixtureReply reply;
  ServiceFault fault = ServiceFault::None;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(request);
    if (auto f = faults_.find(path); f != faults_.end()) fault = f->second;
    if (auto h = handlers_.find(path); h != handlers_.end()) {
      // Copied so that it can run after the lock is released; a handler may then call the
      // fixture's own methods without a deadlock.
      handler = h->second;
    } else if (auto b = bodies_.find(path); b != bodies_.end()) {
      reply.status = b->second.first;
      reply.body = b->second.second;
    } else {
      reply.status = 404;
      reply.reason = "Not Found";
    }
    // A fixed body has been copied by now, so a SetBody during the stall does not change this
    // reply, whereas a handler runs only after the release.
    if (fault == ServiceFault::Stall) {
      const uint64_t generation = releaseGeneration_;
      ++stalled_[path];
      // The wait gives up the mutex while it sleeps, so other requests and the test's calls go on.
      released_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
      --stalled_[path];
    }
  }
  if (handler) reply = handler(request);
  switch (fault) {
    case ServiceFault::Reset:
      reply.action = FixtureReply::Action::Reset;
      break;
    case ServiceFault::WrongStatus:
      reply.status = 500;
      reply.reason = "Internal Server Error";
      break;
    case ServiceFault::ShortBody: {
      // The header announces the whole body but only half follows: for 10 bytes it says 10 and
      // sends 5.
      std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
      reply.action = FixtureReply::Action::Raw;
      reply.raw = head + reply.body.substr(0, reply.body.size() / 2);
      break;
    }
    case ServiceFault::Chunked:
      reply.framing = FixtureReply::Framing::Chunked;
      break;
    case ServiceFault::DamagedBody:
      // Inverts the bytes from the middle on and keeps the length: of 5 bytes, those at 2, 3 and 4
      // change.
      for (size_t i = reply.body.size() / 2; i < reply.body.size(); ++i) reply.body[i] = char(~reply.body[i]);
      break;
    default:
      break;
  }
  return reply;
}

}  // namespace Vantir::Test
