/*
 * Carries out the host services a module reaches through callbacks, each working on the CallState
 * of the current call: the request to read, the response to fill, the registration in progress,
 * the page's tag and the configured services. Lookups answer nullopt or null when the state they
 * need is absent, and most writers answer VYN_VUnk or VYN_VUnF. RegisterAction keeps action_retry
 * and pending_action across two calls so that a retry with a grown buffer reuses the first name.
 * The path helpers build on one another: NormalizeSitePath joins and collapses names lexically,
 * ResolveSitePath and ResolveModulePath check the real location on disk, and ResolvePath wraps
 * ResolveModulePath around the module's buffer.
 */
#include "host/bridge/services.h"

#include <algorithm>
#include <cstring>

#include "host/ascii.h"
#include "host/bridge/callbacks.h"
#include "host/bridge/form.h"
#include "host/bridge/module.h"
#include "host/bridge/text_io.h"
#include "host/log.h"

namespace host::bridge {
namespace {

bool HasLineBreak(std::string_view s) {
  // The explicit length 3 puts the NUL into the set; a bare literal would stop at it, and only CR
  // and LF would be searched.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool IsHeaderToken(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    // The NUL test is needed because strchr also finds the terminating NUL of its set, which would
    // otherwise let a NUL byte pass as a token character.
    if (!ok || c == '\0') return false;
  }
  return true;
}

// Maps a header name to its CGI form, e.g. X-Forwarded-For to HTTP_X_FORWARDED_FOR.
std::string CgiName(std::string_view header) {
  std::string name = "HTTP_";
  for (char c : header) {
    if (c == '-') c = '_';
    name.push_back(AsciiUpper(c));
  }
  return name;
}

std::string PageTagName(const CallState* s) { return s->tag ? s->tag->name : std::string(); }

}  // namespace

void WriteLog(CallState* s, std::string_view text, uint32_t kind) {
  std::string line = "module";
  if (kind == VYN_VLgE) line += " error";
  // The request path appears in brackets only when a request is set.
  if (s->request) line += " [" + s->request->path + "]";
  line += ": ";
  // The module may log visitor text: keep every line one line.
  for (char c : text) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  LogLevel level = kind == VYN_VLgE ? LogLevel::kError : LogLevel::kInfo;
  // With hold_log set, the line is queued in held_log with its level instead of being logged now.
  if (s->hold_log) {
    s->held_log.emplace_back(level, std::move(line));
  } else {
    Log(level, line);
  }
  // The page's own log gets the text as the module gave it, line breaks included.
  if (s->response) s->response->log.emplace_back(text);
}

VYNCode ReportError(CallState* s, std::string_view message, std::string_view explanation) {
  // Outside a page there is no response to attach the error to, so the message goes to the server
  // log; the module is answered VYN_OK either way.
  if (s->response == nullptr) {
    LogLine("module error outside a page: " + std::string(message));
    return VYN_OK;
  }
  s->response->errors.push_back({PageTagName(s), std::string(message), std::string(explanation)});
  return VYN_OK;
}

VYNCode RegisterText(CallState* s, VYNCode selector, std::string_view text) {
  if (s->registering == nullptr) return VYN_VUnF;
  Registration* r = s->registering;
  switch (selector) {
    case VYN_VRMN: r->name = text; break;
    case VYN_VRMV: r->version = text; break;
    case VYN_VRMA: r->author = text; break;
    // Any selector other than name, version and author sets the tracking URL.
    default: r->tracking_url = text; break;
  }
  return VYN_OK;
}

VYNCode RegisterTag(CallState* s, std::string_view name, uint32_t flags) {
  if (s->registering == nullptr) return VYN_VUnF;
  if (name.empty()) return VYN_VUnk;
  for (auto& tag : s->registering->tags) {
    // A repeated name only updates the flags and keeps the spelling that was registered first.
    if (EqualsIgnoreCase(tag.name, name)) {  // a second VIni repeats its registrations
      tag.flags = flags;
      return VYN_OK;
    }
  }
  s->registering->tags.push_back({std::string(name), flags});
  return VYN_OK;
}

