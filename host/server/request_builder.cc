#include "host/server/request_builder.h"

#include <algorithm>
#include <boost/url/authority_view.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>
#include <charconv>

#include "host/bridge/form.h"
#include "host/server/target.h"

namespace host::server {
namespace {

namespace urls = boost::urls;
using bridge::EqualsIgnoreCase;
using bridge::NamedValue;

urls::string_view View(std::string_view s) { return urls::string_view(s.data(), s.size()); }

bool Refuse(Reply* refusal, int status, std::string message, std::vector<NamedValue> headers = {}) {
  refusal->status = status;
  refusal->message = std::move(message);
  refusal->headers = std::move(headers);
  return false;
}

bool IsRegNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The fields an unsafe request is judged by.
struct Provenance {
  std::string_view sec_fetch_site;  // empty: not sent
  std::string_view origin;          // empty: not sent
  bool has_sec_fetch_site = false;
  bool has_origin = false;
};

// Browsers send Sec-Fetch-Site on every request and Origin on every post; a form on another
// site posting here carries the visitor's Basic credentials and cookies, so only a post from
// this origin (or a trusted one) is taken. A client that sends neither is no browser acting
// for someone else (curl, a test): it is let through.
bool FromAcceptedOrigin(const Provenance& p, const std::string& own_origin,
                        const RequestPolicy& policy) {
  std::string origin;
  bool origin_ok = p.has_origin && NormalizeOrigin(p.origin, &origin);
  if (origin_ok) {
    for (const auto& trusted : policy.trusted_origins) {
      std::string t;
      if (NormalizeOrigin(trusted, &t) && t == origin) return true;
    }
  }
  if (p.has_sec_fetch_site) {
    return EqualsIgnoreCase(p.sec_fetch_site, "same-origin") ||
           EqualsIgnoreCase(p.sec_fetch_site, "none");
  }
  if (p.has_origin) return origin_ok && origin == own_origin;
  return true;
}

// The common Host, a name or IPv4 address with an optional port, read without the URL grammar:
// every request has one. False for anything else (brackets, escapes...), which the full parse
// then judges.
bool ParsePlainHost(std::string_view value, std::string* host, std::string* port) {
  size_t colon = value.find(':');
  std::string_view name = value.substr(0, colon);
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsRegNameChar)) return false;
  std::string_view digits;
  if (colon != std::string_view::npos) {
    digits = value.substr(colon + 1);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        number > 65535) {
      return false;
    }
  }
  host->assign(name);
  port->assign(digits);
  return true;
}

}  // namespace

bool ParseHost(std::string_view value, std::string* host, std::string* port) {
  if (ParsePlainHost(value, host, port)) return true;
  auto authority = urls::parse_authority(View(value));
  if (!authority || authority->has_userinfo()) return false;
  urls::string_view name = authority->encoded_host();
  switch (authority->host_type()) {
    case urls::host_type::ipv4:
    case urls::host_type::ipv6: break;
    case urls::host_type::name:
      // Narrower than the URL grammar's registered name, which also allows escapes and
      // ! $ & ' ( ) * + , ; = : a ";" would end the cookie domain and start an attribute.
      if (name.empty()) return false;
      for (char c : name) {
        if (!IsRegNameChar(c)) return false;
      }
      break;
    default:  // IPvFuture, or nothing
      return false;
  }
  urls::string_view digits = authority->port();
  if (!digits.empty()) {
    unsigned number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number > 65535) return false;
  }
  *host = std::string(name);
  *port = std::string(digits);
  return true;
}

bool NormalizeOrigin(std::string_view origin, std::string* normalized) {
  auto parsed = urls::parse_uri(View(origin));
  if (!parsed || !parsed->has_authority() || !parsed->encoded_path().empty() ||
      parsed->has_query() || parsed->has_fragment()) {
    return false;
  }
  urls::url url(*parsed);
  url.normalize();  // scheme and host in lower case
  std::string host, port;
  if (!ParseHost(std::string_view(url.encoded_authority()), &host, &port)) return false;
  std::string default_port;
  switch (url.scheme_id()) {
    case urls::scheme::http: default_port = "80"; break;
    case urls::scheme::https: default_port = "443"; break;
    default: return false;
  }
  *normalized = std::string(url.scheme()) + "://" + host + ":" +
                (port.empty() ? default_port : std::to_string(std::stoul(port)));
  return true;
}

