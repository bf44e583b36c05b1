// Building the request a page is processed for from what a client sent, without a socket: the
// connection hands over the request line and header fields as parsed, the body, the peer address
// and the local port, and gets back a bridge::Request or the reply that refuses it.
//
// The refusals, in the order they are checked:
//   405  a method other than GET, HEAD and POST (with Allow)
//   400  a malformed or repeated Host; a target that is not a safe site path
//   404  a hidden file (a path segment starting with ".")
//   301  a path with repeated slashes, to the one path (308 for a post: method and body kept)
//   301  a plain HTTP request when HTTPS is asked for, to the same target over HTTPS (308 for a
//        post)
//   403  an unsafe request (POST) sent from another origin
//   415  a body that is not an urlencoded form
//   400  a malformed escape in the body
//   413  too many arguments, or a name or value longer than max_value_bytes once decoded
//
// Pure functions of their arguments; thread-safe.
#ifndef VYN_HOST_SERVER_REQUEST_BUILDER_H_
#define VYN_HOST_SERVER_REQUEST_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/server/limits.h"

namespace host::server {

// An answer the host writes itself, with no page processed.
struct Reply {
  int status = 200;
  std::vector<bridge::NamedValue> headers;  // Allow, Location
  std::string message;                      // plain text for the visitor; may be empty
};

// What a client sent, as the HTTP parser read it. The views must outlive BuildRequest.
struct RequestFields {
  std::string_view method;                  // as sent, e.g. "POST"
  std::string_view target;                  // the request target, e.g. "/a.html?x=1"
  std::vector<bridge::NamedValue> headers;  // every field in order, as sent
  std::string_view body;
  std::string_view peer;    // the address the connection comes from
  uint16_t local_port = 0;  // the port it reached
  bool tls = false;         // it came over TLS
};

// Who is believed, and how much is taken.
struct RequestPolicy {
  std::vector<std::string> trusted_proxies;  // peers whose X-Forwarded-For (-Proto) is believed
  // Other origins whose unsafe requests are accepted, e.g. "https://www.example.org"
  // (checked with NormalizeOrigin when the configuration is read).
  std::vector<std::string> trusted_origins;
  size_t max_value_bytes = kDefaultMaxValueBytes;  // one argument's name or value, decoded
  std::string server_name;  // SERVER_NAME when the request has no Host (the listen address)
  // Non-zero: a request that did not come over HTTPS (directly, or by a trusted proxy's
  // X-Forwarded-Proto) is redirected to this port over HTTPS.
  uint16_t https_redirect_port = 0;
};

// Fills *request from fields and returns true, or sets *refusal and returns false (*request is
// then unspecified). request->https tells whether the visitor came over HTTPS: the connection
// is TLS, or a trusted proxy says so in X-Forwarded-Proto.
bool BuildRequest(RequestFields fields, const RequestPolicy& policy, bridge::Request* request,
                  Reply* refusal);

// Splits a Host header value into its host and port. A valid Host is a registered name
// (letters, digits, "-", ".", "_", "~"), an IPv4 address or an IPv6 address in brackets,
// optionally followed by ":" and a port up to 65535. Anything else (user info, spaces, ";",
// ",", escapes) returns false: the host is copied into cookie domains and the virtual host name.
bool ParseHost(std::string_view value, std::string* host, std::string* port);

// An origin ("scheme://host[:port]", as the Origin header and trusted_origins write it) in one
// spelling: scheme and host in lower case, the port always present ("http://a.b:80"). False for
// anything else ("null", a path, user info, an unknown scheme without a port).
bool NormalizeOrigin(std::string_view origin, std::string* normalized);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_REQUEST_BUILDER_H_
