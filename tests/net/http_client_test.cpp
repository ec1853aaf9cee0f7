// The HTTP client against the fixture server: request text, response framings, keep-alive reuse,
// stale pooled connections, failures, bounds and cancellation, over plain TCP and TLS.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "net/http_client.h"
#include "net/socket_pool.h"
#include "net/tls_session.h"
#include "tools/fixtures/http_fixture_server.h"
#include "tests/support/tcp_peer_server.h"
#include "tools/fixtures/tls_test_certs.h"

namespace Vantir {
namespace {

using Test::FixtureReply;
using Test::FixtureRequest;
using Test::HttpFixtureServer;
using Test::TestCertificate;

// What one Execute reported.
struct Outcome {
  // The callbacks are counted rather than flagged, so one that runs twice for a single request
  // shows up as 2.
  int completes = 0;
  int failures = 0;
  int headerCalls = 0;
  std::string body;
  std::vector<int> chunkSizes;
  HttpFailure reason = HttpFailure::None;  // as the failure callback saw it
};

// The callbacks keep a reference to the Outcome, so it has to live until Execute has returned.
// Each request gets a new one, because nothing here resets the counts or the body.
void Attach(RawHttp& http, Outcome& o) {
  http.onHeaders = [&o](HttpCli*) { ++o.headerCalls; };
  http.onBody = [&o](HttpCli*, unsigned char* d, int n) {
    o.body.append(reinterpret_cast<char*>(d), size_t(n));
    o.chunkSizes.push_back(n);
  };
  http.onComplete = [&o](HttpCli*) { ++o.completes; };
  http.onFailure = [&o](HttpCli* c) {
    ++o.failures;
    // The reason is read inside the callback, so a test can tell that the client sets it before it
    // reports the failure and not after.
    o.reason = c->Failure();
  };
}

// The letters A to W repeat every 23 bytes, so index 23 is 'A' again. As 4096 % 23 is 2, a lost or
// repeated 4096-byte chunk shifts all that follows by two letters and the comparison fails, which
// a body of one repeated letter would hide.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('A' + i % 23);
  return s;
}

TEST(HttpRequestText, IsBuiltExactlyFromTheFields) {
  struct Case {
    const char* name;
    uint8_t method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    const char* expected;  // null: refused
  };
  // The added headers follow the caller's: Connection unless the map holds exactly that key, then
  // Content-Length if there is a body and the caller gave no length. The key is matched with its
  // case, so "connection" does not count as "Connection" and both lines are sent.
  const Case cases[] = {
      {"get without body", HttpGet, {{"Host", "h"}}, "", "GET /p?q=1 HTTP/1.1\r\nHost: h\r\nConnection: keep-alive\r\n\r\n"},
      {"post with body", HttpPost, {{"Host", "h"}}, "abc",
       "POST /p?q=1 HTTP/1.1\r\nHost: h\r\nConnection: keep-alive\r\nContent-Length: 3\r\n\r\nabc"},
      {"caller length kept", HttpPut, {{"Content-Length", "3"}}, "xyz",
       "PUT /p?q=1 HTTP/1.1\r\nContent-Length: 3\r\nConnection: keep-alive\r\n\r\nxyz"},
      {"caller Connection", HttpDelete, {{"Connection", "close"}}, "", "DELETE /p?q=1 HTTP/1.1\r\nConnection: close\r\n\r\n"},
      {"lower-case connection", HttpOptions, {{"connection", "close"}}, "",
       "OPTIONS /p?q=1 HTTP/1.1\r\nconnection: close\r\nConnection: keep-alive\r\n\r\n"},
      {"head", HttpHead, {}, "", "HEAD /p?q=1 HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"},
      {"patch", HttpPatch, {}, "", "PATCH /p?q=1 HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"},
      {"unknown method", 7, {}, "", nullptr},
      {"value with line break", HttpGet, {{"X-A", "1\r\nX-Injected: 2"}}, "", nullptr},
      {"name with colon", HttpGet, {{"X:A", "1"}}, "", nullptr},
  };
  for (const Case& c : cases) {
    RawHttp http;
    http.method = c.method;
    http.path = "/p?q=1";
    for (const auto& [k, v] : c.headers) http.headers[k] = v;
    http.body.assign(c.body.begin(), c.body.end());
    std::string text;
    const bool ok = http.BuildRequest(&text);
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.name;
    } else {
      EXPECT_TRUE(ok) << c.name;
      // One header besides the added ones, so the map's order cannot matter.
      EXPECT_EQ(text, c.expected) << c.name;
    }
  }
  // A line feed in the path would end the request line early and turn the rest into a header line,
  // so the path is refused as a header value with a line break is.
  RawHttp badPath;
  badPath.path = "/a\nb";
  std::string text;
  EXPECT_FALSE(badPath.BuildRequest(&text));
  // Executed, a request that cannot be built fails before it connects, and says why.
  Outcome o;
  Attach(badPath, o);
  badPath.Execute();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.reason, HttpFailure::BadRequest);
}