VYNCode RegisterAction(CallState* s, VYNSlot buffer, VYNSlot capacity_word) {
  if (s->registering == nullptr) return VYN_VUnF;
  if (buffer == 0 || capacity_word == 0) return VYN_VUnk;
  // After a VBtS the module calls again with a grown buffer whose contents it need not have
  // kept, so the name of the first call is used.
  std::string name;
  if (s->action_retry) {
    name = s->pending_action;
  } else if (!ReadInOutText(buffer, capacity_word, &name)) {
    return VYN_VUnk;
  }
  if (name.empty()) return VYN_VUnk;
  std::string path = s->action_prefix;
  path += PercentEncode(name);
  // The path is action_prefix followed by the percent-encoded name. When the buffer is too small,
  // WriteOutText answers VYN_VBtS, which sets action_retry so that the next call takes
  // pending_action instead of reading the buffer.
  VYNCode rc = WriteOutText(buffer, capacity_word, path);
  // Any other answer clears the retry flag, so a later call reads its name afresh.
  s->action_retry = rc == VYN_VBtS;
  s->pending_action = name;
  if (rc == VYN_OK) {
    s->registering->action_name = name;
    s->registering->action_path = path;
  }
  return rc;
}

std::optional<std::string> TagParameter(const CallState* s, std::string_view name, uint32_t index) {
  if (s->tag == nullptr) return std::nullopt;
  for (const auto& p : s->tag->parameters) {
    // Because of &&, index is decremented only on a name match, so index 1 returns the second
    // parameter of that name.
    if (EqualsIgnoreCase(p.name, name) && index-- == 0) return p.value;
  }
  return std::nullopt;
}

std::optional<std::string> FormArgument(const CallState* s, std::string_view name, uint32_t index) {
  if (s->request == nullptr) return std::nullopt;
  for (const auto& a : s->request->form) {
    // An argument posted empty counts as not posted, by name and by position alike.
    if (a.value.empty()) continue;
    if (EqualsIgnoreCase(a.name, name) && index-- == 0) return a.value;
  }
  return std::nullopt;
}

const NamedValue* FormArgumentAt(const CallState* s, uint32_t position) {
  if (s->request == nullptr) return nullptr;
  for (const auto& a : s->request->form) {
    // Example: with a=1, b= and c=3 posted, position 1 is c=3, because the empty b is skipped.
    if (a.value.empty()) continue;
    if (position-- == 0) return &a;
  }
  return nullptr;
}

