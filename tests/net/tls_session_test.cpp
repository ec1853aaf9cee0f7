// TLS specifics of the HTTP client: certificate and host-name verification against the trusted
// roots, verification switched off for self-signed internal hosts, server name indication, and the
// session's outgoing queue.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <unistd.h>

#include "foundation/sqlite_base.h"
#include "net/http_client.h"
#include "net/resolve_cache.h"
#include "net/socket_pool.h"
#include "net/tls_session.h"
#include "tools/fixtures/http_fixture_server.h"
#include "tools/fixtures/tls_test_certs.h"

namespace Vantir {
namespace {

using Test::FixtureReply;
using Test::FixtureRequest;
using Test::HttpFixtureServer;
using Test::TestCertificate;

// Runs real TLS requests from the HTTP client against a fixture server whose certificate each test
// makes for the occasion. One test authority is registered with the shared client context for the
// whole suite, so a certificate is acceptable or not by who issued it, which names and addresses
// it lists and whether it has expired. Requests go through the shared socket pool, which is
// emptied after each test so that no connection carries over into the next. The session queue test
// at the end needs none of this and works on a bare session object.
class TlsVerifyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    authority_ = new TestCertificate(TestCertificate::MakeAuthority("Corvane Verify CA"));
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char dir[] = "/tmp/corvane_tls_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    caFile_ = std::string(dir) + "/ca.pem";
    ASSERT_TRUE(authority_->WritePem(caFile_));
    ASSERT_TRUE(TlsClientContext::Instance().AddTrustedCertificates(caFile_));
  }
  static void TearDownTestSuite() {
    // The file goes first because rmdir removes only an empty directory; the directory's name is
    // recovered by cutting the path at its last slash.
    std::remove(caFile_.c_str());
    ::rmdir(caFile_.substr(0, caFile_.rfind('/')).c_str());
    delete authority_;
  }
  void TearDown() override { SocketPool::Instance().CloseAll(); }

  // Runs one GET against a server presenting `cert`; true when it completed.
  static bool Fetch(const TestCertificate& cert, const std::string& host, bool verify,
                    const std::string& bindAddress = "127.0.0.1", std::string* sni = nullptr) {
    HttpFixtureServer server([](const FixtureRequest&) {
      FixtureReply r;
      r.body = "secret";
      return r;
    }, cert.MakeServerContext(), bindAddress);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // bool cannot do.
    EXPECT_TRUE(server.Start());
    RawHttp http;
    http.tls = true;
    http.verifyPeer = verify;
    http.host = host;
    http.port = server.port();
    http.headers["Host"] = host;
    bool completed = false, failed = false;
    std::string body;
    // Appends, so a body delivered in several pieces is still compared as a whole.
    http.onBody = [&](HttpCli*, unsigned char* d, int n) { body.append(reinterpret_cast<char*>(d), size_t(n)); };
    http.onComplete = [&](HttpCli*) { completed = true; };
    http.onFailure = [&](HttpCli*) { failed = true; };
    http.Execute();
    // Exactly one of the two callbacks must have run by the time Execute returns; both or neither
    // is an error.
    EXPECT_NE(completed, failed);
    if (completed) {
      EXPECT_EQ(body, "secret");
      EXPECT_EQ(http.Failure(), HttpFailure::None);
    } else {
      EXPECT_TRUE(server.requests().empty());  // nothing was sent to a refused server
      // Pins the reason as well, so a refused connection or a broken server cannot pass for the
      // expected certificate refusal.
      EXPECT_EQ(http.Failure(), HttpFailure::CertificateRejected);
    }
    if (sni) *sni = server.lastServerName();
    return completed;
  }

  static TestCertificate* authority_;
  static std::string caFile_;
};
TestCertificate* TlsVerifyTest::authority_ = nullptr;
std::string TlsVerifyTest::caFile_;