// Plain and TLS variants of the same exchanges.
class HttpExchangeTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    authority_ = new TestCertificate(TestCertificate::MakeAuthority("Corvane Test CA"));
    leaf_ = new TestCertificate(TestCertificate::MakeServer("localhost", {"localhost"}, {"127.0.0.1", "::1"}, authority_));
    // mkdtemp replaces the six X's in place, so this must be a writable array and not a pointer to
    // a literal.
    char dir[] = "/tmp/corvane_http_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    caFile_ = std::string(dir) + "/ca.pem";
    ASSERT_TRUE(authority_->WritePem(caFile_));
    ASSERT_TRUE(TlsClientContext::Instance().AddTrustedCertificates(caFile_));
  }
  static void TearDownTestSuite() {
    // rmdir removes only an empty directory, so the file goes first. The directory is what stands
    // before the last slash of caFile_.
    std::remove(caFile_.c_str());
    ::rmdir(caFile_.substr(0, caFile_.rfind('/')).c_str());
    delete leaf_;
    delete authority_;
    SocketPool::Instance().CloseAll();
  }
  // The pool is one instance for the whole process. A connection left in it would outlive its test
  // and could be offered to a later server that happens to get the same port.
  void TearDown() override { SocketPool::Instance().CloseAll(); }

  bool Tls() const { return GetParam(); }
  // A null context makes the server speak plain TCP. The handler runs while Execute blocks the
  // test's thread, so whatever it captures by reference must be declared before the server and
  // outlive it. The start is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::unique_ptr<HttpFixtureServer> Serve(HttpFixtureServer::Handler h) {
    auto server = std::make_unique<HttpFixtureServer>(std::move(h), Tls() ? leaf_->MakeServerContext() : nullptr);
    EXPECT_TRUE(server->Start());
    return server;
  }
  // Host is set here because BuildRequest adds no such header itself. Together with the added
  // Connection it makes two request headers, a number BodiesBeyondTheLimitFail relies on.
  void Point(RawHttp& http, const HttpFixtureServer& server, const std::string& path = "/") {
    http.tls = Tls();
    http.host = "127.0.0.1";
    http.port = server.port();
    http.path = path;
    http.headers["Host"] = "127.0.0.1";
  }

  static TestCertificate* authority_;
  static TestCertificate* leaf_;
  static std::string caFile_;
};
TestCertificate* HttpExchangeTest::authority_ = nullptr;
TestCertificate* HttpExchangeTest::leaf_ = nullptr;
std::string HttpExchangeTest::caFile_;

