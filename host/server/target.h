// Turning a request target into a site path and its arguments, refusing anything unsafe.
#ifndef VYN_HOST_SERVER_TARGET_H_
#define VYN_HOST_SERVER_TARGET_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/status.h"

namespace host::server {

struct Target {
  std::string path;   // decoded, begins with "/", no "." or ".." segment, no NUL or backslash
  std::string query;  // raw
  std::vector<bridge::NamedValue> arguments;  // decoded query arguments
};

// Invalid for: a target not starting with "/", a malformed percent-escape (path or query),
// a "." or ".." segment (also when encoded), a NUL or backslash, too many arguments.
// NotFound for a segment starting with "." (hidden files are never served).
Status ParseTarget(std::string_view target, Target* out);

}  // namespace host::server

#endif  // VYN_HOST_SERVER_TARGET_H_
