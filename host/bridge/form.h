// Parsers for what a visitor sends beside the page name: urlencoded forms, the Cookie header,
// Basic credentials, and the client address behind trusted proxies.
//
// Every input is hostile: parsers are bounded (kMaxArguments), never read past their input and
// report malformed escapes instead of guessing. Pure functions, thread-safe.
#ifndef VYN_HOST_BRIDGE_FORM_H_
#define VYN_HOST_BRIDGE_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/status.h"

namespace host::bridge {

// At most this many arguments (or cookies) are taken from one request; more is refused.
inline constexpr size_t kMaxArguments = 1000;

// Decodes %XX escapes (and "+" as a space when plus_is_space). A "%" not followed by two hex
// digits is malformed: returns false and leaves *out unspecified. Other characters, escaped or
// not by the rules of URLs, are taken as they are.
bool PercentDecode(std::string_view in, bool plus_is_space, std::string* out);

// Appends the arguments of an application/x-www-form-urlencoded text (a query string or a body)
// to *args in order; repeated names are kept. Pieces without "=" are names with an empty value.
// Malformed escapes give Invalid, more than kMaxArguments gives TooLarge.
Status ParseUrlEncoded(std::string_view text, std::vector<NamedValue>* args);

// Appends the cookies of a Cookie header ("a=1; b=2") to *cookies. Values in double quotes lose
// them; pieces without "=" are skipped. Never fails; stops at kMaxArguments.
void ParseCookieHeader(std::string_view header, std::vector<NamedValue>* cookies);

// Reads "Basic <base64 user:password>". Returns false for any other scheme or bad encoding.
bool ParseBasicCredentials(std::string_view header, std::string* user, std::string* password);

// An IPv4 address mapped into IPv6 ("::ffff:192.0.2.1", as a dual-stack listener sees IPv4
// peers) in its IPv4 form; any other text unchanged. Address patterns (allowedIP, trusted
// proxies) are written for the IPv4 form.
std::string CanonicalAddress(std::string_view address);

// The client of a request: the peer address, or, when the peer is one of the trusted proxies,
// the right-most X-Forwarded-For entry that is not itself a trusted proxy. Addresses are
// compared and returned in their canonical form (CanonicalAddress).
std::string ClientAddress(std::string_view peer, std::string_view forwarded_for,
                          const std::vector<std::string>& trusted_proxies);

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"), for
// a value put into a URL path or query.
std::string PercentEncode(std::string_view text);

// HTML-escapes & < > " ' and also { } (so visitor text never forms a braced host tag).
std::string HtmlEscape(std::string_view text);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_FORM_H_
