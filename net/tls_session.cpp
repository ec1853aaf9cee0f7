// TLS client sessions over a memory BIO pair.
#include "net/tls_session.h"

#include <algorithm>
#include <climits>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "net/resolve_cache.h"

namespace Vantir {

namespace {
// Runs TLS entirely in memory: Setup ties an SSL object to one end of a BIO pair, and Pump moves
// bytes between the other end and the session's queues. Received ciphertext goes from cipherIn
// through the pair to onPlaintext, while plainOut is encrypted into cipherOut, which TakeOutgoing
// drains towards the socket. Setup must succeed before Pump can work, and bytes queued later wait
// for another Pump. Sessions are made from an SSL_CTX that is built once under a mutex.
constexpr int kReadChunk = 16384;
// Limits one Pump to 64 * 16384 = 1048576 plaintext bytes, so that a fast peer cannot keep the
// read loop running.
constexpr int kReadsPerStep = 64;
}  // namespace

TlsClientContext& TlsClientContext::Instance() {
  static TlsClientContext context;
  return context;
}

TlsClientContext::~TlsClientContext() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ctx_) SSL_CTX_free(ctx_);
  ctx_ = nullptr;
}

SSL_CTX* TlsClientContext::Get() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ctx_) return ctx_;
  if (OPENSSL_init_ssl(0, nullptr) != 1) return nullptr;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    ERR_clear_error();
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Pump relies on these modes: a partial write lets it erase just the bytes taken, and a retried
  // SSL_write may find plainOut at a new address.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                            SSL_MODE_AUTO_RETRY | SSL_MODE_RELEASE_BUFFERS);
  // The system's trust store; a missing store only means that verified connections will fail.
  SSL_CTX_set_default_verify_paths(ctx);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  ERR_clear_error();
  ctx_ = ctx;
  return ctx_;
}

bool TlsClientContext::AddTrustedCertificates(const std::string& pemPath) {
  SSL_CTX* ctx = Get();
  if (!ctx || pemPath.empty()) return false;
  // Locked only after Get has returned, because Get takes the same non-recursive mutex.
  std::lock_guard<std::mutex> lock(mutex_);
  const bool ok = SSL_CTX_load_verify_locations(ctx, pemPath.c_str(), nullptr) == 1;
  ERR_clear_error();
  return ok;
}

SSLSession::~SSLSession() { Reset(); }

void SSLSession::Reset() {
  onPlaintext = nullptr;
  if (networkBio) BIO_free(networkBio);
  if (ssl) {
    // The network end is already gone, so no close notification reaches the peer.
    SSL_set_quiet_shutdown(ssl, 1);
    // Also frees internalBio, which SSL_set_bio handed over, so that pointer is only cleared
    // below.
    SSL_free(ssl);
  }
  ssl = nullptr;
  networkBio = nullptr;
  internalBio = nullptr;
  peerClosed = false;
}

bool SSLSession::Setup(SSL_CTX* ctx, const std::string& host, bool verify) {
  Reset();
  verify_ = false;
  serverName_.clear();
  if (!ctx) return false;
  ssl = SSL_new(ctx);
  if (!ssl) {
    ERR_clear_error();
    return false;
  }
  // Size 0 selects OpenSSL's default buffer size; the pair can fill up, which is why Pump handles
  // partial transfers.
  if (BIO_new_bio_pair(&internalBio, 0, &networkBio, 0) != 1) {
    internalBio = nullptr;
    networkBio = nullptr;
    Reset();
    ERR_clear_error();
    return false;
  }
  SSL_set_bio(ssl, internalBio, internalBio);
  bool ok = true;
  // SNI carries DNS names only, and certificates list addresses separately from names, so a
  // literal address skips SNI and gets the IP check. An empty host fails only when verifying.
  const bool literal = ParseLiteralAddress(host, nullptr);
  if (!literal && !host.empty()) ok = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
  if (verify) {
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (literal)
      ok = ok && X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    else
      ok = ok && !host.empty() && X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
  } else {
    SSL_set_verify(ssl, SSL_VERIFY_NONE, nullptr);
  }
  if (!ok) {
    Reset();
    ERR_clear_error();
    return false;
  }
  SSL_set_connect_state(ssl);
  verify_ = verify;
  serverName_ = host;
  return true;
}

