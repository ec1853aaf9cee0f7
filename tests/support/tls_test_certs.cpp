// Run-time test certificates built with the OpenSSL API.
#include "tests/support/tls_test_certs.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Vantir::Test {

namespace {

// Builds X.509 certificates and their P-256 keys in memory through OpenSSL, so that TLS tests need
// no stored key files. MakeAuthority and MakeServer both go through Build, which fills in the
// fields, adds the extensions and signs with the issuer's key or, without an issuer, with the new
// key itself. A failure in key creation, extensions or signing gives an object whose valid() is
// false, so callers test that. An authority has to be made before the server certificates it
// signs. WritePem then gives a client the certificate to trust, and MakeServerContext gives a
// server its certificate and key.
long NextSerial() {
  // The counter is atomic, so certificates made on several threads still get different serials;
  // the first is 1001.
  static std::atomic<long> serial{1000};
  return ++serial;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context supplies the certificate itself, which the "hash" value of the subject key
  // identifier needs to reach the public key.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
  X509_EXTENSION_free(ext);
  return ok;
}

// Hands over both the certificate and the key, or null for both. The caller owns them.
void Build(const std::string& cn, const std::string& san, bool authority,
                      const TestCertificate* issuer, int daysValid, X509** outCert, EVP_PKEY** outKey) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), NextSerial());
    if (daysValid >= 0) {
      // The start lies an hour back, so a small clock difference doesn't make a new certificate
      // not yet valid.
      X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
      X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * daysValid);
    } else {
      // The start moves back as well, to stay before the end: -1 gives a certificate valid from 11
      // days ago until yesterday.
      X509_gmtime_adj(X509_getm_notBefore(cert), 86400L * (daysValid - 10));
      X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * daysValid);
    }
    // The key has to be in place before the subject key identifier is added, as that is a hash of
    // it.
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    // When self-signed, the certificate's own subject is copied as issuer, so the subject name
    // must be filled in first.
    X509* issuerCert = issuer ? issuer->cert() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    if (authority) {
      ok = AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE") &&
           AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      ok = AddExtension(cert, issuerCert, NID_basic_constraints, "CA:FALSE") &&
           (san.empty() || AddExtension(cert, issuerCert, NID_subject_alt_name, san)) &&
           AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    }
    ok = ok && AddExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    EVP_PKEY* signer = issuer ? issuer->key() : key;
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's length, hence the test for more than zero.
    ok = ok && X509_sign(cert, signer, EVP_sha256()) > 0;
  }
  if (!ok) {
    // Both free functions accept null, which covers the case where just one of the two was
    // created.
    X509_free(cert);
    EVP_PKEY_free(key);
    cert = nullptr;
    key = nullptr;
  }
  *outCert = cert;
  *outKey = key;
}

}  // namespace

TestCertificate::TestCertificate(TestCertificate&& other) noexcept
    : cert_(std::exchange(other.cert_, nullptr)), key_(std::exchange(other.key_, nullptr)) {}

TestCertificate& TestCertificate::operator=(TestCertificate&& other) noexcept {
  // Without this test a self-move would free the very certificate and key it is about to keep.
  if (this != &other) {
    X509_free(cert_);
    EVP_PKEY_free(key_);
    cert_ = std::exchange(other.cert_, nullptr);
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

TestCertificate::~TestCertificate() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

TestCertificate TestCertificate::MakeAuthority(const std::string& commonName) {
  TestCertificate result;
  Build(commonName, "", true, nullptr, 30, &result.cert_, &result.key_);
  return result;
}

TestCertificate TestCertificate::MakeServer(const std::string& commonName, const std::vector<std::string>& dnsNames,
                                            const std::vector<std::string>& ipAddresses,
                                            const TestCertificate* issuer, int daysValid) {
  std::string san;
  // Joins the entries in OpenSSL's text form: the names "a.test" and "b.test" become
  // "DNS:a.test,DNS:b.test". With no entries the text stays empty and Build leaves the extension
  // out.
  auto add = [&san](const char* kind, const std::string& value) {
    if (!san.empty()) san.append(",");
    san.append(kind).append(value);
  };
  for (const auto& d : dnsNames) add("DNS:", d);
  for (const auto& ip : ipAddresses) add("IP:", ip);
  TestCertificate result;
  Build(commonName, san, false, issuer, daysValid, &result.cert_, &result.key_);
  return result;
}

bool TestCertificate::WritePem(const std::string& path) const {
  if (!cert_) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = PEM_write_X509(f, cert_) == 1;
  // fclose stands first so that the file is closed even after a failed write; its result counts
  // because buffered data may fail only then.
  return std::fclose(f) == 0 && ok;
}

SSL_CTX* TestCertificate::MakeServerContext() const {
  if (!valid()) return nullptr;
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  // The context takes its own references, so it may outlive this object. With the certificate
  // loaded first, loading the key also checks that the two match. The caller frees the returned
  // context.
  if (SSL_CTX_use_certificate(ctx, cert_) != 1 || SSL_CTX_use_PrivateKey(ctx, key_) != 1) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace Vantir::Test