bool BuildRequest(RequestFields fields, const RequestPolicy& policy, bridge::Request* request,
                  Reply* refusal) {
  bool post = fields.method == "POST";
  if (fields.method != "GET" && fields.method != "HEAD" && !post) {
    return Refuse(refusal, 405, "", {{"Allow", "GET, HEAD, POST"}});
  }

  const std::string* host_field = nullptr;
  const std::string* content_type = nullptr;
  std::string forwarded_for;
  std::string_view forwarded_proto;
  Provenance provenance;
  for (const auto& field : fields.headers) {
    const std::string& name = field.name;
    if (EqualsIgnoreCase(name, "Host")) {
      if (host_field != nullptr) return Refuse(refusal, 400, "The request names two hosts.");
      host_field = &field.value;
    } else if (EqualsIgnoreCase(name, "Cookie")) {
      bridge::ParseCookieHeader(field.value, &request->cookies);
    } else if (EqualsIgnoreCase(name, "Authorization")) {
      request->has_credentials =
          bridge::ParseBasicCredentials(field.value, &request->user, &request->password);
    } else if (EqualsIgnoreCase(name, "X-Forwarded-For")) {
      forwarded_for += (forwarded_for.empty() ? "" : ",") + field.value;
    } else if (EqualsIgnoreCase(name, "X-Forwarded-Proto")) {
      forwarded_proto = field.value;
    } else if (EqualsIgnoreCase(name, "Origin")) {
      provenance.has_origin = true;
      provenance.origin = field.value;
    } else if (EqualsIgnoreCase(name, "Sec-Fetch-Site")) {
      provenance.has_sec_fetch_site = true;
      provenance.sec_fetch_site = field.value;
    } else if (EqualsIgnoreCase(name, "Content-Type")) {
      content_type = &field.value;
    }
  }
  std::string host, port;
  if (host_field != nullptr && !host_field->empty() && !ParseHost(*host_field, &host, &port)) {
    return Refuse(refusal, 400, "The Host header is malformed.");
  }

  Target target;
  Status st = ParseTarget(fields.target, &target);
  if (st.IsNotFound()) return Refuse(refusal, 404, "");
  if (!st.ok()) return Refuse(refusal, 400, "");
  if (target.collapsed) {
    // Sent on rather than served here: the path names the login cookie and realm, and relative
    // links resolve against it, so a page has one path only.
    return Refuse(refusal, post ? 308 : 301, "",
                  {{"Location", EncodeTarget(target.path, target.query)}});
  }

  std::string peer = bridge::CanonicalAddress(fields.peer);
  request->remote_addr = bridge::ClientAddress(peer, forwarded_for, policy.trusted_proxies);
  bool behind_proxy = std::find(policy.trusted_proxies.begin(), policy.trusted_proxies.end(),
                                peer) != policy.trusted_proxies.end();
  // The scheme the visitor used decides the own origin of a post and whether cookies get Secure.
  request->https = fields.tls || (behind_proxy && EqualsIgnoreCase(forwarded_proto, "https"));
  if (policy.https_redirect_port != 0 && !request->https) {
    std::string name = host.empty() ? policy.server_name : host;
    if (name.find(':') != std::string::npos && name.front() != '[') name = "[" + name + "]";
    std::string location = "https://" + name;
    if (policy.https_redirect_port != 443)
      location += ":" + std::to_string(policy.https_redirect_port);
    return Refuse(refusal, post ? 308 : 301, "",
                  {{"Location", location + EncodeTarget(target.path, target.query)}});
  }
  if (post) {
    std::string scheme = request->https ? "https" : "http";
    std::string own_origin;
    if (host.empty() || !NormalizeOrigin(scheme + "://" + std::string(*host_field), &own_origin)) {
      own_origin.clear();  // no Host: no Origin can match but a trusted one
    }
    if (!FromAcceptedOrigin(provenance, own_origin, policy)) {
      return Refuse(refusal, 403, "This site does not accept forms sent from other sites.");
    }
  }

  request->form = std::move(target.arguments);
  if (post && !fields.body.empty()) {
    std::string_view kForm = "application/x-www-form-urlencoded";
    std::string_view type = content_type ? std::string_view(*content_type) : std::string_view();
    if (type.size() < kForm.size() || !EqualsIgnoreCase(type.substr(0, kForm.size()), kForm)) {
      return Refuse(refusal, 415, "");
    }
    st = bridge::ParseUrlEncoded(fields.body, &request->form);
    if (st.IsTooLarge()) return Refuse(refusal, 413, "The form has too many fields.");
    if (!st.ok()) return Refuse(refusal, 400, "");
  }
  // Counted decoded: that is what the module stores, so one value cannot grow every page that
  // shows it by the megabyte.
  for (const auto& arg : request->form) {
    if (arg.name.size() > policy.max_value_bytes || arg.value.size() > policy.max_value_bytes) {
      return Refuse(refusal, 413,
                    "A value sent is longer than this site accepts (" +
                        std::to_string(policy.max_value_bytes) + " bytes).");
    }
  }

  request->method = std::string(fields.method);
  request->path = std::move(target.path);
  request->query = std::move(target.query);
  request->server_name = host.empty() ? policy.server_name : host;
  request->server_port = std::to_string(fields.local_port);
  request->headers = std::move(fields.headers);
  return true;
}

}  // namespace host::server
