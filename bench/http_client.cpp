// Sequential keep-alive GETs of a 1 KiB body against the local fixture server, plain and TLS:
// our HTTP client beside libcurl on the same server (requests per second as items_per_second).
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "net/http_client.h"
#include "net/tls_session.h"
#include "tools/fixtures/http_fixture_server.h"
#include "tools/fixtures/tls_test_certs.h"

namespace {

using Vantir::RawHttp;
using Vantir::Test::FixtureReply;
using Vantir::Test::FixtureRequest;
using Vantir::Test::HttpFixtureServer;
using Vantir::Test::TestCertificate;

// Members are built in the order they are declared. The authority must stand before the leaf,
// whose certificate is made with a pointer to it.
struct Servers {
  TestCertificate authority = TestCertificate::MakeAuthority("Bench CA");
  TestCertificate leaf = TestCertificate::MakeServer("localhost", {"localhost"}, {"127.0.0.1"}, &authority);
  std::string caFile;
  std::unique_ptr<HttpFixtureServer> plain, tls;

  Servers() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/corvane_bench_XXXXXX";
    if (::mkdtemp(dir)) caFile = std::string(dir) + "/ca.pem";
    // The certificate is written before its path is handed on: our client's TLS context takes it
    // in the next line, and Curl passes the same file as CURLOPT_CAINFO.
    authority.WritePem(caFile);
    Vantir::TlsClientContext::Instance().AddTrustedCertificates(caFile);
    // The 1024-byte body is held by the handler, and both servers get the same handler, so plain
    // and TLS requests fetch the same reply.
    auto handler = [body = std::string(1024, 'b')](const FixtureRequest&) {
      FixtureReply r;
      r.body = body;
      return r;
    };
    plain = std::make_unique<HttpFixtureServer>(handler);
    tls = std::make_unique<HttpFixtureServer>(handler, leaf.MakeServerContext());
    plain->Start();
    tls->Start();
  }
};

// The servers start at the first call, before a benchmark's timed loop, and then stay up for the
// rest of the process.
Servers& TheServers() {
  static Servers servers;
  return servers;
}

void OurClient(benchmark::State& state, bool tls) {
  Servers& s = TheServers();
  // One client object serves all the iterations, which is what lets a kept-alive connection be
  // used again.
  RawHttp http;
  http.tls = tls;
  http.host = "127.0.0.1";
  http.port = (tls ? s.tls : s.plain)->port();
  http.path = "/bench";
  http.headers["Host"] = "127.0.0.1";
  size_t bytes = 0;
  bool ok = true;
  http.onBody = [&](Vantir::HttpCli*, unsigned char*, int n) { bytes += size_t(n); };
  // Failure is reported through this callback, so the loop reads ok after each Execute.
  http.onFailure = [&](Vantir::HttpCli*) { ok = false; };
  for (auto _ : state) {
    http.Execute();
    if (!ok) {
      state.SkipWithError("request failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["body_bytes"] = double(bytes);
  state.counters["server_connections"] = (tls ? s.tls : s.plain)->connections();
}

size_t Discard(char*, size_t size, size_t n, void* total) {
  *static_cast<size_t*>(total) += size * n;
  // libcurl takes any count other than the one it passed in as a write error and ends the
  // transfer.
  return size * n;
}

void Curl(benchmark::State& state, bool tls) {
  Servers& s = TheServers();
  // libcurl keeps its open connections with the easy handle, so a handle made per request would
  // time a new connection each time.
  CURL* curl = curl_easy_init();
  const std::string url = std::string(tls ? "https" : "http") + "://127.0.0.1:" +
                          std::to_string((tls ? s.tls : s.plain)->port()) + "/bench";
  size_t bytes = 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
  curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) {
      state.SkipWithError("curl request failed");
      break;
    }
  }
  curl_easy_cleanup(curl);
  state.SetItemsProcessed(state.iterations());
  // This is the total over the whole run, not per request: 1000 requests of 1024 bytes give
  // 1,024,000.
  state.counters["body_bytes"] = double(bytes);
  state.counters["server_connections"] = (tls ? s.tls : s.plain)->connections();
}

// Real time is used because much of a request is spent waiting on the socket, which the processor
// time of this thread would leave out.
BENCHMARK_CAPTURE(OurClient, plain, false)->UseRealTime();
BENCHMARK_CAPTURE(Curl, plain, false)->UseRealTime();
BENCHMARK_CAPTURE(OurClient, tls, true)->UseRealTime();
BENCHMARK_CAPTURE(Curl, tls, true)->UseRealTime();

}  // namespace
