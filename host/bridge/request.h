// The request a page is processed for, and the response it builds.
//
// These are plain values with no I/O: the HTTP server fills a Request from the wire, the
// `vynhost render` command and the tests fill one by hand, and the page processor and the module
// bridge read it and write the Response. One Request/Response pair belongs to one page and is
// used by one thread at a time.
#ifndef VYN_HOST_BRIDGE_REQUEST_H_
#define VYN_HOST_BRIDGE_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ascii.h"

namespace host::bridge {

// A name and a value: a form argument, a cookie, a header, a page variable.
struct NamedValue {
  std::string name;
  std::string value;
};

struct Request {
  std::string method = "GET";    // GET, HEAD or POST
  std::string path = "/";        // decoded URL path of the page, e.g. "/polls/index.html"
  std::string query;             // the raw query string, without "?"
  std::vector<NamedValue> form;  // query arguments then urlencoded body arguments, in order
  std::vector<NamedValue> cookies;
  std::vector<NamedValue> headers;  // request headers as sent (the Authorization header included)
  std::string remote_addr = "127.0.0.1";  // the client, after trusted-proxy resolution
  std::string server_name = "localhost";  // the Host header without its port
  std::string server_port = "80";
  bool https = false;            // the visitor came over HTTPS (directly or through a proxy)
  bool has_credentials = false;  // Basic credentials were sent
  std::string user;              // their user name
  std::string password;          // their password
  std::vector<NamedValue> cgi;   // extra or overriding CGI variables (the render command)
};

// One error the module reported for a tag (a VSEI pair).
struct ErrorReport {
  std::string tag;          // the tag it was reported for, as written in the page
  std::string message;      // the module's text (HTML)
  std::string explanation;  // the module's text (HTML)
};

// A mail that a vynSendMail tag sent (or tried to).
struct SentMail {
  std::string server;
  std::string from;
  std::string to;
  std::string subject;
  std::string body;
  bool delivered = false;
  std::string error;  // why it was not delivered
};

struct Response {
  int status = 200;
  std::string reason;               // empty: the standard reason phrase
  std::vector<NamedValue> headers;  // in order; several Set-Cookie are kept
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<ErrorReport> errors;
  std::vector<NamedValue> page_variables;  // names compared ignoring ASCII case
  std::vector<std::string> log;            // VWtL lines of this page
  std::vector<SentMail> mails;
  bool failed = false;     // a module tag ended the page (fail closed)
  uint32_t fail_code = 0;  // the result code it returned

  const std::string* PageVariable(std::string_view name) const;
  void SetPageVariable(std::string_view name, std::string_view value);
  // The first header of that name (ASCII case ignored), or null.
  const std::string* Header(std::string_view name) const;
};

// Names of tags, attributes, variables and headers ignore ASCII case.
using host::EqualsIgnoreCase;

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_REQUEST_H_
