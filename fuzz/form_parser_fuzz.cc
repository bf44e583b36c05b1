// Visitor-supplied request parts: form bodies, query strings, cookies, credentials, request
// targets and forwarded addresses. None may crash or read past its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/form.h"
#include "host/server/target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::bridge::NamedValue> args;
  host::Status st = host::bridge::ParseUrlEncoded(text, &args);
  if (st.ok() && args.size() > host::bridge::kMaxArguments) __builtin_trap();
  std::vector<host::bridge::NamedValue> cookies;
  host::bridge::ParseCookieHeader(text, &cookies);
  std::string user, password;
  host::bridge::ParseBasicCredentials(text, &user, &password);
  host::server::Target target;
  if (host::server::ParseTarget(text, &target).ok()) {
    // An accepted path never holds a step upwards or a NUL.
    if (target.path.find("/../") != std::string::npos ||
        target.path.find('\0') != std::string::npos) {
      __builtin_trap();
    }
  }
  host::bridge::ClientAddress("127.0.0.1", text, {"127.0.0.1"});
  std::string escaped = host::bridge::HtmlEscape(text);
  if (escaped.find_first_of("<>{}\"'") != std::string::npos) __builtin_trap();
  return 0;
}
