/*
 * Sends each request by path to the module's action, the preferences page, a 404, or page
 * processing. A page is cut into segments by the scanner, and a classifier chosen by Mode decides
 * which names count as tags. Host tags run through a TagScope, and module tags go to the module as
 * a CallState whose output is scanned again. One Run per page carries the request, the clock
 * reading, the region and the stop flag through every nested Process, Include and tag call. A
 * failing module tag sets that flag and marks the response failed, and ErrorPage then replaces the
 * body.
 */
#include "host/page/processor.h"

#include <fstream>
#include <sstream>

#include "host/ascii.h"
#include "host/bridge/callbacks.h"
#include "host/bridge/form.h"
#include "host/bridge/services.h"
#include "host/log.h"
#include "host/page/host_tags.h"
#include "host/page/scanner.h"
#include "host/page/status_page.h"

namespace host::page {

using bridge::CallState;
using bridge::EqualsIgnoreCase;
using bridge::NamedValue;
using bridge::Request;
using bridge::Response;

namespace {

// Reads the file only if it is a regular file no larger than kMaxPageBytes, and the size is
// checked before the file is opened. Used for the error template, which is read by filesystem path
// rather than through the site's files.
bool ReadFileBounded(const std::filesystem::path& path, std::string* text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxPageBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  *text = buf.str();
  return true;
}

// Keeps the trailing slash: "/quiz/page.html" gives "/quiz/", and a path with no slash gives "/".
std::string FolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string("/")
                                         : std::string(path.substr(0, slash + 1));
}

// Comparing every byte, so the time taken says nothing about where a guess went wrong.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // A length mismatch sets diff before the loop, and the loop still covers every byte of a,
  // reading 0 past the end of b. For "secret" against "secre", diff starts at 1 and stays
  // non-zero.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  }
  return diff == 0;
}

// The module answers an action with a whole HTTP response (status line, headers, blank line,
// body); the host takes its status and content headers and frames the rest itself.
void ApplyModuleResponse(const std::string& output, Response* response) {
  // Output that does not begin with "HTTP/" is the whole body, and status and content type keep
  // the values they had.
  if (output.compare(0, 5, "HTTP/") != 0) {
    response->body = output;
    return;
  }
  // A CRLF blank line is looked for first, then a bare LF one. skip is that separator's length, so
  // the body starts right after it.
  size_t end = output.find("\r\n\r\n");
  size_t skip = 4;
  if (end == std::string::npos) {
    end = output.find("\n\n");
    skip = 2;
  }
  if (end == std::string::npos) {
    response->body = output;
    return;
  }
  std::istringstream head(output.substr(0, end));
  std::string line;
  bool first = true;
  while (std::getline(head, line)) {
    // getline splits on LF only, so a CR left over from CRLF is trimmed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      size_t sp = line.find(' ');
      // The status is the three characters after the first space: "HTTP/1.0 302 Found" gives 302.
      // Text that atoi reads as 0, or any number outside 100..599, leaves the status unchanged.
      if (sp != std::string::npos && line.size() >= sp + 4) {
        int status = std::atoi(line.substr(sp + 1, 3).c_str());
        if (status >= 100 && status <= 599) response->status = status;
      }
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (EqualsIgnoreCase(name, "Content-Type")) {
      response->content_type = value;
    } else if (EqualsIgnoreCase(name, "Expires") || EqualsIgnoreCase(name, "Last-Modified") ||
               EqualsIgnoreCase(name, "Location") || EqualsIgnoreCase(name, "Set-Cookie") ||
               EqualsIgnoreCase(name, "Content-Encoding")) {
      // Appended rather than replaced, so several Set-Cookie lines all survive in their order.
      response->headers.push_back({name, value});
    }
    // Server, Date, Content-Length, MIME-Version, URI: the host writes its own.
  }
  response->body = output.substr(end + skip);
}

}  // namespace

// Per-page state that lives on ProcessPageText's stack and is reached by pointer from every nested
// call. Once stopped is set, each enclosing Process loop stops appending.
struct Processor::Run {
  const Request& request;
  Response* response;
  std::string page_folder;
  std::string region;
  LocalTime now;
  bool stopped = false;
  uint32_t module_tags = 0;  // module tags called so far: the next one's place in the page
};

