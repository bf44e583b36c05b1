#include "tags/guestbook/guestbook_tag.h"

#include <cstdint>
#include <iterator>

#include "foundation/date_stamp.h"
#include "foundation/values.h"
#include "module/database.h"
#include "module/html.h"

namespace tags::guestbook {
namespace {

using module::DatabaseCycle;
using module::DatabaseHandle;
using module::DatabaseHost;
using module::FieldDefinition;
using module::Host;

// Parameters.
const VYNIdentifier kName("name");
const VYNIdentifier kMode("mode");
const VYNIdentifier kResultsPerPage("resultsPerPage");
const VYNIdentifier kPage("page");
const VYNIdentifier kResultVariableName("resultVariableName");

// Modes.
const VYNIdentifier kSubmit("submit");
const VYNIdentifier kDisplay("display");
const VYNIdentifier kSubmitAndDisplay("submitAndDisplay");

// The database and its fields, in creation order.
const char kDatabase[] = "__VYNDB__GuestbookDB__";
const char kGuestbookName[] = "GuestbookName";
const char kEntry[] = "Entry";
const char kJulianDay[] = "JulianDay";
const char kDisplayField[] = "Display";
const FieldDefinition kFields[] = {
    {kGuestbookName, VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 25)},
    {kEntry, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
    {kJulianDay, VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_TEXT, 25)},
    {kDisplayField, VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_BOOLEAN, 0)},
};

struct Request {
  const Host& host;
  const DatabaseHost& db;
  DatabaseHandle* handle;
  const VYNString& name;
};

// Stores the tag body as a new entry; an empty body stores nothing.
VYNCode Submit(const Request& r) {
  VYNString body = r.host.TagBody();
  VYNString stamp = VYNDateStamp::Now().AsDecimal().ToText();
  if (body.IsEmpty()) return VYN_OK;
  VYNCode result = r.db.CreateRecord(r.handle);
  if (result == VYN_OK) result = r.db.SetText(r.handle, kGuestbookName, r.name);
  if (result == VYN_OK) result = r.db.SetText(r.handle, kEntry, body);
  if (result == VYN_OK) result = r.db.SetText(r.handle, kJulianDay, stamp);
  if (result == VYN_OK) result = r.db.SetSigned(r.handle, kDisplayField, 1);
  if (result == VYN_OK) result = r.db.AddRecord(r.handle);
  return result;
}

VYNString Decimal(int32_t value) { return VYNString::FromSignedInteger(value, 10, 0); }

// 32-bit arithmetic that wraps like the figures always have, without signed overflow.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Multiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Writes one page of the book's entries, newest first, and the paging page variables.
VYNCode Display(const Request& r, VYNString* output) {
  // The figures are signed 32-bit, as the page variables show them.
  const int32_t per_page = static_cast<int32_t>(r.host.UnsignedParameter(kResultsPerPage, 0, 0));
  const int32_t page = static_cast<int32_t>(r.host.UnsignedParameter(kPage, 0, 1));
  const VYNString prefix = r.host.TextParameter(kResultVariableName, 0, "");
  int32_t start = Multiply(Add(page, -1), per_page);
  if (start < 0) start = 0;
  int32_t first = Add(start, 1);
  int32_t last = Add(start, per_page);
  int32_t prev = page <= 1 ? 0 : page - 1;
  int32_t next = Add(page, 1);
  int32_t count = 0;

  // The name's quotes are doubled like every other value, so a name such as "Bob's" finds its
  // own entries instead of breaking the search.
  module::SearchExpression search;
  search.Equals(kGuestbookName, r.name).FlagEquals(kDisplayField, true).OrderBy("VYNIDFIELD", true);
  VYNCode result = r.db.Search(r.handle, search.Text());
  if (result == VYN_OK) {
    count = static_cast<int32_t>(r.db.SearchResultCount(r.handle));
    if (count <= last) {
      last = count;
      next = 0;
    }
    if (r.db.MoveFirst(r.handle) == VYN_OK &&
        r.db.Skip(r.handle, static_cast<uint32_t>(start)) == VYN_OK) {
      int32_t written = 0;
      do {
        output->Append(r.db.GetText(r.handle, kEntry));
        output->Append("\r\n");
        ++written;
      } while (!(per_page != 0 && written >= per_page) && r.db.MoveNext(r.handle) == VYN_OK);
    }
  }
  if (!prefix.IsEmpty()) {
    r.host.SetPageVariable(prefix + "_ResultCount", Decimal(count));
    r.host.SetPageVariable(prefix + "_FirstIndex", Decimal(first));
    r.host.SetPageVariable(prefix + "_LastIndex", Decimal(last));
    r.host.SetPageVariable(prefix + "_PrevPage", Decimal(prev));
    r.host.SetPageVariable(prefix + "_Page", Decimal(page));
    r.host.SetPageVariable(prefix + "_NextPage", Decimal(next));
  }
  return result;
}

}  // namespace

VYNCode HandleGuestbookTag(const Host& host, VYNString* output) {
  VYNString name;
  if (!host.RequiredParameter(kName, &name)) return VYN_VMRP;
  VYNIdentifier mode = host.IdentifierParameter(kMode, 0, "display");

  DatabaseCycle cycle(host);
  VYNCode result = cycle.Begin(kDatabase, kFields, std::size(kFields));
  if (result != VYN_OK) return result;

  Request request{host, cycle.db(), cycle.handle(), name};
  if (mode == kSubmit) return Submit(request);
  if (mode == kDisplay) return Display(request, output);
  if (mode == kSubmitAndDisplay) {
    // An entry that could not be stored must not pass for one that was: the store's code ends
    // the tag (the host then shows an error page, not the entries).
    const VYNCode submitted = Submit(request);
    if (submitted != VYN_OK) return submitted;
    return Display(request, output);
  }
  // The mode as the page wrote it may carry a visitor's text ({vynArg} in the attribute).
  host.ReportError("The value \"" + module::HtmlText(mode.Name()) +
                       "\" is an invalid vynGuestbookDB mode value.",
                   "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes "
                   "include \"submit\", \"display\", and \"submitAndDisplay\".  The default mode "
                   "is \"display\".");
  return VYN_VIMd;
}

}  // namespace tags::guestbook
