// The page processor: turns a request and a page of the site into a response.
//
// It knows no sockets: the HTTP server, the `vynhost render` command and the tests call it the
// same way. A page's text is scanned for the host's own tags (host_tags.h, one row each) and the
// module's. A module tag has the host tags in its attributes and body expanded first, then goes
// to the module (VTag). Inside those attributes vynArg gives the value as the visitor typed it,
// for the module escapes what it writes; in page text, in ordinary HTML and in a module's body it
// is HTML-escaped, braces included. An expanded value is never scanned again, so visitor text
// cannot become a tag either way. The module's output is scanned once more, for the host tags
// the table lets a module write (vynGet, vynDate, vynTime, vynSendMail, and in their attributes
// the same, never vynArg or vynInclude). A vynSendMail tag's attributes and body are plain text:
// their character references are decoded once its host tags have run, so a module writes stored
// values escaped and the mail still carries them exactly. A module tag that answers non-zero
// ends the page with an error page. Requests under the reserved prefix reach the module's action
// (VAct) and the preferences page (VGPr / VSPr).
//
// A Processor is shared by every server thread; it holds no per-request state and its methods
// are thread-safe as long as the module and the services it points at are.
#ifndef VYN_HOST_PAGE_PROCESSOR_H_
#define VYN_HOST_PAGE_PROCESSOR_H_

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/call_state.h"
#include "host/bridge/module.h"
#include "host/bridge/request.h"
#include "host/bridge/site_files.h"
#include "host/mail/mailer.h"
#include "host/page/date_tokens.h"

namespace host::page {

struct HostTag;

// The largest page or include file read.
inline constexpr uintmax_t kMaxPageBytes = 4u << 20;
// How deep vynInclude may nest (a page that includes itself stops here).
inline constexpr int kDefaultMaxIncludeDepth = 8;
// The region every path belongs to unless a configured region claims it.
inline constexpr std::string_view kDefaultRegion = "site";
inline constexpr std::string_view kPreferencesPath = "/_vyn/preferences";

// A named set of site path prefixes; the longest matching prefix decides a path's region.
struct Region {
  std::string name;
  std::vector<std::string> prefixes;
};

struct ProcessorOptions {
  std::vector<Region> regions;
  int max_include_depth = kDefaultMaxIncludeDepth;
  std::function<LocalTime()> clock = LocalNow;
  mail::Mailer* mailer = nullptr;        // null: vynSendMail records the mail, sends nothing
  std::string admin_password;            // empty: the preferences page is off
  std::filesystem::path error_template;  // optional HTML with <!--vyn:status--> and
                                         // <!--vyn:errors--> markers
};

class Processor {
 public:
  // REQUIRES: services (and module, when not null) outlive the Processor.
  Processor(const bridge::HostServices* services, const bridge::Module* module,
            ProcessorOptions options);

  // Answers a request for a page, the action or the preferences page (by request.path; a page
  // path names an .html/.htm file of the site). Fills *response completely.
  void Handle(const bridge::Request& request, bridge::Response* response) const;

  // Processes page text as if it were the page at request.path (tests and fuzzing).
  void ProcessPageText(const bridge::Request& request, std::string_view text,
                       bridge::Response* response) const;

  // The region of a site path.
  std::string RegionFor(std::string_view path) const;
  const std::vector<std::string>& region_names() const { return region_names_; }

 private:
  struct Run;
  class TagScope;
  // What the text being scanned is. Page text may hold module tags; the attributes and body of a
  // module tag hold host tags only; module output holds the host tags a module may write.
  enum class Mode { kPage, kHostTagsOnly, kModuleOutput };

  void ProcessPage(const bridge::Request& request, bridge::Response* response) const;
  void ProcessAction(const bridge::Request& request, bridge::Response* response) const;
  void Preferences(const bridge::Request& request, bridge::Response* response) const;

  // Whether a host tag runs in text of this mode (its row's in_module_output).
  static bool Expands(const HostTag& tag, Mode mode);
  std::string Process(std::string_view text, Mode mode, int depth, Run* run) const;
  // Expands the braced host tags of one attribute value. for_module: the value is a module
  // tag's attribute, where vynArg gives the value as typed.
  std::string ExpandAttributeValue(std::string_view value, Mode mode, bool for_module, int depth,
                                   Run* run) const;
  std::string RunHostTag(const HostTag& tag, const std::vector<bridge::NamedValue>& attrs,
                         const std::string* body, Mode mode, bool for_module, int depth,
                         Run* run) const;
  std::string ModuleTag(const std::string& name, std::vector<bridge::NamedValue> attrs,
                        const std::string* body, int depth, Run* run) const;
  std::string Include(std::string_view file, int depth, Run* run) const;
  void SendMail(const mail::MailMessage& message, Run* run) const;
  void ErrorPage(bridge::Response* response) const;

  const bridge::HostServices* services_;
  const bridge::Module* module_;
  ProcessorOptions options_;
  bridge::SiteFiles files_;
  std::vector<std::string> region_names_;
};

}  // namespace host::page

#endif  // VYN_HOST_PAGE_PROCESSOR_H_