Processor::Processor(const bridge::HostServices* services, const bridge::Module* module,
                     ProcessorOptions options)
    : services_(services),
      module_(module),
      options_(std::move(options)),
      files_(services->site_folder) {
  // The default region comes first, so it heads the preferences list. Configured names follow in
  // their order, duplicates included.
  region_names_.emplace_back(kDefaultRegion);
  for (const auto& r : options_.regions) region_names_.push_back(r.name);
}

std::string Processor::RegionFor(std::string_view path) const {
  const Region* best = nullptr;
  size_t best_len = 0;
  for (const auto& r : options_.regions) {
    for (const auto& prefix : r.prefixes) {
      // The comparison is strict, so the longest prefix wins and a tie keeps the first one found.
      // An empty prefix never wins. For "/polls/x/y.html" with prefixes "/polls/" and "/polls/x/",
      // the second (9 bytes) is chosen.
      if (prefix.size() > best_len && path.substr(0, prefix.size()) == prefix) {
        best = &r;
        best_len = prefix.size();
      }
    }
  }
  return best ? best->name : std::string(kDefaultRegion);
}

void Processor::Handle(const Request& request, Response* response) const {
  std::string_view path = request.path;
  // The action prefix and the preferences path are tested before the reserved prefix, so those
  // paths are reached even where they fall under it.
  if (path.substr(0, bridge::kActionPrefix.size()) == bridge::kActionPrefix) {
    ProcessAction(request, response);
  } else if (path == kPreferencesPath) {
    Preferences(request, response);
  } else if (path.substr(0, bridge::kReservedPrefix.size()) == bridge::kReservedPrefix) {
    SimplePage(response, 404, "There is no such page.");
  } else {
    ProcessPage(request, response);
  }
}

void Processor::ProcessPage(const Request& request, Response* response) const {
  std::string text;
  // A missing file and one over the size limit get the same 404.
  if (!files_.Read(request.path, kMaxPageBytes, &text)) {
    SimplePage(response, 404, "There is no such page.");
    return;
  }
  ProcessPageText(request, text, response);
}

void Processor::ProcessPageText(const Request& request, std::string_view text,
                                Response* response) const {
  // The clock is read once, so every date and time tag on the page, included files too, shows the
  // same moment.
  Run run{request, response, FolderOf(request.path), RegionFor(request.path), options_.clock()};
  std::string body = Process(text, Mode::kPage, 0, &run);
  // Whatever body was built before the failure is dropped, and the error page takes its place.
  if (response->failed) {
    ErrorPage(response);
    return;
  }
  response->body = std::move(body);
}

// One host tag being run: what its handler sees of the page request and of this processor.
class Processor::TagScope final : public HostTagContext {
 public:
  // Made on RunHostTag's stack for a single handler call. The Run it points to must outlive it.
  TagScope(const Processor* processor, Mode mode, bool for_module, int depth, Run* run)
      : processor_(processor), mode_(mode), for_module_(for_module), depth_(depth), run_(run) {}

  const Request& request() const override { return run_->request; }
  Response* response() override { return run_->response; }
  const LocalTime& now() const override { return run_->now; }
  // True only for a value inside a module tag's attribute, where vynArg hands over the text
  // unescaped.
  bool arguments_as_typed() const override { return for_module_; }
  std::string Include(std::string_view file) override {
    return processor_->Include(file, depth_, run_);
  }
  std::string ExpandBody(std::string_view body) override {
    // A body written by a module stays under the module's rules.
    Mode inner = mode_ == Mode::kModuleOutput ? Mode::kModuleOutput : Mode::kHostTagsOnly;
    return processor_->Process(body, inner, depth_, run_);
  }
  void SendMail(const mail::MailMessage& message) override { processor_->SendMail(message, run_); }

 private:
  const Processor* processor_;
  Mode mode_;
  bool for_module_;
  int depth_;
  Run* run_;
};

// In page text and host-tags-only text every host tag runs; in module output only rows with
// in_module_output run.
bool Processor::Expands(const HostTag& tag, Mode mode) {
  return mode != Mode::kModuleOutput || tag.in_module_output;
}