bool SSLSession::HandshakeDone() const { return ssl && SSL_is_init_finished(ssl); }

// The verify result is also X509_V_OK before any certificate has arrived, so it proves nothing
// until the handshake is done.
bool SSLSession::PeerVerified() const {
  return verify_ && HandshakeDone() && SSL_get_verify_result(ssl) == X509_V_OK;
}

bool SSLSession::CertificateRejected() const {
  return verify_ && ssl && SSL_get_verify_result(ssl) != X509_V_OK;
}

bool SSLSession::Pump() {
  if (!ssl || !networkBio) return false;

  // Received bytes first, so that they are decrypted in this same step.
  while (!cipherIn.empty()) {
    const int n = BIO_write(networkBio, cipherIn.data(), static_cast<int>(std::min<size_t>(cipherIn.size(), INT_MAX)));
    if (n > 0) {
      cipherIn.erase(cipherIn.begin(), cipherIn.begin() + n);
      continue;
    }
    // A full pair is no error: the rest stays in cipherIn for the next Pump, once the TLS reads
    // have made room.
    if (!BIO_should_retry(networkBio)) return false;
    break;
  }

  if (!SSL_is_init_finished(ssl)) {
    const int r = SSL_do_handshake(ssl);
    if (r <= 0) {
      const int err = SSL_get_error(ssl, r);
      if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
        // SSL_get_error also consults the thread's error queue, so entries left here could make a
        // later harmless result look fatal.
        ERR_clear_error();
        return false;  // refused certificate, protocol failure or a peer that gave up
      }
    }
  }

  // Tested again rather than in an else branch, because the handshake may have just finished and
  // queued data can then go out in this step.
  if (SSL_is_init_finished(ssl)) {
    while (!plainOut.empty()) {
      const int n = SSL_write(ssl, plainOut.data(), static_cast<int>(std::min<size_t>(plainOut.size(), INT_MAX)));
      if (n > 0) {
        if (static_cast<size_t>(n) > plainOut.size()) return false;
        plainOut.erase(plainOut.begin(), plainOut.begin() + n);
        continue;
      }
      const int err = SSL_get_error(ssl, n);
      // Unwritten bytes stay in plainOut; emptying the pair at the end of this step makes room for
      // them.
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) break;
      ERR_clear_error();
      return false;
    }
    unsigned char buffer[kReadChunk];
    for (int i = 0; i < kReadsPerStep && !peerClosed; ++i) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n > 0) {
        if (onPlaintext) onPlaintext(buffer, n);
        continue;
      }
      const int err = SSL_get_error(ssl, n);
      if (err == SSL_ERROR_ZERO_RETURN) {
        peerClosed = true;
        break;
      }
      if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) break;
      ERR_clear_error();
      return false;
    }
  }

  // Collected last, so that handshake messages and data encrypted above leave in the same step.
  for (;;) {
    const size_t pending = BIO_ctrl_pending(networkBio);
    if (pending == 0) break;
    const size_t old = cipherOut.size();
    cipherOut.resize(old + pending);
    const int n = BIO_read(networkBio, cipherOut.data() + old, static_cast<int>(std::min<size_t>(pending, INT_MAX)));
    if (n <= 0 || static_cast<size_t>(n) != pending) {
      cipherOut.resize(old);
      return false;
    }
  }
  return true;
}

int SSLSession::TakeOutgoing(std::vector<unsigned char>& queue, size_t capacity) {
  if (queue.size() >= capacity || cipherOut.empty()) return 0;
  // With capacity 1000, 900 bytes queued and 250 waiting, 100 move and 150 stay in cipherOut, in
  // order.
  const size_t n = std::min(capacity - queue.size(), cipherOut.size());
  queue.insert(queue.end(), cipherOut.begin(), cipherOut.begin() + n);
  cipherOut.erase(cipherOut.begin(), cipherOut.begin() + n);
  return static_cast<int>(n);
}

}  // namespace Vantir