std::optional<std::string> CgiVariable(const CallState* s, std::string_view name) {
  const Request* r = s->request;
  if (r == nullptr) return std::nullopt;
  // Overrides in cgi are checked first, so they win over every built-in variable below.
  for (const auto& v : r->cgi) {
    if (EqualsIgnoreCase(v.name, name)) return v.value;
  }
  auto is = [&](std::string_view n) { return EqualsIgnoreCase(name, n); };
  if (is("REMOTE_ADDR")) return r->remote_addr;
  if (is("REMOTE_HOST")) {
    // Looked up only when a page asks, on the thread that runs the page.
    if (s->services == nullptr || s->services->host_names == nullptr) return std::string();
    return s->services->host_names->Lookup(r->remote_addr);
  }
  if (is("HTTPS")) {
    if (!r->https) return std::nullopt;
    return std::string("on");
  }
  if (is("SCRIPT_NAME")) return r->path;
  if (is("REQUEST_METHOD")) return r->method;
  if (is("QUERY_STRING")) return r->query;
  if (is("SERVER_NAME")) return r->server_name;
  if (is("SERVER_PORT")) return r->server_port;
  if (is("SERVER_PROTOCOL")) return std::string("HTTP/1.1");
  if (is("GATEWAY_INTERFACE")) return std::string("CGI/1.1");
  if (is("REMOTE_USER")) {
    if (!r->has_credentials) return std::nullopt;
    return r->user;
  }
  if (is("AUTH_TYPE")) {
    // This host's contract: AUTH_TYPE carries the Basic password, as the module expects.
    if (!r->has_credentials) return std::nullopt;
    return r->password;
  }
  // The name must be longer than five characters, so HTTP_ alone matches nothing. The first header
  // whose CGI form matches wins, so HTTP_USER_AGENT finds User-Agent.
  if (name.size() > 5 && EqualsIgnoreCase(name.substr(0, 5), "HTTP_")) {
    for (const auto& h : r->headers) {
      if (EqualsIgnoreCase(h.name, "Authorization")) continue;  // credentials stay out
      if (EqualsIgnoreCase(CgiName(h.name), name)) return h.value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Cookie(const CallState* s, std::string_view name) {
  if (s->request == nullptr) return std::nullopt;
  for (const auto& c : s->request->cookies) {
    // Unlike the other lookups, cookie names are compared case-sensitively.
    if (c.name == name) return c.value;
  }
  return std::nullopt;
}

VYNCode SetStatus(CallState* s, std::string_view digits, std::string_view text) {
  if (s->response == nullptr) return VYN_VUnk;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // Spaces around the digits are trimmed first, and then exactly three decimal digits are
  // required: " 401 " passes, while "4O1" and "4010" do not.
  if (digits.size() != 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return VYN_VUnk;
  }
  int status = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
  // Codes outside 100 to 599, and reason texts with a line break, are refused because they would
  // break the status line.
  if (status < 100 || status > 599 || HasLineBreak(text)) return VYN_VUnk;
  // A status text may repeat the digits ("401 Unauthorized"); keep the phrase only.
  if (text.substr(0, 3) == digits) text.remove_prefix(3);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Example: digits 401 with text "401 Unauthorized" store status 401 and reason "Unauthorized".
  s->response->status = status;
  s->response->reason = std::string(text);
  return VYN_OK;
}

VYNCode AddHeader(CallState* s, std::string_view name, std::string_view value) {
  if (s->response == nullptr) return VYN_VUnk;
  // A header with a line break would let text split the response: refused, never cleaned.
  if (!IsHeaderToken(name) || HasLineBreak(value)) {
    LogWarning("module header refused: " + std::string(name.substr(0, 64)));
    return VYN_VUnk;
  }
  // The host frames the response itself.
  for (std::string_view framing : {"Content-Length", "Transfer-Encoding", "Connection"}) {
    if (EqualsIgnoreCase(name, framing)) return VYN_VUnk;
  }
  if (EqualsIgnoreCase(name, "Content-Type")) {
    // Content-Type replaces the response's type instead of adding a second header.
    s->response->content_type = std::string(value);
    return VYN_OK;
  }
  // Other headers are appended, so repeats such as several Set-Cookie headers all stay.
  s->response->headers.push_back({std::string(name), std::string(value)});
  return VYN_OK;
}

std::string VirtualHost(const CallState* s) {
  // A configured virtual host wins over the Host the visitor sent; with neither, the answer is
  // empty.
  if (s->services && !s->services->virtual_host.empty()) return s->services->virtual_host;
  return s->request ? s->request->server_name : std::string();
}

std::string FilesFolder(const CallState* s) {
  if (s->services == nullptr || s->services->files_folder.empty()) return std::string();
  std::string path = s->services->files_folder.string();
  // The trailing slash turns /srv/files into /srv/files/.
  if (path.back() != '/') path.push_back('/');  // the module appends a file name directly
  return path;
}

bool NormalizeSitePath(std::string_view page_folder, std::string_view name,
                       std::string* site_path) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return false;
  // A name starting with / is taken from the site root. Otherwise page_folder's own trailing slash
  // leads to a doubled slash, which the skip of empty parts below absorbs.
  std::string joined =
      name.front() == '/' ? std::string(name) : std::string(page_folder) + "/" + std::string(name);
  std::vector<std::string> parts;
  size_t start = 0;
  // Using <= lets the last part after the final slash be read. Example: page_folder /quiz/ with
  // ./old/../form.txt gives /quiz/form.txt.
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string part = joined.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;  // above the site
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  // A name that collapses to the site root itself, such as quiz/.., is refused.
  if (parts.empty()) return false;
  site_path->clear();
  for (const auto& p : parts) *site_path += "/" + p;
  return true;
}

bool ResolveSitePath(const std::filesystem::path& site_folder, std::string_view page_folder,
                     std::string_view name, std::filesystem::path* resolved) {
  std::string site_path;
  if (site_folder.empty() || !NormalizeSitePath(page_folder, name, &site_path)) return false;
  std::filesystem::path path = site_folder;
  path += site_path;
  // A symbolic link inside the site may point out of it: compare the real location too.
  std::error_code ec;
  // weakly_canonical follows links on the existing part of the path, so the comparison sees where
  // the file would really be.
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  std::string root = site_folder.string();
  std::string real_text = real.string();
  // The character after the root must be a slash, so a sibling folder such as /srv/site2 does not
  // pass for root /srv/site.
  if (real_text.compare(0, root.size(), root) != 0 ||
      (real_text.size() > root.size() && real_text[root.size()] != '/')) {
    return false;
  }
  *resolved = path;
  return true;
}

bool ResolveModulePath(const std::filesystem::path& site_folder, std::string_view page_folder,
                       std::string_view name, std::filesystem::path* resolved) {
  // A module writes where the site's owner told it to, beside the page: an absolute name or a
  // step up is never that, even when it would land inside the site again.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) {
    return false;
  }
  for (size_t start = 0; start <= name.size();) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    if (name.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  if (name.back() == '/') return false;  // a folder, never a file
  std::string site_path;
  std::error_code ec;
  // The root is made canonical so that a site folder named through a link compares like its real
  // place; the returned path is built on that real root.
  const std::filesystem::path root = std::filesystem::canonical(site_folder, ec);
  if (ec || !NormalizeSitePath(page_folder, name, &site_path)) return false;
  const std::string root_text = root.string();
  auto inside = [&root_text](const std::filesystem::path& p) {
    const std::string text = p.string();
    return text.compare(0, root_text.size(), root_text) == 0 &&
           (text.size() == root_text.size() || text[root_text.size()] == '/');
  };
  // Every symbolic link on the way must lead to an existing place inside the site: a dangling
  // link would be followed by the file's creation to wherever it points.
  std::filesystem::path path = root;
  // symlink_status does not follow links, so each link on the way is seen and checked itself.
  for (const auto& part : std::filesystem::path(site_path).relative_path()) {
    path /= part;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(status)) break;  // nothing further exists to follow
    if (std::filesystem::is_symlink(status)) {
      // canonical fails on a dangling link, so a link pointing at nothing is refused just like one
      // leading out of the site.
      const std::filesystem::path target = std::filesystem::canonical(path, ec);
      if (ec || !inside(target)) return false;
    }
  }
  path = root;
  path += site_path;
  // The final check compares the real location of the whole path, including any missing tail, with
  // the root.
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  if (ec || !inside(real)) return false;
  *resolved = path;
  return true;
}

VYNCode ResolvePath(CallState* s, VYNSlot buffer, VYNSlot size_word) {
  std::string name;
  // Missing services or an unreadable buffer answer VYN_VUnk. A refused name answers VYN_VNAu and
  // is logged, cut to 256 characters.
  if (s->services == nullptr || !ReadInOutText(buffer, size_word, &name)) return VYN_VUnk;
  std::filesystem::path resolved;
  if (!ResolveModulePath(s->services->site_folder, s->page_folder, name, &resolved)) {
    LogWarning("module path refused: " + name.substr(0, 256));
    return VYN_VNAu;
  }
  // The answer is whatever WriteOutText gives for writing the resolved path back into the same
  // buffer.
  return WriteOutText(buffer, size_word, resolved.string());
}

std::optional<std::string> GetPreference(const CallState* s, std::string_view name) {
  if (s->services == nullptr || s->services->preferences == nullptr) return std::nullopt;
  // The call's region selects the entry, so the same name in two regions is kept apart.
  return s->services->preferences->Get(s->region, name);
}

VYNCode SetPreference(CallState* s, std::string_view name, std::string_view value) {
  if (s->services == nullptr || s->services->preferences == nullptr) return VYN_VUnk;
  Status st = s->services->preferences->Set(s->region, name, value);
  // A failed save is logged here and answered VYN_VUnk; Clear below answers VYN_VUnk on failure
  // without a log line.
  if (!st.ok()) LogError("preference not stored: " + st.message());
  return st.ok() ? VYN_OK : VYN_VUnk;
}

VYNCode ClearPreference(CallState* s, std::string_view name) {
  if (s->services == nullptr || s->services->preferences == nullptr) return VYN_VUnk;
  Status st = s->services->preferences->Clear(s->region, name);
  return st.ok() ? VYN_OK : VYN_VUnk;
}

}  // namespace host::bridge