std::string Processor::Process(std::string_view text, Mode mode, int depth, Run* run) const {
  // A host tag not allowed in this mode becomes kNone here and is not looked up as a module tag,
  // so it stays text.
  Classifier classify = [this, mode](std::string_view name) {
    if (const HostTag* tag = FindHostTag(name)) {
      return Expands(*tag, mode) ? tag->kind : TagKind::kNone;
    }
    // The module is called from page text only, never again from its own body or output.
    if (mode == Mode::kPage && module_ != nullptr) {
      if (const bridge::TagRegistration* tag = module_->FindTag(name)) {
        return tag->container() ? TagKind::kContainer : TagKind::kStandalone;
      }
    }
    return TagKind::kNone;
  };
  // kModuleOutput stays as it is, and the other two modes become kHostTagsOnly for attribute
  // values.
  Mode inner = mode == Mode::kModuleOutput ? Mode::kModuleOutput : Mode::kHostTagsOnly;
  std::string out;
  for (Segment& seg : Scan(text, classify)) {
    // After a module tag fails, nothing more of this text is appended or run, host tags included.
    if (run->stopped) break;
    if (!seg.is_tag) {
      out += seg.text;
      continue;
    }
    // The classifier knows only host tags and the module's: no row means a module tag.
    const HostTag* host_tag = FindHostTag(seg.name);
    for (auto& attr : seg.attributes) {
      // host_tag == nullptr is passed as for_module, so only a module tag's own attributes get
      // vynArg as typed.
      attr.value = ExpandAttributeValue(attr.value, inner, host_tag == nullptr, depth, run);
    }
    // A null pointer marks a standalone tag, which is not the same as a container with an empty
    // body.
    const std::string* body = seg.has_body ? &seg.body : nullptr;
    if (host_tag != nullptr) {
      out += RunHostTag(*host_tag, seg.attributes, body, mode, false, depth, run);
    } else {
      out += ModuleTag(seg.name, std::move(seg.attributes), body, depth, run);
    }
  }
  return out;
}

std::string Processor::ExpandAttributeValue(std::string_view value, Mode mode, bool for_module,
                                            int depth, Run* run) const {
  // With no brace in the value there is nothing to expand, and the value is copied as it is.
  if (value.find('{') == std::string_view::npos) return std::string(value);
  Classifier classify = [mode](std::string_view name) {
    const HostTag* tag = FindHostTag(name);
    // Only rows with in_attributes that this mode allows are accepted, and always as standalone,
    // since a value has no room for a body.
    return tag != nullptr && tag->in_attributes && Expands(*tag, mode) ? TagKind::kStandalone
                                                                       : TagKind::kNone;
  };
  // Each tag's result is appended as it is: what it yields is never scanned again.
  std::string out;
  for (Segment& seg : ScanBraced(value, classify)) {
    if (!seg.is_tag) {
      out += seg.text;
      continue;
    }
    for (auto& attr : seg.attributes) {
      // Inner values are expanded first with the same mode and for_module. So in a module tag's
      // attribute, a vynArg nested in vynGet's defaultValue still arrives unescaped.
      attr.value = ExpandAttributeValue(attr.value, mode, for_module, depth, run);
    }
    out +=
        RunHostTag(*FindHostTag(seg.name), seg.attributes, nullptr, mode, for_module, depth, run);
  }
  return out;
}

std::string Processor::RunHostTag(const HostTag& tag, const std::vector<NamedValue>& attrs,
                                  const std::string* body, Mode mode, bool for_module, int depth,
                                  Run* run) const {
  TagScope scope(this, mode, for_module, depth, run);
  return tag.handler(attrs, body, &scope);
}

std::string Processor::Include(std::string_view file, int depth, Run* run) const {
  // depth counts nesting. With the default of 8, a page that includes itself is processed at
  // depths 1 through 8, and the ninth include yields the marker, which gives eight brackets on
  // each side.
  if (depth + 1 > options_.max_include_depth) {
    LogWarning("vynInclude nested deeper than " + std::to_string(options_.max_include_depth) +
               " in " + run->request.path);
    return "<!-- vynInclude: nested too deep -->";
  }
  std::string site_path;
  std::string text;
  // Names resolve against run->page_folder, which stays the top page's folder even inside an
  // included file.
  if (!bridge::NormalizeSitePath(run->page_folder, file, &site_path) ||
      !files_.Read(site_path, kMaxPageBytes, &text)) {
    LogWarning("vynInclude: no file \"" + std::string(file.substr(0, 256)) + "\" for " +
               run->request.path);
    return "<!-- vynInclude: file not found -->";
  }
  // Processed as page text, so an included file may hold module tags.
  return Process(text, Mode::kPage, depth + 1, run);
}

