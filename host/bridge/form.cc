/*
 * Decodes and builds the text forms a web request carries: percent-escaped form data, cookie
 * headers, Basic credentials and the client address behind proxies, plus escaping for URLs and
 * HTML. Each parser writes into outputs the caller owns. PercentDecode and ParseBasicCredentials
 * report bad input by returning false, and ParseUrlEncoded by returning a Status.
 * ParseCookieHeader instead skips pieces it cannot use. No state is kept between calls.
 */
#include "host/bridge/form.h"

#include <algorithm>
#include <boost/url/encode.hpp>
#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <boost/url/pct_string_view.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace host::bridge {
namespace {

namespace urls = boost::urls;

// Only spaces and tabs are removed, so a CR or LF left in a header value stays part of the text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Padding is optional and leftover bits under a byte are dropped: "QQ" gives 16 then 16, so acc is
// 1040 after 12 bits, and (1040 >> 4) & 0xFF is 65, one byte 'A'. Any character after the first
// '=' other than '=' fails.
bool Base64Decode(std::string_view in, std::string* out) {
  out->clear();
  uint32_t acc = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < in.size() && in[i] != '='; ++i) {
    int v = Base64Value(in[i]);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  for (; i < in.size(); ++i) {
    if (in[i] != '=') return false;
  }
  return true;
}

}  // namespace

bool PercentDecode(std::string_view in, bool plus_is_space, std::string* out) {
  // Only the escapes are checked: browsers send characters such as { } | [ ] and raw UTF-8
  // unescaped in paths and queries, which the strict URL grammar would refuse.
  auto checked = urls::make_pct_string_view(urls::string_view(in.data(), in.size()));
  // This fails only when a '%' is not followed by two hex digits.
  if (!checked) return false;
  urls::encoding_opts options;
  options.space_as_plus = plus_is_space;
  out->clear();
  checked->decode(options, urls::string_token::assign_to(*out));
  return true;
}

// The pieces are split here, not by the URL library's query parser: that parser follows the
// strict URL grammar and refuses query strings browsers really send (see PercentDecode).
Status ParseUrlEncoded(std::string_view text, std::vector<NamedValue>* args) {
  // Empty pieces from "&&" are neither counted nor stored. Arguments appended before a failure
  // stay in args, since args is never cleared.
  size_t count = 0;
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    if (++count > kMaxArguments) return Status::TooLarge("too many form arguments");
    // A piece without '=' becomes a name with an empty value, so "flag" gives name "flag" and
    // value "".
    size_t eq = piece.find('=');
    NamedValue arg;
    if (!PercentDecode(piece.substr(0, eq), true, &arg.name) ||
        (eq != std::string_view::npos && !PercentDecode(piece.substr(eq + 1), true, &arg.value))) {
      return Status::Invalid("malformed percent-escape in form data");
    }
    args->push_back(std::move(arg));
  }
  return Status::Ok();
}

void ParseCookieHeader(std::string_view header, std::vector<NamedValue>* cookies) {
  size_t count = 0;
  // Past kMaxArguments cookies the rest are ignored without error, unlike ParseUrlEncoded, which
  // fails.
  while (!header.empty() && count < kMaxArguments) {
    size_t semi = header.find(';');
    std::string_view piece = Trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = Trim(piece.substr(0, eq));
    std::string_view value = Trim(piece.substr(eq + 1));
    if (name.empty()) continue;
    // A value that is a single '"' is kept as it is, because the quotes are removed only when both
    // ends have one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    cookies->push_back({std::string(name), std::string(value)});
    ++count;
  }
}

bool ParseBasicCredentials(std::string_view header, std::string* user, std::string* password) {
  header = Trim(header);
  // The scheme match ignores case and needs the space; extra spaces after it are trimmed before
  // decoding.
  if (header.size() < 6 || !EqualsIgnoreCase(header.substr(0, 6), "Basic ")) return false;
  std::string decoded;
  if (!Base64Decode(Trim(header.substr(6)), &decoded)) return false;
  // The split is at the first colon, so the password may itself contain colons.
  size_t colon = decoded.find(':');
  if (colon == std::string::npos) return false;
  *user = decoded.substr(0, colon);
  *password = decoded.substr(colon + 1);
  return true;
}

std::string CanonicalAddress(std::string_view address) {
  // Every request passes here, most of them from IPv4 peers: only an IPv6 form has a ":".
  if (address.find(':') == std::string_view::npos) return std::string(address);
  auto v6 = urls::parse_ipv6_address(urls::string_view(address.data(), address.size()));
  // Other IPv6 texts, and ones that do not parse, are returned exactly as given, so the
  // trusted-proxy list must use the same spelling.
  if (v6 && v6->is_v4_mapped()) {
    auto b = v6->to_bytes();  // ::ffff:a.b.c.d: the IPv4 address is the last four bytes
    return urls::ipv4_address(urls::ipv4_address::bytes_type{{b[12], b[13], b[14], b[15]}})
        .to_string();
  }
  return std::string(address);
}

std::string ClientAddress(std::string_view peer_address, std::string_view forwarded_for,
                          const std::vector<std::string>& trusted_proxies) {
  std::string peer = CanonicalAddress(peer_address);
  auto trusted = [&](std::string_view addr) {
    return std::find(trusted_proxies.begin(), trusted_proxies.end(), CanonicalAddress(addr)) !=
           trusted_proxies.end();
  };
  // The forwarded header is used only when the direct peer is itself a trusted proxy.
  if (!trusted(peer) || Trim(forwarded_for).empty()) return peer;
  // Walk from the right: each hop a trusted proxy appended; the first untrusted one is the client.
  std::string_view rest = forwarded_for;
  std::string_view candidate;
  while (!rest.empty()) {
    size_t comma = rest.rfind(',');
    std::string_view hop = Trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    if (hop.empty()) continue;
    candidate = hop;
    if (!trusted(hop)) break;
  }
  // A hop that is too long, or that has characters other than hex digits, '.' and ':', falls back
  // to the peer.
  if (candidate.empty() || candidate.size() > 45) return peer;
  for (char c : candidate) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
              c == '.' || c == ':';
    if (!ok) return peer;  // not an address: keep the peer
  }
  return CanonicalAddress(candidate);
}

std::string PercentEncode(std::string_view text) {
  // Only letters, digits, '-', '.', '_' and '~' stay as they are; a space becomes %20.
  return urls::encode(urls::string_view(text.data(), text.size()), urls::unreserved_chars);
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '{': out += "&#123;"; break;
      case '}': out += "&#125;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace host::bridge