TEST_P(HttpExchangeTest, SendsTheRequestTextAndDeliversEachFraming) {
  // The size makes the body arrive in pieces: a TLS record carries at most 16384 bytes, so it
  // needs at least five of them, and chunks of 4096 give 17 full ones (69632 bytes) and a last one
  // of 368.
  const std::string body = Pattern(70000);
  auto server = Serve([&](const FixtureRequest& req) {
    FixtureReply r;
    r.body = body;
    r.headers = {{"ETag", "\"first\""}, {"ETag", "\"second\""}, {"X-Mixed-Case", "v"}};
    if (req.target == "/chunked") r.framing = FixtureReply::Framing::Chunked, r.chunkSize = 4096;
    if (req.target == "/close") r.framing = FixtureReply::Framing::CloseDelimited;
    return r;
  });
  for (const char* path : {"/length", "/chunked", "/close"}) {
    SCOPED_TRACE(path);
    RawHttp http;
    Point(http, *server, path);
    http.method = HttpPost;
    http.body = {'h', 'i'};
    std::unordered_map<std::string, std::string> got;
    http.responseHeaders = &got;
    Outcome o;
    Attach(http, o);
    http.Execute();
    EXPECT_EQ(o.completes, 1);
    EXPECT_EQ(o.failures, 0);
    EXPECT_EQ(o.headerCalls, 1);
    // Compared outside EXPECT_EQ so that a mismatch does not print two bodies of 70000 bytes.
    EXPECT_TRUE(o.body == body);
    EXPECT_EQ(http.Status(), 200);
    // -1 means that no length was announced: the chunked body ends with its last chunk, the
    // close-delimited one with the connection.
    EXPECT_EQ(http.ContentLength(), std::string(path) == "/length" ? 70000 : -1);
    EXPECT_EQ(got["ETag"], "\"first\"");  // a repeated header keeps its first value
    // The map compares keys with their case, so this finds the header only if its name was stored
    // as the server sent it.
    EXPECT_EQ(got.count("X-Mixed-Case"), 1u);
  }
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].raw,
            "POST /length HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nhi");
}

TEST_P(HttpExchangeTest, ReusesKeptAliveConnectionsAndReplacesStaleOnes) {
  // Atomic because the test's thread changes it while the server's handler reads it on another
  // thread.
  std::atomic<bool> closeAfter{false};
  auto server = Serve([&](const FixtureRequest&) {
    FixtureReply r;
    r.body = "ok";
    r.closeAfter = closeAfter.load();  // closes without saying so, as some servers do
    return r;
  });
  // Each run makes a new RawHttp, so a connection can pass from one request to the next only
  // through the pool.
  auto run = [&] {
    RawHttp http;
    Point(http, *server);
    Outcome o;
    Attach(http, o);
    http.Execute();
    EXPECT_EQ(o.completes, 1);
    EXPECT_EQ(o.failures, 0);
    EXPECT_EQ(o.body, "ok");
  };
  run();
  run();
  EXPECT_EQ(server->connections(), 1);
  EXPECT_EQ(SocketPool::Instance().PooledCount("127.0.0.1", server->port()), 1u);
  closeAfter = true;
  run();  // pooled afterwards; the server then closes it
  // Either count is right here: the client may or may not have seen the server's close when it
  // decided whether to pool the connection.
  ASSERT_TRUE(SocketPool::Instance().PooledCount("127.0.0.1", server->port()) <= 1u);
  // Waits up to 2000 times 5 ms, about 10 s, for the close. Without it the next run could reach
  // the connection while it is still open, and the stale case would not be tested.
  for (int i = 0; i < 2000 && server->closedConnections() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server->closedConnections(), 1);
  closeAfter = false;
  run();  // the probe finds the pooled connection dead and opens a new one, without a failure
  // The first three requests shared one connection and the fourth opened the second, so four
  // requests in all also shows that none was sent twice.
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(server->requests().size(), 4u);
}

TEST_P(HttpExchangeTest, HeadCompletesAtTheHeadersWhateverTheyAnnounce) {
  auto server = Serve([](const FixtureRequest&) {
    FixtureReply r;
    r.action = FixtureReply::Action::Raw;
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    return r;
  });
  RawHttp http;
  Point(http, *server);
  // The reply announces 100 bytes that never come. A client that waited for them would report a
  // failure, while ContentLength must still give the announced 100.
  http.method = HttpHead;
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.completes, 1);
  EXPECT_EQ(http.ContentLength(), 100);
}