void Processor::SendMail(const mail::MailMessage& m, Run* run) const {
  // The record is built before the checks, so every attempt lands in response->mails, whether
  // refused, failed or never sent.
  bridge::SentMail record{m.server, m.from, m.to, m.subject, m.body, false, ""};
  Status st = mail::CheckMessage(m);
  if (st.ok() && options_.mailer != nullptr) st = options_.mailer->Send(m);
  // With no mailer set, a valid message counts as undelivered and no error is recorded.
  record.delivered = st.ok() && options_.mailer != nullptr;
  if (!st.ok()) {
    record.error = st.message();
    LogError("vynSendMail in " + run->request.path + ": " + st.message());
  }
  run->response->mails.push_back(std::move(record));
}

std::string Processor::ModuleTag(const std::string& name, std::vector<NamedValue> attrs,
                                 const std::string* body, int depth, Run* run) const {
  bridge::TagCall call;
  call.name = name;
  call.parameters = std::move(attrs);
  if (body != nullptr) {
    call.has_body = true;
    // Only host tags in the body run before the call; module tags inside it stay text.
    call.body = Process(*body, Mode::kHostTagsOnly, depth, run);
  }
  CallState state(VYN_VTag, services_, &run->request, run->response);
  state.tag = &call;
  // The counter goes up on every call, failing ones included.
  state.tag_place = run->module_tags++;
  state.region = run->region;
  state.page_folder = run->page_folder;
  VYNCode rc = module_->Send(&state);
  if (rc != VYN_OK) {
    // Fail closed: nothing of this page is shown but the error page.
    run->stopped = true;
    run->response->failed = true;
    run->response->fail_code = rc;
    LogLine("tag <" + name + "> in " + run->request.path + " answered " + bridge::CodeText(rc));
    return std::string();
  }
  // Scanned again at the same depth in kModuleOutput, so module tags in the output stay text.
  return Process(state.output, Mode::kModuleOutput, depth, run);
}

void Processor::ErrorPage(Response* response) const {
  int status = response->status;
  // A status of 400 or more set by the module stands with its reason. Otherwise fail_code picks
  // the status (VNAu gives 403, VNtF gives 404, anything else 500), and the reason is cleared so
  // the default phrase is used.
  if (status < 400) {
    switch (response->fail_code) {
      case VYN_VNAu: status = 403; break;
      case VYN_VNtF: status = 404; break;
      default: status = 500; break;
    }
    response->reason.clear();
  }
  response->status = status;
  // A 401 keeps the module's challenge; other headers of a failed page are dropped but cookies.
  std::vector<NamedValue> kept;
  for (auto& h : response->headers) {
    if (EqualsIgnoreCase(h.name, "Set-Cookie") ||
        (status == 401 && EqualsIgnoreCase(h.name, "WWW-Authenticate"))) {
      kept.push_back(std::move(h));
    }
  }
  response->headers = std::move(kept);
  response->content_type = "text/html; charset=utf-8";
  // The module's messages are its own HTML (it escapes what it quotes), shown as written.
  std::string errors;
  for (const auto& e : response->errors) {
    errors += "<div class=\"vyn-error\">\n<p class=\"vyn-message\">" + e.message +
              "</p>\n<p class=\"vyn-explanation\">" + e.explanation + "</p>\n</div>\n";
  }
  if (errors.empty()) errors = "<p>This page cannot be shown.</p>\n";
  std::string page;
  if (!options_.error_template.empty() && ReadFileBounded(options_.error_template, &page)) {
    std::string title = bridge::HtmlEscape(
        std::to_string(status) + " " +
        (response->reason.empty() ? std::string(ReasonPhrase(status)) : response->reason));
    // The title is HTML-escaped but the error blocks are not.
    for (auto [marker, text] : {std::pair<std::string, std::string>{"<!--vyn:status-->", title},
                                {"<!--vyn:errors-->", errors}}) {
      for (size_t at = page.find(marker); at != std::string::npos;
           at = page.find(marker, at + text.size())) {
        page.replace(at, marker.size(), text);
      }
    }
  } else {
    page = StatusPageHtml(status, response->reason, errors);
  }
  response->body = std::move(page);
}

