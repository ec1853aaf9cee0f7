// Certificates made at run time for TLS tests: a test certificate authority, leaf certificates it
// signs (with DNS names and IP addresses) and self-signed certificates, all with P-256 keys.
#pragma once

#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct ssl_ctx_st SSL_CTX;

namespace Vantir::Test {

// A certificate with its private key; owns both.
class TestCertificate {
 public:
  TestCertificate() = default;
  TestCertificate(TestCertificate&& other) noexcept;
  TestCertificate& operator=(TestCertificate&& other) noexcept;
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;
  ~TestCertificate();

  // A self-signed certificate authority.
  static TestCertificate MakeAuthority(const std::string& commonName);
  // A server certificate for the names (DNS) and addresses (IPv4/IPv6 text), signed by `issuer`,
  // or self-signed when issuer is null. `daysValid` may be negative to make an expired one.
  static TestCertificate MakeServer(const std::string& commonName, const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ipAddresses, const TestCertificate* issuer,
                                    int daysValid = 30);

  bool valid() const { return cert_ && key_; }
  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }

  // Writes the certificate as PEM; false on failure.
  bool WritePem(const std::string& path) const;
  // A server context presenting this certificate (and the issuer's, when given, as chain).
  SSL_CTX* MakeServerContext() const;

 private:
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace Vantir::Test