TEST_P(HttpExchangeTest, DamagedOrAbortedResponsesFail) {
  // The expected reason separates two kinds of damage: bytes that break the protocol, or a 101
  // that was never asked for, are BadResponse, while a valid beginning whose end never arrives is
  // ConnectionLost.
  struct Case {
    const char* name;
    FixtureReply reply;
    HttpFailure reason;
  };
  auto raw = [](std::string bytes) {
    FixtureReply r;
    r.action = FixtureReply::Action::Raw;
    r.raw = std::move(bytes);
    return r;
  };
  FixtureReply reset;
  reset.action = FixtureReply::Action::Reset;
  const Case cases[] = {
      {"garbage", raw("\x16\x03garbage that is not HTTP\r\n\r\n"), HttpFailure::BadResponse},
      {"bad chunk size", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n"),
       HttpFailure::BadResponse},
      {"truncated length", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), HttpFailure::ConnectionLost},
      {"truncated chunks", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"),
       HttpFailure::ConnectionLost},
      {"switching protocols", raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\nConnection: Upgrade\r\n\r\n"),
       HttpFailure::BadResponse},
      {"closed before headers", raw(""), HttpFailure::ConnectionLost},
      {"reset", reset, HttpFailure::ConnectionLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = Serve([&](const FixtureRequest&) { return c.reply; });
    RawHttp http;
    Point(http, *server);
    Outcome o;
    Attach(http, o);
    http.Execute();
    EXPECT_EQ(o.completes, 0);
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.reason, c.reason);
    EXPECT_EQ(http.Failure(), c.reason);
    // A connection that failed in the middle of a response has no known position in the stream, so
    // it must not be pooled for another request.
    EXPECT_EQ(SocketPool::Instance().PooledCount("127.0.0.1", server->port()), 0u);
  }
}

TEST_P(HttpExchangeTest, BytesAfterTheResponseKeepTheConnectionOutOfThePool) {
  auto server = Serve([](const FixtureRequest&) {
    FixtureReply r;
    r.action = FixtureReply::Action::Raw;
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale";
    // The server leaves the connection open, so the zero count below comes from the extra bytes
    // and not from a close.
    r.rawKeepsOpen = true;
    return r;
  });
  RawHttp http;
  Point(http, *server);
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.completes, 1);
  EXPECT_EQ(o.body, "ok");
  // Reused, this connection would hand the next request the extra response.
  EXPECT_EQ(SocketPool::Instance().PooledCount("127.0.0.1", server->port()), 0u);
}

TEST_P(HttpExchangeTest, BodiesBeyondTheLimitFail) {
  auto server = Serve([](const FixtureRequest& req) {
    FixtureReply r;
    // The limit is inclusive: with maxBodySize at 5000, a body of 5000 bytes completes and one of
    // 5001 fails.
    r.body = Pattern(req.target == "/big" ? 5001 : 5000);
    // Host and Connection make two headers, so a third means that the test added X-Chunked. A
    // header added to Point or to BuildRequest would turn the unchunked cases into chunked ones.
    if (req.headers.size() > 2) r.framing = FixtureReply::Framing::Chunked;
    return r;
  });
  // A chunked body announces no total, so its size has to be counted as the data arrives. Both
  // framings are tried for that reason.
  for (const bool chunked : {false, true}) {
    for (const char* path : {"/fits", "/big"}) {
      SCOPED_TRACE(std::string(path) + (chunked ? " chunked" : ""));
      RawHttp http;
      Point(http, *server, path);
      if (chunked) http.headers["X-Chunked"] = "1";
      http.maxBodySize = 5000;
      Outcome o;
      Attach(http, o);
      http.Execute();
      const bool fits = std::string(path) == "/fits";
      EXPECT_EQ(o.completes, fits ? 1 : 0);
      EXPECT_EQ(o.failures, fits ? 0 : 1);
      EXPECT_EQ(http.Failure(), fits ? HttpFailure::None : HttpFailure::BodyTooLarge);
      EXPECT_LE(o.body.size(), 5000u);
    }
  }
}

