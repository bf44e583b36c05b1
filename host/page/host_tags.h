// The host's own tags: one row each, and every lookup reads the rows.
//
// A page may hold these tags beside the module's. A row says how its tag is written (standalone
// or container; whether it may also stand in braces inside an attribute value), whether a module
// may write it in its output, and the function that runs it. The scanner's classifiers and the
// processor's dispatch read this table; nothing else names the host tags.
//
// Module output can carry what a visitor typed (a module copies stored text into it), so the tags
// that reach visitor text or site files are never taken from it: vynArg and vynInclude have
// `in_module_output` false. Module output may still send mail, date a page and read page
// variables.
//
// The processor implements HostTagContext for one tag at a time; handlers keep no state. The
// table is constant and its lookups are thread-safe.
#ifndef VYN_HOST_PAGE_HOST_TAGS_H_
#define VYN_HOST_PAGE_HOST_TAGS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge/request.h"
#include "host/mail/mailer.h"
#include "host/page/date_tokens.h"
#include "host/page/scanner.h"

namespace host::page {

// What a host tag's handler may use of the page request the processor is running.
class HostTagContext {
 public:
  virtual ~HostTagContext() = default;

  virtual const bridge::Request& request() const = 0;
  // Page variables are read from it; mails are recorded in it.
  virtual bridge::Response* response() = 0;
  // The moment the page request started (one clock reading per page).
  virtual const LocalTime& now() const = 0;
  // True while the tag stands inside a module tag's attribute: vynArg then gives the value as
  // the visitor typed it, since the module escapes what it writes. Elsewhere the value lands in
  // HTML the host writes and is escaped.
  virtual bool arguments_as_typed() const = 0;
  // A file of the site, relative to the page, processed as a page fragment. Returns its output,
  // or an HTML comment when the file is missing or nested too deep.
  virtual std::string Include(std::string_view file) = 0;
  // A container's body with its host tags expanded under the rules of the text it stands in.
  virtual std::string ExpandBody(std::string_view body) = 0;
  // Sends the mail (or records it, without a mailer) and notes it in the response.
  virtual void SendMail(const mail::MailMessage& message) = 0;
};

// Runs one host tag. attributes are expanded already; body is null for a tag without one.
// Returns the text that replaces the tag.
using HostTagHandler = std::string (*)(const std::vector<Attribute>& attributes,
                                       const std::string* body, HostTagContext* context);

struct HostTag {
  std::string_view name;  // compared ignoring ASCII case
  TagKind kind;           // kStandalone or kContainer (with a body up to its end tag)
  bool in_attributes;     // may stand braced, {name ...}, inside an attribute value
  bool in_module_output;  // expanded when a module writes it
  HostTagHandler handler;
};

// Every host tag.
std::span<const HostTag> HostTags();

// The row of a host tag (name compared ignoring ASCII case), or null.
const HostTag* FindHostTag(std::string_view name);

// Decodes the character references a generated mail tag uses to keep its values inert: &amp;
// &lt; &gt; &quot; &apos; (names as written, lower case) and numeric ones, &#NN; and &#xHH;
// (as UTF-8). A reference without its ";", with an unknown name, with more than eight digits,
// or for NUL, a surrogate or a number past U+10FFFF is kept as written. One pass: "&amp;lt;"
// gives "&lt;".
std::string DecodeCharacterReferences(std::string_view text);

}  // namespace host::page

#endif  // VYN_HOST_PAGE_HOST_TAGS_H_
