// Turning a request target into a site path and its arguments, refusing anything unsafe, and the
// way back: a site path and query written as a target for a Location header.
#ifndef VYN_HOST_SERVER_TARGET_H_
#define VYN_HOST_SERVER_TARGET_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/status.h"

namespace host::server {

struct Target {
  std::string path;   // decoded, begins with "/", no "." or ".." segment, no NUL or backslash,
                      // no repeated "/"
  std::string query;  // raw
  std::vector<bridge::NamedValue> arguments;  // decoded query arguments
  // The decoded path had repeated slashes ("//x", "/a%2F%2Fb"), collapsed in path: the page has
  // one name, so the visitor is sent there rather than served under a second one.
  bool collapsed = false;
};

// Invalid for: a target not starting with "/", a malformed percent-escape (path or query),
// a "." or ".." segment (also when encoded), a NUL or backslash, too many arguments.
// NotFound for a segment starting with "." (hidden files are never served).
Status ParseTarget(std::string_view target, Target* out);

// The target naming a decoded path and a raw query: the path percent-encoded where it must be,
// "?" and the query appended when there is one.
std::string EncodeTarget(std::string_view path, std::string_view query);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_TARGET_H_
