// The TLS side of the server: a server context loaded from the PEM certificate chain and private
// key the configuration names, with the checks `vynhost check` reports (missing or unreadable
// file, not PEM, key not matching the certificate). Protocols older than TLS 1.2 are off.
//
// A loaded context is read-only and shared by every TLS connection; Asio's ssl::context is safe
// for that once set up.
#ifndef VYN_HOST_SERVER_TLS_H_
#define VYN_HOST_SERVER_TLS_H_

#include <boost/asio/ssl/context.hpp>
#include <filesystem>

#include "host/status.h"

namespace host::server {

// Loads certificate (a chain, server certificate first) and key into *context. On failure the
// message names the file and what is wrong with it.
Status LoadTlsContext(const std::filesystem::path& certificate, const std::filesystem::path& key,
                      boost::asio::ssl::context* context);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_TLS_H_
