#include "tests/support/test_cert.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>

namespace harness {

namespace {
std::filesystem::path freshName(const char* what) {
  return std::filesystem::temp_directory_path() /
         ("mazerace-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
          std::to_string(std::random_device{}()) + ".pem");
}
}  // namespace

TestCert::TestCert() {
  key_ = EVP_RSA_gen(2048);
  cert_ = X509_new();
  X509_set_version(cert_, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert_), std::random_device{}() & 0x7fffffff);
  X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
  X509_set_pubkey(cert_, key_);
  X509_NAME* name = X509_get_subject_name(cert_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                             -1, -1, 0);
  X509_set_issuer_name(cert_, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                            std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"},
                            std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert_, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert_, key_, EVP_sha256());
  pem_ = freshName("ca");
  FILE* f = std::fopen(pem_.c_str(), "w");
  PEM_write_X509(f, cert_);
  std::fclose(f);
}

TestCert::~TestCert() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
  std::error_code ec;
  std::filesystem::remove(pem_, ec);
  if (!keyPem_.empty()) std::filesystem::remove(keyPem_, ec);
}

const std::filesystem::path& TestCert::keyFile() {
  if (keyPem_.empty()) {
    keyPem_ = freshName("key");
    int fd = ::open(keyPem_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    FILE* f = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (f) {
      PEM_write_PrivateKey(f, key_, nullptr, nullptr, 0, nullptr, nullptr);
      std::fclose(f);
    }
  }
  return keyPem_;
}

}  // namespace harness
