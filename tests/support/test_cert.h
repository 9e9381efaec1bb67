// A self-signed certificate for localhost and 127.0.0.1, made for one test
// run: its certificate file is what a client trusts (the setting "web.caFile"),
// its key and certificate serve a loopback HTTPS server, in memory or as files.
// The files go when the object goes.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>

namespace harness {

class TestCert {
 public:
  TestCert();
  ~TestCert();
  TestCert(const TestCert&) = delete;
  TestCert& operator=(const TestCert&) = delete;

  X509* cert() const { return cert_; }
  EVP_PKEY* key() const { return key_; }
  // The certificate as a PEM file.
  const std::filesystem::path& pemFile() const { return pem_; }
  // The private key as a PEM file readable by its owner only (made on first use).
  const std::filesystem::path& keyFile();

 private:
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::filesystem::path pem_, keyPem_;
};

}  // namespace harness
