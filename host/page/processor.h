// The page processor: turns a request and a page of the site into a response.
//
// It knows no sockets: the HTTP server, the `vynhost render` command and the tests call it the
// same way. A page's text is scanned for tags; host tags are expanded here, module tags are sent
// to the module (VTag) with their attributes and body expanded first, and the module's output is
// scanned again for the few host tags a module may write (vynGet, vynDate, vynTime,
// vynSendMail). A module tag that answers non-zero ends the page with an error page.
// Requests under the reserved prefix reach the module's action (VAct) and the preferences page
// (VGPr / VSPr).
//
// A Processor is shared by every worker thread; it holds no per-request state and its methods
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
  mail::Mailer* mailer = nullptr;          // null: vynSendMail records the mail, sends nothing
  std::string admin_password;              // empty: the preferences page is off
  std::filesystem::path error_template;    // optional HTML with <!--vyn:status--> and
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

  // True when processing this page text may block: it names a module tag, vynSendMail (SMTP) or
  // vynInclude (whose file may name either). Other pages do only quick work and may be
  // processed on a network thread instead of the worker pool.
  bool MayBlock(std::string_view text) const;

  // The region of a site path.
  std::string RegionFor(std::string_view path) const;
  const std::vector<std::string>& region_names() const { return region_names_; }

 private:
  struct Run;
  enum class Mode { kPage, kHostTagsOnly, kModuleOutput };

  void ProcessPage(const bridge::Request& request, bridge::Response* response) const;
  void ProcessAction(const bridge::Request& request, bridge::Response* response) const;
  void Preferences(const bridge::Request& request, bridge::Response* response) const;

  std::string Process(std::string_view text, Mode mode, int depth, Run* run) const;
  std::string ExpandAttributeValue(std::string_view value, Mode mode, int depth, Run* run) const;
  std::string HostTag(const std::string& name, const std::vector<bridge::NamedValue>& attrs,
                      const std::string* body, Mode mode, int depth, Run* run) const;
  std::string ModuleTag(const std::string& name, std::vector<bridge::NamedValue> attrs,
                        const std::string* body, int depth, Run* run) const;
  std::string Include(std::string_view file, int depth, Run* run) const;
  std::string SendMail(const std::vector<bridge::NamedValue>& attrs, const std::string& body,
                       Run* run) const;
  void ErrorPage(bridge::Response* response) const;

  const bridge::HostServices* services_;
  const bridge::Module* module_;
  ProcessorOptions options_;
  bridge::SiteFiles files_;
  std::vector<std::string> region_names_;
};

// The standard reason phrase of a status ("Not Found"); "Unknown" for others.
std::string_view ReasonPhrase(int status);

}  // namespace host::page

#endif  // VYN_HOST_PAGE_PROCESSOR_H_
