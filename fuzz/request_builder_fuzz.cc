// A whole request as a client may send it: the request line, header fields and a body, split the
// way the HTTP parser hands them to the request builder. Nothing may crash, and an accepted
// request never names a path outside the site or keeps a malformed Host.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/server/request_builder.h"

namespace {

// The next line of text (without its "\n"), advancing *rest past it.
std::string_view NextLine(std::string_view* rest) {
  size_t end = rest->find('\n');
  std::string_view line = rest->substr(0, end);
  rest->remove_prefix(end == std::string_view::npos ? rest->size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  host::server::RequestFields fields;
  std::string_view line = NextLine(&rest);
  size_t space = line.find(' ');
  fields.method = line.substr(0, space);
  std::string_view target =
      space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  fields.target = target.substr(0, target.find(' '));  // the version after it is not needed
  // Header fields up to an empty line; the rest is the body.
  while (!rest.empty()) {
    std::string_view field = NextLine(&rest);
    if (field.empty()) break;
    size_t colon = field.find(':');
    std::string_view name = field.substr(0, colon);
    std::string_view value =
        colon == std::string_view::npos ? std::string_view() : field.substr(colon + 1);
    fields.headers.push_back({std::string(name), std::string(value)});
  }
  fields.body = rest;
  fields.peer = "::ffff:127.0.0.1";
  fields.local_port = 8080;

  host::server::RequestPolicy policy;
  policy.trusted_proxies = {"127.0.0.1"};
  policy.trusted_origins = {"https://www.example.org"};
  policy.max_value_bytes = 64;
  policy.server_name = "127.0.0.1";

  host::bridge::Request request;
  host::server::Reply refusal;
  if (host::server::BuildRequest(fields, policy, &request, &refusal)) {
    const std::string& path = request.path;
    if (path.empty() || path.front() != '/' || path.find("/../") != std::string::npos ||
        path.find("//") != std::string::npos || path.find('\0') != std::string::npos) {
      __builtin_trap();
    }
    // The server name goes into cookie domains: it must be a Host the builder accepts.
    std::string host, port;
    if (request.server_name != policy.server_name &&
        !host::server::ParseHost(request.server_name, &host, &port)) {
      __builtin_trap();
    }
    for (const auto& arg : request.form) {
      if (arg.name.size() > policy.max_value_bytes || arg.value.size() > policy.max_value_bytes) {
        __builtin_trap();
      }
    }
  } else if (refusal.status < 300 || refusal.status > 499) {
    __builtin_trap();
  }
  return 0;
}