TEST_P(HttpExchangeTest, ATricklingServerCannotHoldTheRequestBeyondItsDeadline) {
  auto server = Serve([](const FixtureRequest&) {
    FixtureReply r;
    r.body = Pattern(100000);
    r.trickleMs = 5;  // always some progress, so the inactivity limit never fires
    return r;
  });
  RawHttp http;
  Point(http, *server);
  // The inactivity limit is set far above the deadline, so a TimedOut here comes from the
  // deadline.
  http.timeout = 30;
  http.deadline = 1;
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.completes, 0);
  EXPECT_EQ(o.reason, HttpFailure::TimedOut);
  server->Stop();
}

TEST_P(HttpExchangeTest, SilenceEndsTheRequestAtTheInactivityLimit) {
  auto server = Serve([](const FixtureRequest&) {
    FixtureReply r;
    r.action = FixtureReply::Action::Stall;
    return r;
  });
  RawHttp http;
  Point(http, *server);
  http.timeout = 1;
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.reason, HttpFailure::TimedOut);
  server->Stop();
}

TEST_P(HttpExchangeTest, CancellingFromAnotherThreadEndsAWaitingRequest) {
  auto server = Serve([](const FixtureRequest&) {
    FixtureReply r;
    r.action = FixtureReply::Action::Stall;
    return r;
  });
  RawHttp http;
  Point(http, *server);
  http.timeout = 0;  // only the cancel can end it
  http.deadline = 0;
  Outcome o;
  Attach(http, o);
  // Waits until the server has the request, so that the cancel meets a client already waiting for
  // the reply and not one still connecting.
  std::thread canceller([&] {
    while (server->requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    http.cancelled = true;
  });
  http.Execute();
  // Joined before the checks, since destroying a thread that is still joinable ends the program.
  canceller.join();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.completes, 0);
  EXPECT_EQ(o.reason, HttpFailure::Cancelled);
  server->Stop();
}

TEST_P(HttpExchangeTest, ACallerCancelSourceSetBeforehandStopsTheRequestBeforeItConnects) {
  auto server = Serve([](const FixtureRequest&) { return FixtureReply{}; });
  RawHttp http;
  Point(http, *server);
  std::atomic<bool> abort{true};
  // The flag belongs to the caller and is read through the pointer, so it must outlive the
  // request. The server would answer normally, so an ignored flag would show up as a completed
  // request.
  http.cancelSource = &abort;
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.reason, HttpFailure::Cancelled);
  EXPECT_TRUE(server->requests().empty());
}

// The generator names the variants, so a failure reads as ".../Plain" or ".../Tls" instead of "/0"
// or "/1".
INSTANTIATE_TEST_SUITE_P(PlainAndTls, HttpExchangeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Tls") : std::string("Plain"); });

TEST(HttpConnectTest, AConnectThatNeverCompletesIsBounded) {
  Vantir::Test::FullBacklogListener unreachable;
  ASSERT_TRUE(unreachable.ok());
  struct Case {
    uint32_t timeout, deadline;
  } cases[] = {{1, 0}, {0, 1}};  // the inactivity limit, or the overall deadline when it is off
  for (const Case& c : cases) {
    RawHttp http;
    http.port = unreachable.port();
    http.timeout = c.timeout;
    http.deadline = c.deadline;
    Outcome o;
    Attach(http, o);
    http.Execute();
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.reason, HttpFailure::TimedOut);
  }
}

TEST(HttpConnectTest, ARefusedConnectionFails) {
  // Finds a port on which nothing listens: binding to port 0 lets the system choose a free one,
  // getsockname reads which it was, and closing the socket gives it up again.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), len), 0);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(probe);
  RawHttp http;
  http.port = ntohs(a.sin_port);
  Outcome o;
  Attach(http, o);
  http.Execute();
  EXPECT_EQ(o.failures, 1);
  // -1 stands for no status, as no response was ever received.
  EXPECT_EQ(http.Status(), -1);
  EXPECT_EQ(o.reason, HttpFailure::NoConnection);
  EXPECT_STREQ(HttpFailureText(http.Failure()), "could not connect");
}

}  // namespace
}  // namespace Vantir