TEST_F(TlsVerifyTest, CertificatesAreCheckedUnlessVerificationIsOff) {
  // The good certificate is the yardstick: each of the others has a single ground for refusal, be
  // it the issuer, the listed names and addresses, or the expiry, so a failing case points at one
  // check.
  const TestCertificate good = TestCertificate::MakeServer("srv", {"localhost"}, {"127.0.0.1"}, authority_);
  const TestCertificate selfSigned = TestCertificate::MakeServer("srv", {"localhost"}, {"127.0.0.1"}, nullptr);
  const TestCertificate otherName = TestCertificate::MakeServer("srv", {"other.test"}, {"10.1.2.3"}, authority_);
  const TestCertificate expired = TestCertificate::MakeServer("srv", {"localhost"}, {"127.0.0.1"}, authority_, -1);
  const TestCertificate strangerCa = TestCertificate::MakeAuthority("Unknown CA");
  // Lists the right address and is signed by a real authority, but that authority was never added
  // to the trusted roots.
  const TestCertificate unknownIssuer = TestCertificate::MakeServer("srv", {}, {"127.0.0.1"}, &strangerCa);
  struct Case {
    const char* name;
    // A reference, so the certificates above must outlive the table.
    const TestCertificate& cert;
    bool verify;
    bool expected;
  } cases[] = {
      {"signed by a trusted root", good, true, true},
      {"self-signed", selfSigned, true, false},
      {"another host's certificate", otherName, true, false},
      {"expired", expired, true, false},
      {"unknown issuer", unknownIssuer, true, false},
      {"self-signed, verification off", selfSigned, false, true},
      {"another host's, verification off", otherName, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.cert.valid());
    EXPECT_EQ(Fetch(c.cert, "127.0.0.1", c.verify), c.expected);
  }
}

TEST_F(TlsVerifyTest, SendsTheHostNameAndChecksItAgainstTheCertificate) {
  ResolvedAddress local;
  ASSERT_TRUE(ResolveHost(&local, "localhost"));
  // localhost may resolve to either address family, and the server has to listen on the one the
  // client will connect to.
  const std::string bind = local.ipv6 ? "::1" : "127.0.0.1";
  // Lists no address, so success shows that the check used the requested host name and not the
  // address connected to.
  const TestCertificate named = TestCertificate::MakeServer("srv", {"localhost"}, {}, authority_);
  const TestCertificate wrong = TestCertificate::MakeServer("srv", {"elsewhere.test"}, {}, authority_);
  std::string sni;
  EXPECT_TRUE(Fetch(named, "localhost", true, bind, &sni));
  EXPECT_EQ(sni, "localhost");
  EXPECT_FALSE(Fetch(wrong, "localhost", true, bind));
  // A literal address is never sent as a server name.
  const TestCertificate byAddress = TestCertificate::MakeServer("srv", {}, {"127.0.0.1"}, authority_);
  // sni still holds "localhost" from the first fetch, so the empty string expected below also
  // shows that it was overwritten.
  EXPECT_TRUE(Fetch(byAddress, "127.0.0.1", true, "127.0.0.1", &sni));
  EXPECT_EQ(sni, "");
}

