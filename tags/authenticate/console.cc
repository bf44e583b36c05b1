// The authentication console's handler and its search side: the page frame and button rows
// shared by every page, the search form, the search built from it, the paged list of results
// and the count page.
#include <cstdint>
#include <initializer_list>

#include "foundation/cipher.h"
#include "module/database.h"
#include "module/html.h"
#include "tags/authenticate/authenticate_internal.h"
#include "tags/authenticate/console_internal.h"

namespace tags::authenticate {
namespace {

using module::HtmlText;

// The first two are tag parameters read once in the ConsoleRequest constructor; the rest are form
// arguments that the console's pages post back.
const char kHeaderColor[] = "headerColor";
const char kAdvancedSearch[] = "advancedSearch";
const char kOrderField1[] = "vynAuthenticateDB_OrderField1";
const char kOrderField2[] = "vynAuthenticateDB_OrderField2";
const char kOrderField3[] = "vynAuthenticateDB_OrderField3";
const char kDesc[] = "vynAuthenticateDB_Desc";
const char kNot[] = "vynAuthenticateDB_Not";
const char kSearchString[] = "vynAuthenticateDB_SearchString";
const char kResultsPerPage[] = "vynAuthenticateDB_ResultsPerPage";
const char kResultsPage[] = "vynAuthenticateDB_ResultsPage";
const char kRecordCountArgument[] = "vynAuthenticateDB_RecordCount";
// Value of the extra order radio, checked by default, that means "no ordering"; RunSearch skips
// OrderBy when it sees it.
const char kNoOrderField[] = "novynsearchfieldselected";

// Repeated checkboxes are read up to this many occurrences each.
constexpr uint32_t kMaxOccurrences = 512;
// Rows of one list page: the form's default and the most a page shows.
constexpr uint32_t kDefaultRowsPerPage = 25;
// Cap applied by RowsPerPage, whatever the form posts.
constexpr uint32_t kMaxRowsPerPage = 100;
// List cells longer than this many bytes are cut to kCutLength bytes and "...".
constexpr uint32_t kCellLength = 25;
// Example: a 30-byte name becomes its first 22 bytes plus "...", 25 bytes in all. If byte 22 falls
// inside a UTF-8 character, the cut is shorter.
constexpr uint32_t kCutLength = 22;

// Shown above the search form when RunSearch refuses a search that names the Password field.
const char kPasswordsNotSearchable[] =
    "Passwords are stored enciphered and cannot be searched. Leave the Password value empty and "
    "view the record to see its password.";

// A field's name and its type; FieldAt keeps only the type part of the descriptor, dropping its
// flags and size.
struct Field {
  VYNString name;
  uint32_t type = 0;
};

// Asks the store afresh on every call, with nothing cached, so each loop over the fields queries
// the store once per field on each pass.
Field FieldAt(const ConsoleRequest& console, uint32_t index) {
  Field field;
  uint32_t descriptor = 0;
  console.db().FieldAt(console.handle(), index, &field.name, &descriptor);
  field.type = VYN_FIELD_TYPE(descriptor);
  return field;
}

// Ignores case, so "password" and "Password" both name the password field.
bool IsNamed(const Field& field, const char* name) {
  return field.name.Compare(name, true) == VYNString::kEqual;
}

// The date and time fields are edited on the record page only: the search form leaves them out.
bool IsDateOrTime(const Field& field) {
  return IsNamed(field, kStartDateField) || IsNamed(field, kEndDateField) ||
         IsNamed(field, kStartTimeField) || IsNamed(field, kEndTimeField);
}

// A type without a label, such as decimal, gives an empty string.
const char* TypeName(uint32_t type) {
  switch (type) {
    case VYN_FIELD_BOOLEAN: return "boolean";
    case VYN_FIELD_INTEGER: return "integer";
    case VYN_FIELD_UINTEGER: return "uinteger";
    case VYN_FIELD_FLOAT: return "float";
    case VYN_FIELD_TEXT: return "text";
    case VYN_FIELD_LONG_TEXT: return "long text";
    default: return "";
  }
}

// Whether the occurrences of a repeated checkbox hold value, compared exactly.
bool AnyOccurrenceIs(const ConsoleRequest& console, const char* argument, const VYNString& value) {
  // Tries every index up to kMaxOccurrences instead of stopping at the first absent one, so a gap
  // in the posted list does not hide later values.
  VYNString occurrence;
  for (uint32_t i = 0; i < kMaxOccurrences; ++i) {
    if (console.Posted(argument, i, &occurrence) &&
        occurrence.Compare(value) == VYNString::kEqual) {
      return true;
    }
  }
  return false;
}

// ---- the search form

void SearchFieldRow(const ConsoleRequest& console, const Field& field, VYNString* out) {
  // Escaped once and reused in both the attributes and the cell text.
  const VYNString name = HtmlText(field.name);
  out->Append("\r\n<tr>");
  // Long text and password fields get no order or reverse controls, so they can never be chosen
  // for sorting.
  if (field.type == VYN_FIELD_LONG_TEXT || IsNamed(field, kPasswordField)) {
    out->Append("<td>&nbsp;</td><td>&nbsp;</td>");
  } else {
    // Order is a radio group, so at most one field is chosen. Reverse is a checkbox whose value is
    // the field name, which RunSearch matches with AnyOccurrenceIs.
    out->Append(VYNString("<td align=\"center\"><input type=\"radio\" name=\"") + kOrderField1 +
                "\" value=\"" + name +
                "\"></td><td align=\"center\"><input type=\"checkbox\" "
                "name=\"" +
                kDesc + "\" value=\"" + name + "\"></td>");
  }
  out->Append("<td align=\"right\" bgcolor=\"" + HtmlText(console.header_color()) + "\"> " + name +
              ": </td>");
  out->Append(VYNString("<td><i> ") + TypeName(field.type) + " </i></td>");
  // Holds the field name, so RunSearch can negate just this field's condition.
  out->Append(VYNString("<td align=\"center\"><input type=\"checkbox\" name=\"") + kNot +
              "\" value=\"" + name + "\"></td>");
  out->Append("<td>");
  if (IsNamed(field, kPasswordField)) {
    // A password is stored enciphered with a fresh random prefix, so no typed value can ever equal
    // it: the form says so instead of offering a search that would find nothing.
    out->Append("<i>(cannot be searched)</i>");
  } else {
    switch (field.type) {
      case VYN_FIELD_BOOLEAN:
        out->Append("<input type=\"radio\" name=\"" + name + "\" value=\"true\">True&nbsp;&nbsp;" +
                    "<input type=\"radio\" name=\"" + name +
                    "\" value=\"false\">False&nbsp;&nbsp;" + "<input type=\"radio\" name=\"" +
                    name + "\" value=\"\" checked>Ignore");
        break;
      case VYN_FIELD_INTEGER:
      case VYN_FIELD_UINTEGER:
      case VYN_FIELD_FLOAT:
      case VYN_FIELD_TEXT:
        out->Append("<input type=\"text\" name=\"" + name + "\" size=\"30\">");
        break;
      case VYN_FIELD_LONG_TEXT:
        out->Append("<textarea name=\"" + name + "\" rows=\"3\" cols=\"30\" wrap></textarea>");
        break;
      default: out->Append("(Unknown field type)"); break;
    }
  }
  out->Append("</td></tr>");
}

// ---- the search

// Builds the search of the posted form and runs it. *refused is set (and nothing searched) when
// the form asks for something the store cannot answer truthfully.
VYNCode RunSearch(const ConsoleRequest& console, bool* refused) {
  *refused = false;
  const module::DatabaseHost& db = console.db();
  // Each request starts a fresh search on the handle, whatever the last page left there.
  db.ClearSearch(console.handle());
  const uint32_t field_count = console.FieldCount();

  // A non-empty advanced search string replaces all field criteria; an empty or absent one falls
  // through to the form fields.
  if (console.advanced_search()) {
    const VYNString text = console.Posted(kSearchString);
    // The line is a whole expression in the store's query language, which parses it to a tree
    // and binds every value: it reaches no SQL as text.
    if (!text.IsEmpty()) return db.Search(console.handle(), text);
  }

  module::SearchExpression search;
  // Each field that appears in the form adds one equality condition, negated when a Not checkbox
  // holds its name.
  for (uint32_t i = 0; i < field_count; ++i) {
    const Field field = FieldAt(console, i);
    VYNString value;
    if (!console.Posted(field.name.CString(), 0, &value)) continue;
    // A posted Password value stops the whole search. refused is set and VYN_OK returned, so
    // Console shows the notice instead of a list.
    if (IsNamed(field, kPasswordField)) {
      *refused = true;
      return VYN_OK;
    }
    const bool negated = AnyOccurrenceIs(console, kNot, field.name);
    switch (field.type) {
      case VYN_FIELD_BOOLEAN:
        // Booleans are stored as 1 or 0: "true" maps to "1", and any other value maps to "0".
        search.SpacedEquals(field.name, value.Compare("true") == VYNString::kEqual ? "1" : "0",
                            negated);
        break;
      case VYN_FIELD_INTEGER:
      case VYN_FIELD_UINTEGER:
      case VYN_FIELD_FLOAT:
      case VYN_FIELD_TEXT:
      case VYN_FIELD_LONG_TEXT: search.SpacedEquals(field.name, value, negated); break;
      // A type with no case here compares against the empty string.
      default: search.SpacedEquals(field.name, "", negated); break;
    }
  }
  VYNString order;
  // Only the first order field drives ordering, and the sentinel means none. Reverse applies when
  // a Desc checkbox holds the same field name.
  if (console.Posted(kOrderField1, 0, &order) &&
      order.Compare(kNoOrderField) != VYNString::kEqual) {
    search.OrderBy(order, AnyOccurrenceIs(console, kDesc, order));
  }
  return db.Search(console.handle(), search.Text());
}

// ---- the list

uint32_t RowsPerPage(const ConsoleRequest& console) {
  // Example: "0" or "-5" gives 25, "40" gives 40 and "500" is capped to 100.
  const int32_t posted = console.Posted(kResultsPerPage, "25").ToInteger(10);
  // Zero or fewer rows would never move the list forward: the form's default stands in.
  if (posted < 1) return kDefaultRowsPerPage;
  return static_cast<uint32_t>(posted) > kMaxRowsPerPage ? kMaxRowsPerPage
                                                         : static_cast<uint32_t>(posted);
}

// A value cut to fit a list cell. The cut backs off to the start of a UTF-8 character, so a name
// typed with accents is not shown with half a character.
VYNString CellText(const VYNString& value) {
  if (value.Length() <= kCellLength) return value;
  uint32_t cut = kCutLength;
  while (cut > 0 && (static_cast<unsigned char>(value.CharAt(cut)) & 0xC0) == 0x80) --cut;
  return value.Substring(0, cut) + "...";
}

// Reads the current record's value with the getter that matches the field's type. Text and decimal
// values go through CellText and then HTML escaping; unknown types give an empty cell.
VYNString ListCell(const ConsoleRequest& console, const Field& field) {
  const module::DatabaseHost& db = console.db();
  module::DatabaseHandle* h = console.handle();
  switch (field.type) {
    case VYN_FIELD_BOOLEAN:
      return VYNString("<td align=\"center\">") + (db.GetFlag(h, field.name) ? "True" : "False") +
             "</td>";
    case VYN_FIELD_INTEGER:
      return "<td align=\"center\">" + VYNString::FromSignedInteger(db.GetSigned(h, field.name)) +
             "</td>";
    case VYN_FIELD_UINTEGER:
      return "<td align=\"center\">" + VYNString::FromInteger(db.GetUnsigned(h, field.name)) +
             "</td>";
    case VYN_FIELD_FLOAT:
      // Floats are shown with two decimals.
      return "<td align=\"center\">" + VYNString::FormatFloat(db.GetFloat(h, field.name), 2) +
             "</td>";
    case VYN_FIELD_DECIMAL:
    case VYN_FIELD_TEXT:
    case VYN_FIELD_LONG_TEXT:
      return "<td align=\"left\">&nbsp;" + HtmlText(CellText(db.GetText(h, field.name))) + "</td>";
    default: return "<td>&nbsp;</td>";
  }
}

// Every posted part of the search, as hidden fields, so "Prev" and "Next" repeat the same search.
void CarrySearch(const ConsoleRequest& console, uint32_t page, uint32_t rows_per_page,
                 VYNString* out) {
  VYNString value;
  if (console.advanced_search() && console.Posted(kSearchString, 0, &value)) {
    out->Append("\r\n" + HiddenInput(kSearchString, value));
  }
  const uint32_t field_count = console.FieldCount();
  for (uint32_t i = 0; i < field_count; ++i) {
    const Field field = FieldAt(console, i);
    if (console.Posted(field.name.CString(), 0, &value)) {
      out->Append("\r\n" + HiddenInput(field.name, value));
    }
  }
  // All three order arguments are carried when posted, so the next request sees the same form
  // values.
  for (const char* name : {kOrderField1, kOrderField2, kOrderField3}) {
    if (console.Posted(name, 0, &value)) out->Append("\r\n" + HiddenInput(name, value));
  }
  // Each posted occurrence becomes its own hidden input, so repeated checkbox values survive into
  // the next request.
  for (const char* name : {kDesc, kNot}) {
    for (uint32_t i = 0; i < kMaxOccurrences; ++i) {
      if (console.Posted(name, i, &value)) out->Append("\r\n" + HiddenInput(name, value));
    }
  }
  // Carries the page being shown; ListPage moves it by one when Next or Prev comes back.
  out->Append("\r\n" + HiddenInput(kResultsPage, VYNString::FromInteger(page)));
  out->Append("\r\n" + HiddenInput(kResultsPerPage, VYNString::FromInteger(rows_per_page)));
}

// Lists one page of the search that RunSearch has just run. The posted page is moved by Next or
// Prev and clamped to at least 1, then up to rows_per_page records are listed from offset (page -
// 1) * rows_per_page. Each row has a radio carrying the record's id, which View reads.
VYNCode ListPage(const ConsoleRequest& console, const VYNIdentifier& action) {
  const module::DatabaseHost& db = console.db();
  module::DatabaseHandle* h = console.handle();
  VYNString* out = console.out();
  const bool has_records = console.HasRecords();
  // Defaults to page 1 when no page was posted.
  int64_t page = console.Posted(kResultsPage, "1").ToInteger(10);
  if (action == VYNIdentifier("Next")) ++page;
  if (action == VYNIdentifier("Prev")) --page;
  if (page < 1) page = 1;
  const uint32_t rows_per_page = RowsPerPage(console);

  console.OpenFrame("Records", true, true, false);
  bool listed = false;
  bool more = false;
  if (has_records) {
    CarrySearch(console, static_cast<uint32_t>(page), rows_per_page, out);
    // A failed MoveFirst is taken to mean the search matched nothing.
    if (db.MoveFirst(h) != VYN_OK) {
      out->Append("\r\n<p><b>No records found.</b></p>");
    } else {
      const uint32_t field_count = console.FieldCount();
      out->Append("\r\n<p><b>Select the record you wish to view:</b></p>\r\n<dl>");
      out->Append("\r\n<table border=\"1\">\r\n<tr bgcolor=\"" + HtmlText(console.header_color()) +
                  "\" align=\"center\"><th>&nbsp;</th>");
      for (uint32_t i = 0; i < field_count; ++i) {
        out->Append("<th>" + HtmlText(FieldAt(console, i).name) + "</th>");
      }
      out->Append("</tr>");
      // Computed wide: a page number from the form must not wrap the skip round to the start.
      const uint64_t skip = static_cast<uint64_t>(page - 1) * rows_per_page;
      if (skip > 0) {
        const VYNCode skipped =
            db.Skip(h, skip > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(skip));
        // A Skip failure, such as a page past the end, returns its code before any row is written.
        if (skipped != VYN_OK) return skipped;
      }
      uint32_t rows = 0;
      // The record that MoveFirst or Skip landed on is always listed. MoveNext then adds rows
      // until rows_per_page rows are listed or the results run out.
      do {
        out->Append("\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"" +
                    VYNString(kRecordIdArgument) + "\" value=\"" +
                    VYNString::FromSignedInteger(db.GetSigned(h, kRecordIdField)) + "\"></td>");
        for (uint32_t i = 0; i < field_count; ++i)
          out->Append(ListCell(console, FieldAt(console, i)));
        out->Append("</tr>");
        ++rows;
      } while (rows < rows_per_page && db.MoveNext(h) == VYN_OK);
      out->Append("\r\n</table>\r\n</dl>");
      listed = true;
      // Example: with 60 results and 25 rows, page 2 shows Next because 60 > 50; on page 3, 60 >
      // 75 fails.
      more = db.SearchResultCount(h) > static_cast<uint64_t>(page) * rows_per_page;
    }
  }
  const bool fields = console.HasFields();
  // A button whose condition is false is left out entirely, not disabled.
  console.CloseFrame(ButtonRow()
                         .Add("View", kGreen, has_records && listed)
                         .Add("Prev", kBlue, has_records && page > 1)
                         .Add("Next", kBlue, has_records && more)
                         .Add("Search", kGreen, has_records)
                         .Add("New", kYellow, fields)
                         .Html() +
                     ButtonRow().AddWholeDatabase(has_records).Html());
  return VYN_OK;
}

// Runs an empty search over everything, then shows the result count and also posts it back as a
// hidden field.
VYNCode CountPage(const ConsoleRequest& console) {
  const VYNCode searched = console.SearchEverything();
  if (searched != VYN_OK) return searched;
  const VYNString count = VYNString::FromInteger(console.db().SearchResultCount(console.handle()));
  console.OpenFrame("Records", false, false, false);
  console.out()->Append("\r\n<p>There are <b>" + count + "</b> records in the &quot;" +
                        HtmlText(console.database_name()) + "&quot; database.</p><br>");
  console.out()->Append("\r\n" + HiddenInput(kRecordCountArgument, count));
  const bool has_records = console.HasRecords();
  console.CloseFrame(ButtonRow()
                         .Add("Search", kGreen, has_records)
                         .Add("First", kBlue, has_records)
                         .Add("New", kYellow, console.HasFields())
                         .Html() +
                     ButtonRow().AddWholeDatabase(has_records).Html());
  return VYN_OK;
}

// Searches everything, moves to the first or last record and shows it with RecordPage; if a step
// fails, its code is returned instead.
VYNCode FirstOrLast(const ConsoleRequest& console, bool last) {
  VYNCode r = console.SearchEverything();
  if (r == VYN_OK)
    r = last ? console.db().MoveLast(console.handle()) : console.db().MoveFirst(console.handle());
  if (r != VYN_OK) return r;
  return RecordPage(console);
}

VYNCode View(const ConsoleRequest& console) {
  // With no record chosen, View falls back to the search page.
  const VYNString id = console.Posted(kRecordIdArgument, "none");
  if (id.Compare("none") == VYNString::kEqual) return SearchPage(console);
  VYNCode r = console.SearchEverything();
  // The id comes from the list's radio, and MoveTo runs within the unfiltered search just made.
  if (r == VYN_OK) r = console.db().MoveTo(console.handle(), id.ToInteger(10));
  if (r != VYN_OK) return r;
  return RecordPage(console);
}

}  // namespace

// ---- the request and the page pieces

ConsoleRequest::ConsoleRequest(const UserDatabase& users, VYNString* out)
    : users_(users),
      out_(out),
      database_name_(users.db.Name(users.handle)),
      header_color_(users.host.TextParameter(kHeaderColor, 0, "#cccccc")),
      advanced_search_(users.host.TextParameter(kAdvancedSearch, 0, "off").Compare("on", true) ==
                       VYNString::kEqual) {}

// Reads only the first occurrence, giving default_value when the argument is absent.
VYNString ConsoleRequest::Posted(const char* name, const char* default_value) const {
  return host().FormArgument(VYNIdentifier(name), 0, default_value);
}

// Returns whether the given occurrence was posted, filling value when it was.
bool ConsoleRequest::Posted(const char* name, uint32_t occurrence, VYNString* value) const {
  return host().FormArgument(VYNIdentifier(name), occurrence, value);
}

// Clears the handle, then searches with empty text; CountPage and the record pages use this to
// reach every record.
VYNCode ConsoleRequest::SearchEverything() const {
  db().ClearSearch(handle());
  return db().Search(handle(), "");
}

// Writes the title row, opens a layout table and starts a post form aimed at the current script.
// CloseFrame must follow to close them. With show_count, the record total is shown, in the
// singular when it is 1.
void ConsoleRequest::OpenFrame(const char* title, bool colon, bool show_count, bool centred) const {
  out_->Append(
      "\r\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr><td>"
      "<font size=\"+2\">" +
      VYNString(title) + " (" + HtmlText(database_name_) + ")" + (colon ? ":" : "") +
      "</font></td>");
  if (show_count) {
    const uint32_t count = RecordCount();
    out_->Append("<td align=\"right\">" + VYNString::FromInteger(count) + " Record" +
                 (count == 1 ? "" : "s") + " Available</td>");
  }
  out_->Append("</tr>\r\n</table>");
  out_->Append(VYNString("\r\n<table border=\"0\" align=\"center\">\r\n<tr><td align=\"") +
               (centred ? "center" : "left") + "\">");
  // SCRIPT_NAME is escaped because it sits inside an attribute.
  out_->Append("\r\n<form method=\"post\" action=\"" + HtmlText(host().CgiVariable("SCRIPT_NAME")) +
               "\">");
}

void ConsoleRequest::CloseFrame(const VYNString& buttons) const {
  // Every form posts the database name back along with its buttons.
  out_->Append("\r\n" + HiddenInput(kNameArgument, database_name_));
  out_->Append(buttons);
  out_->Append("\r\n</form>\r\n</td></tr>\r\n</table>");
}

void ConsoleRequest::EmptyDatabaseLine(bool no_fields) const {
  out_->Append(VYNString("\r\n<table border=\"0\">\r\n<tr><td><dl><i>There are no ") +
               (no_fields ? "fields" : "records") + " in the &quot;" + HtmlText(database_name_) +
               "&quot; database.</i></dl></td></tr>\r\n</table>");
}

// Each shown button is a submit cell whose value is its caption. Console matches that caption to
// choose the next page, so captions and Console's strings must agree.
ButtonRow& ButtonRow::Add(const char* caption, const char* color, bool shown) {
  if (shown) {
    cells_.Append(VYNString("\r\n<td align=\"center\" bgcolor=\"") + color +
                  "\"><input type=\"submit\" name=\"" + kActionArgumentName + "\" value=\"" +
                  caption + "\"></td>");
  }
  return *this;
}

ButtonRow& ButtonRow::AddWholeDatabase(bool has_records, bool importable) {
  return Add("Delete All", kRed, has_records)
      .Add("Import", kOrange, importable)
      .Add("Export", kOrange, has_records);
}

// A row with no shown buttons produces no table at all.
VYNString ButtonRow::Html() const {
  if (cells_.IsEmpty()) return VYNString();
  return "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>" +
         cells_ + "\r\n</tr></table>";
}

// ---- the search page

VYNCode SearchPage(const ConsoleRequest& console, const VYNString& notice) {
  VYNString* out = console.out();
  const uint32_t field_count = console.FieldCount();
  const uint32_t record_count = console.RecordCount();
  // Records count only when fields exist as well.
  const bool has_records = field_count > 0 && record_count > 0;
  if (!notice.IsEmpty()) out->Append("\r\n<p><b>" + notice + "</b></p>");
  console.OpenFrame("Record Search", true, true, false);
  if (!has_records) {
    // The line says "fields" when there are none, otherwise "records".
    console.EmptyDatabaseLine(field_count == 0);
  } else {
    const VYNString color = HtmlText(console.header_color());
    out->Append("\r\n<p><b>Enter the criteria to search for:</b></p>\r\n<dl>");
    out->Append("\r\n<table border=\"1\">\r\n<tr bgcolor=\"" + color +
                "\" align=\"center\"><th>Order</th><th>Rev</th><th>Field</th><th>Type</th>"
                "<th>Not</th><th>Value</th></tr>");
    for (uint32_t i = 0; i < field_count; ++i) {
      const Field field = FieldAt(console, i);
      if (!IsDateOrTime(field)) SearchFieldRow(console, field, out);
    }
    // The last row's radio is checked by default and posts the no-order sentinel.
    out->Append(VYNString("\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"") +
                kOrderField1 + "\" value=\"" + kNoOrderField +
                "\" checked></td><td colspan=\"5\">");
    if (console.advanced_search()) {
      out->Append(VYNString("<input type=\"text\" name=\"") + kSearchString + "\" size=\"50\">");
    } else {
      out->Append("&nbsp;");
    }
    out->Append("</td></tr>\r\n</table>\r\n</dl>");
    out->Append(VYNString("\r\n<table align=\"center\"><tr><td align=\"right\"> Results per page: "
                          "</td><td><input type=\"text\" name=\"") +
                kResultsPerPage + "\" size=\"7\" value=\"25\"></td></tr></table><p>");
  }
  console.CloseFrame(ButtonRow()
                         .Add("Search Now", kGreen, has_records)
                         .Add("First", kBlue, has_records)
                         .Add("Last", kBlue, has_records)
                         .Add("New", kYellow, field_count > 0)
                         .Html() +
                     ButtonRow().AddWholeDatabase(has_records, field_count > 0).Html());
  return VYN_OK;
}

// ---- the handler

VYNCode Console(const UserDatabase& users, VYNString* output) {
  // Every request rebuilds ConsoleRequest and maps the posted button caption to a page. The
  // caption defaults to "Search", so a first visit shows the search form, and identifier matching
  // ignores case.
  const ConsoleRequest console(users, output);
  const VYNString posted = console.Posted(kActionArgumentName, "Search");
  const VYNIdentifier action(posted);
  auto is = [&action](const char* value) { return action == VYNIdentifier(value); };

  if (is("Search")) return SearchPage(console);
  if (is("First")) return FirstOrLast(console, false);
  if (is("Last")) return FirstOrLast(console, true);
  // Both the entity-escaped and the raw arrow captions are accepted.
  if (is("&lt;&lt;") || is("<<")) return MoveAndShow(console, false);
  if (is("&gt;&gt;") || is(">>")) return MoveAndShow(console, true);
  if (is("New")) return NewRecordPage(console, false);
  if (is("Submit Record")) return SubmitRecord(console);
  if (is("Save")) return SaveRecord(console);
  if (is("Delete")) return AskDeleteRecord(console);
  if (is("DeleteRecord")) return DeleteRecordAction(console);
  if (is("Delete All")) return AskDeleteAll(console);
  if (is("DeleteAllRecords")) return DeleteAllAction(console);
  // The three list buttons rerun the search from the form, or from the hidden fields CarrySearch
  // wrote, before listing. A refused search shows the form with the password notice.
  if (is("Search Now") || is("Next") || is("Prev")) {
    bool refused = false;
    const VYNCode searched = RunSearch(console, &refused);
    if (searched != VYN_OK) return searched;
    if (refused) return SearchPage(console, kPasswordsNotSearchable);
    return ListPage(console, action);
  }
  if (is("View")) return View(console);
  if (is("Import")) return ImportForm(console);
  if (is("Import Now")) return ImportNow(console);
  if (is("Export")) return ExportForm(console);
  if (is("Export Now")) return ExportNow(console);
  if (is("Count")) return CountPage(console);
  // An unrecognised caption adds a notice and falls back to the search form.
  output->Append("Unexpected state!");
  return SearchPage(console);
}

}  // namespace tags::authenticate
