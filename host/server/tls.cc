#include "host/server/tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace host::server {
namespace {

namespace ssl = boost::asio::ssl;

// Reads the file once first: OpenSSL's own errors for a missing or unreadable file ("system
// lib") tell a site owner less than errno does.
Status Readable(const std::filesystem::path& file, const char* what) {
  if (file.empty()) return Status::Invalid(std::string("no ") + what + " file named");
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    return Status::Invalid(std::string("the ") + what + " " + file.string() + " is a folder");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return Status::IoError(std::string("cannot read the ") + what + " " + file.string() + ": " +
                           std::strerror(errno));
  }
  return Status::Ok();
}

}  // namespace

Status LoadTlsContext(const std::filesystem::path& certificate, const std::filesystem::path& key,
                      ssl::context* context) {
  Status st = Readable(certificate, "certificate");
  if (st.ok()) st = Readable(key, "key");
  if (!st.ok()) return st;
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use);
  // A key with a passphrase fails to load instead of prompting on a terminal nobody watches.
  context->set_password_callback(
      [](size_t, ssl::context::password_purpose) { return std::string(); });
  boost::system::error_code ec;
  context->use_certificate_chain_file(certificate.string(), ec);
  if (ec) {
    return Status::Invalid("the certificate " + certificate.string() +
                           " is not a PEM certificate: " + ec.message());
  }
  context->use_private_key_file(key.string(), ssl::context::pem, ec);
  if (ec && ec.category() == boost::asio::error::get_ssl_category() &&
      ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == X509_R_KEY_VALUES_MISMATCH) {
    return Status::Invalid("the key " + key.string() + " does not belong to the certificate " +
                           certificate.string());
  }
  if (ec) {
    return Status::Invalid("the key " + key.string() +
                           " is not a PEM private key (or needs a "
                           "passphrase): " +
                           ec.message());
  }
  if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
    return Status::Invalid("the key " + key.string() + " does not belong to the certificate " +
                           certificate.string());
  }
  return Status::Ok();
}

}  // namespace host::server
