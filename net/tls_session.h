// TLS client sessions run over the program's own non-blocking sockets: OpenSSL talks only to a
// memory BIO pair, and the HTTP client moves bytes between the session's queues and its socket.
// One process-wide client context holds the shared SSL_CTX (system trust store, TLS 1.2 or later).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;

namespace Vantir {

// The shared client context. Thread-safe; the context is created on first use and a failed creation
// is retried by the next call.
class TlsClientContext {
 public:
  static TlsClientContext& Instance();

  // The client SSL_CTX, or null when it cannot be created.
  SSL_CTX* Get();

  // Adds the certificates of a PEM file to the trusted roots (an internal certificate authority);
  // false when the file cannot be read or the context cannot be created.
  bool AddTrustedCertificates(const std::string& pemPath);

  ~TlsClientContext();

 private:
  TlsClientContext() = default;
  std::mutex mutex_;
  SSL_CTX* ctx_ = nullptr;
};

// One TLS connection's state. Used by one request at a time (no lock of its own); it travels with its
// connection into the socket pool and back, so a reused connection continues without a handshake.
class SSLSession {
 public:
  SSLSession() = default;
  SSLSession(const SSLSession&) = delete;
  SSLSession& operator=(const SSLSession&) = delete;
  ~SSLSession();

  // Receives decrypted application data; set by the request that currently uses the session.
  std::function<void(unsigned char* data, int length)> onPlaintext;

  SSL* ssl = nullptr;
  BIO* networkBio = nullptr;   // outer end of the pair, owned here
  BIO* internalBio = nullptr;  // inner end, attached to ssl and freed with it

  std::vector<unsigned char> cipherOut;  // encrypted bytes waiting for the socket
  std::vector<unsigned char> plainOut;   // application bytes waiting to be encrypted
  std::vector<unsigned char> cipherIn;   // bytes from the socket waiting for TLS

  // Set once the peer's close_notify has been read: no more application data will come.
  bool peerClosed = false;

  // Creates the SSL object and BIO pair in client mode. Sends the host name (SNI) unless it is a
  // literal address; with verify set, the peer's chain is checked against the trusted roots and its
  // certificate against the host name or address. False on failure (the session is then reset).
  bool Setup(SSL_CTX* ctx, const std::string& host, bool verify);

  // Frees the SSL state without sending a close notification.
  void Reset();

  // One step of TLS work: feeds received bytes in, advances the handshake, encrypts plainOut,
  // hands decrypted data to onPlaintext and collects outgoing bytes. False on a fatal error,
  // including a refused certificate.
  bool Pump();

  // Moves encrypted bytes to the end of the caller's send queue, filling it up to `capacity` bytes;
  // returns the number moved.
  int TakeOutgoing(std::vector<unsigned char>& queue, size_t capacity);

  bool HandshakeDone() const;
  // True once the handshake has finished with verification on and the peer's chain and name passed;
  // a session set up without verification never counts as verified.
  bool PeerVerified() const;
  // True when verification is on and the peer's certificate or name has failed it.
  bool CertificateRejected() const;
  // The name given to Setup (sent as SNI and, when verifying, checked against the certificate).
  const std::string& ServerName() const { return serverName_; }
  bool HasQueuedBytes() const { return !cipherOut.empty() || !plainOut.empty() || !cipherIn.empty(); }

 private:
  bool verify_ = false;
  std::string serverName_;
};

}  // namespace Vantir