void Processor::ProcessAction(const Request& request, Response* response) const {
  // An empty registered action path never matches, even an empty request path.
  if (module_ == nullptr || module_->registration().action_path.empty() ||
      request.path != module_->registration().action_path) {
    SimplePage(response, 404, "There is no such page.");
    return;
  }
  CallState state(VYN_VAct, services_, &request, response);
  state.action_name = request.path;
  state.region = RegionFor(request.path);
  VYNCode rc = module_->Send(&state);
  if (rc != VYN_OK) {
    response->failed = true;
    response->fail_code = rc;
    ErrorPage(response);
    return;
  }
  ApplyModuleResponse(state.output, response);
}

void Processor::Preferences(const Request& request, Response* response) const {
  // Without a password or a module the page answers 404, as if it were absent.
  if (options_.admin_password.empty() || module_ == nullptr) {
    SimplePage(response, 404, "There is no such page.");
    return;
  }
  // Only the password is compared in constant time; the user name is compared ordinarily.
  if (!request.has_credentials || request.user != "admin" ||
      !ConstantTimeEquals(request.password, options_.admin_password)) {
    SimplePage(response, 401, "The preferences page needs the administrator's password.");
    response->headers.push_back(
        {"WWW-Authenticate", "Basic realm=\"vynhost preferences\", charset=\"UTF-8\""});
    return;
  }
  std::string region(kDefaultRegion);
  // The first non-empty region field wins. With none, the default region is used.
  for (const auto& a : request.form) {
    if (a.name == "region" && !a.value.empty()) {
      region = a.value;
      break;
    }
  }
  bool known = false;
  // An unknown region is refused before the module is called.
  for (const auto& r : region_names_) known = known || r == region;
  if (!known) {
    SimplePage(response, 404, "There is no such region.");
    return;
  }
  std::string notice;
  // The preferences are applied before the form is fetched, so the form shown reflects what was
  // just saved.
  if (request.method == "POST") {
    CallState apply(VYN_VSPr, services_, &request, response);
    apply.region = region;
    VYNCode rc = module_->Send(&apply);
    notice = rc == VYN_OK ? "<p class=\"vyn-notice\">Saved.</p>\n"
                          : "<p class=\"vyn-notice\">The module refused the preferences.</p>\n";
  }
  CallState form(VYN_VGPr, services_, &request, response);
  form.region = region;
  // The return code is ignored, and form.output is used whatever the module answered.
  module_->Send(&form);

  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tag preferences</title>"
      "</head>\n<body>\n<h1>Tag preferences: " +
      bridge::HtmlEscape(module_->registration().name) + "</h1>\n" + notice +
      "<form method=\"get\" action=\"" + std::string(kPreferencesPath) +
      "\">Region: <select name=\"region\">";
  for (const auto& name : region_names_) {
    std::string n = bridge::HtmlEscape(name);
    page +=
        "<option value=\"" + n + "\"" + (name == region ? " selected" : "") + ">" + n + "</option>";
  }
  // The region is percent-encoded into the post URL so a submit returns to the same region; names
  // are HTML-escaped where they appear as text.
  page +=
      "</select> <input type=\"submit\" value=\"Show\"></form>\n<form method=\"post\" "
      "action=\"" +
      std::string(kPreferencesPath) + "?region=" + bridge::PercentEncode(region) + "\">\n" +
      form.output +
      "\n<p><input type=\"submit\" name=\"vynApply\" value=\"Apply\"></p>\n</form>\n"
      "</body></html>\n";
  response->status = 200;
  response->content_type = "text/html; charset=utf-8";
  response->headers.push_back({"Cache-Control", "no-store"});
  response->body = std::move(page);
}

}  // namespace host::page