// A kept-alive connection serves only requests secured the way it was opened: above all, one opened
// with verification off must never carry a later request that asks for verification.
TEST_F(TlsVerifyTest, PooledConnectionsKeepTheVerificationTheyWereOpenedWith) {
  const TestCertificate good = TestCertificate::MakeServer("srv", {}, {"127.0.0.1"}, authority_);
  const TestCertificate otherName = TestCertificate::MakeServer("srv", {"other.test"}, {"10.1.2.3"}, authority_);
  struct Case {
    const char* name;
    const TestCertificate& cert;
    bool firstVerifies, secondVerifies;
    bool secondCompletes;
    int connections;  // accepted by the server over both requests
  } cases[] = {
      {"unverified, then verifying: refused on a connection of its own", otherName, false, true, false, 2},
      {"unverified twice: reused", otherName, false, false, true, 1},
      {"verifying twice: reused", good, true, true, true, 1},
      {"verifying, then unverified: a connection of its own", good, true, false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts pooled connections from zero.
    SocketPool::Instance().CloseAll();
    HttpFixtureServer server([](const FixtureRequest&) {
      FixtureReply r;
      r.body = "secret";
      return r;
    }, c.cert.MakeServerContext());
    ASSERT_TRUE(server.Start());
    // Every call builds its own client, so a connection can be reused only by way of the pool.
    auto fetch = [&](bool verify) {
      RawHttp http;
      http.tls = true;
      http.verifyPeer = verify;
      http.port = server.port();
      http.headers["Host"] = "127.0.0.1";
      bool completed = false;
      http.onComplete = [&](HttpCli*) { completed = true; };
      http.Execute();
      return completed;
    };
    ASSERT_TRUE(fetch(c.firstVerifies));
    EXPECT_EQ(SocketPool::Instance().PooledCount("127.0.0.1", server.port()), 1u);
    EXPECT_EQ(fetch(c.secondVerifies), c.secondCompletes);
    // In the first case the refused request still counts as a connection, because the server
    // accepts the socket before the client rejects the certificate: 2 connections but 1 request.
    EXPECT_EQ(server.connections(), c.connections);
    EXPECT_EQ(server.requests().size(), c.secondCompletes ? 2u : 1u);
    // The first connection stays pooled for requests of its own kind.
    EXPECT_EQ(SocketPool::Instance().PooledCount("127.0.0.1", server.port()), c.connections == 2 && c.secondCompletes ? 2u : 1u);
  }
}

TEST_F(TlsVerifyTest, TheConfigurationKeyTurnsVerificationOffForNewClients) {
  char dir[] = "/tmp/corvane_cfg_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/.vantir.cfg";
  SqliteBase& config = GetConfigDb();
  // A temporary client is enough, since only the setting it starts out with is examined.
  EXPECT_TRUE(RawHttp().verifyPeer);  // store closed: on
  ASSERT_TRUE(config.OpenConfig(path));
  EXPECT_TRUE(RawHttp().verifyPeer);  // key missing: on
  const TestCertificate selfSigned = TestCertificate::MakeServer("srv", {}, {"127.0.0.1"}, nullptr);
  struct Case {
    const char* value;
    // Of these values only "0" switches verification off; "false" and the empty text leave it on.
    bool verify;
  } cases[] = {{"0", false}, {"1", true}, {"false", true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(config.SetConfigText(kTlsVerifyPeerKey, c.value));
    RawHttp http;
    EXPECT_EQ(http.verifyPeer, c.verify);
  }
  // The loop ended on the empty value, which means on, so the key has to be set again.
  ASSERT_TRUE(config.SetConfigText(kTlsVerifyPeerKey, "0"));
  // Fetch sets verifyPeer itself, so the new client's default is passed in; the self-signed
  // certificate is then accepted.
  EXPECT_TRUE(Fetch(selfSigned, "127.0.0.1", RawHttp().verifyPeer));
  // The store is shared, and closing it returns new clients to the verifying default seen at the
  // top of this test.
  config.Close();
  std::remove(path.c_str());
  ::rmdir(dir);
}

// The number moved is the smaller of what is pending and what room is left. With 1000 queued, 500
// pending and a capacity of 1024, 24 bytes move and 476 stay. A queue already past its capacity,
// 2000 against 1024, must give 0, where a plain unsigned subtraction would wrap to a huge room.
TEST(SslSessionQueue, TakeOutgoingFillsTheQueueUpToItsCapacity) {
  struct Case {
    size_t queued, pending, capacity, moved;
  } cases[] = {{0, 10, 1024, 10}, {1000, 500, 1024, 24}, {1024, 500, 1024, 0}, {2000, 5, 1024, 0}, {0, 0, 1024, 0}};
  for (const Case& c : cases) {
    SSLSession session;
    session.cipherOut.assign(c.pending, 0x5a);
    std::vector<unsigned char> queue(c.queued, 0x11);
    EXPECT_EQ(session.TakeOutgoing(queue, c.capacity), int(c.moved));
    EXPECT_EQ(queue.size(), c.queued + c.moved);
    EXPECT_EQ(session.cipherOut.size(), c.pending - c.moved);
  }
}

}  // namespace
}  // namespace Vantir
