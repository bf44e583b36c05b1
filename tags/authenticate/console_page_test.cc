// The authentication console (mode "admin") inside the host's page processor, against the
// embedded store: the search, the paged list, the record page with its dates and times, storing,
// moving, deleting, and the user file's export and import. Each request posts the form a browser
// would post from the previous page.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::authenticate {
namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;
using host::testing::Contains;
using host::testing::Errors;
using host::testing::Form;
using host::testing::WithChanges;

// The record numbers of the rows of a list page, in order.
std::vector<std::string> ListedIds(const std::string& body) {
  // Only a record-ID input that closes a table cell, i.e. `"></td>` right after the digits, counts
  // as a row, so the hidden RecordID input of a record page, which is followed by a table, never
  // shows up as a listed record.
  static const std::regex kRow("name=\"vynAuthenticateDB_RecordID\" value=\"(\\d+)\"></td>");
  std::vector<std::string> ids;
  for (std::sregex_iterator it(body.begin(), body.end(), kRow), end; it != end; ++it) {
    // Group 1 is the digits alone; rows are collected in page order, so the vector's size is the
    // number of rows the page shows.
    ids.push_back((*it)[1]);
  }
  return ids;
}

// The user names a list page shows, in order (the first text column).
std::vector<std::string> ListedNames(const std::string& body) {
  // The pattern is anchored on the end of the record-ID cell, so group 1 is the text of the cell
  // right after it; `[^<]*` stops at that cell's closing tag.
  static const std::regex kRow("value=\"\\d+\"></td><td align=\"left\">&nbsp;([^<]*)</td>");
  std::vector<std::string> names;
  for (std::sregex_iterator it(body.begin(), body.end(), kRow), end; it != end; ++it) {
    std::string name = (*it)[1];
    // Only the apostrophe reference is turned back into a character, e.g. "O&#39;Brien" becomes
    // "O'Brien"; any other reference stays encoded. Each pass searches from the start again, which
    // ends because the inserted "'" cannot form the pattern anew.
    for (size_t at = name.find("&#39;"); at != std::string::npos; at = name.find("&#39;")) {
      name.replace(at, 5, "'");
    }
    names.push_back(name);
  }
  return names;
}

std::string Join(const std::vector<std::string>& v) {
  std::string out;
  // A comma goes before every part except when nothing has been written yet; an empty vector gives
  // "", which is what the cases that expect no rows compare against.
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

// The value attribute of the input named name on a page, or "<none>".
std::string InputValue(const std::string& body, const std::string& name) {
  const std::regex input("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, input) ? std::string(m[1]) : "<none>";
}

// A fixture for the console tests: Console posts a form to the admin tag, AddUser stores users
// through the addUser mode, IdOf and View find a user's record, and Fields rebuilds the record
// form a browser would send back.
class ConsolePageTest : public host::testing::TagPageTest {
 protected:
  // The console page with the form posted; the host drops empty values, as a browser's empty
  // boxes arrive.
  Response Console(const std::string& action, Form form = {}, const std::string& attributes = "") {
    Request request;
    request.path = "/admin.html";
    request.method = "POST";
    // With an empty action no action field is posted at all, which is how the first test asks for
    // the page shown before any button is pressed.
    if (!action.empty()) request.form.push_back({"vynAuthenticateDB_Action", action});
    // The caller's form is moved in after the action, so the action field always comes first in
    // the posted order.
    for (auto& f : form) request.form.push_back(std::move(f));
    // The attributes are pasted straight after mode="admin", so each caller starts them with a
    // space, e.g. " headerColor=\"#eeeeee\"".
    return host_.Render("<vynAuthenticateDB mode=\"admin\"" + attributes + ">", request);
  }

  void AddUser(const std::string& name, const std::string& password,
               const std::string& groups = "members", const std::string& email = "") {
    // This request sets no method or form: the user's details travel only in the tag's attributes,
    // not through the console.
    Request request;
    request.path = "/admin.html";
    Response r =
        host_.Render("<vynAuthenticateDB mode=\"addUser\" username=\"" + name + "\" password=\"" +
                         password + "\" group=\"" + groups + "\" emailAddress=\"" + email + "\">",
                     request);
    // A fatal assertion inside a void helper ends only the helper, so the calling test still runs
    // on; the name is printed to say which user failed.
    ASSERT_FALSE(r.failed) << name << ": " << Errors(r);
  }

  // The record number of the user of that name.
  std::string IdOf(const std::string& name) {
    // The search matches the name in any letter case and lists only the first page of results, 25
    // rows unless the form says otherwise.
    Response r = Console("Search Now", {{"Username", name}});
    const std::vector<std::string> ids = ListedIds(r.body);
    // With zero or several rows the result is a marker like "<2 found>" instead of a number, so a
    // test that then posts it shows the count in its failure output.
    return ids.size() == 1 ? ids[0] : "<" + std::to_string(ids.size()) + " found>";
  }

  Response View(const std::string& name) {
    // Two requests: a search to learn the record number, then the record page for it.
    return Console("View", {{"vynAuthenticateDB_RecordID", IdOf(name)}});
  }

  // The form of the record page, as a browser posts it back unchanged; then changes.
  static Form Fields(const std::string& body, const Form& changes = {}) {
    // The form is built in the order of the names listed below; any input the page lacks is left
    // out instead of being posted empty.
    Form form;
    for (const char* name :
         {"Username", "Password", "Email Address", "Groups", "vynAuthenticateDB_OldUsername",
          "vynAuthenticateDB_RecordID", "vynAuthenticateDB_StartMonth",
          "vynAuthenticateDB_StartDay", "vynAuthenticateDB_StartYear", "vynAuthenticateDB_EndMonth",
          "vynAuthenticateDB_EndDay", "vynAuthenticateDB_EndYear", "vynAuthenticateDB_StartHour",
          "vynAuthenticateDB_StartMinute", "vynAuthenticateDB_EndHour",
          "vynAuthenticateDB_EndMinute"}) {
      // Each value comes back still encoded as the page wrote it inside the attribute.
      std::string value = InputValue(body, name);
      // The new-record page has no RecordID or OldUsername input, for example, and a browser would
      // post nothing for those.
      if (value == "<none>") continue;
      // The browser decodes the character references of the attribute.
      for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{{"&quot;", "\""},
                                                                              {"&#39;", "'"},
                                                                              {"&lt;", "<"},
                                                                              {"&gt;", ">"},
                                                                              {"&#123;", "{"},
                                                                              {"&#125;", "}"},
                                                                              {"&amp;", "&"}}) {
        // The pairs run with "&amp;" last, so "&amp;quot;" becomes "&quot;" and stays that way, as
        // a browser reads it. Moving past each inserted character before searching again keeps a
        // just-made "&" from starting a new match.
        for (size_t at = value.find(from); at != std::string::npos; at = value.find(from, at)) {
          value.replace(at, from.size(), to);
          at += to.size();
        }
      }
      form.push_back({name, value});
    }
    // InputValue would always report the AM button, the first of the pair, so the meridian is
    // instead taken from whichever button carries "checked".
    for (const char* meridian :
         {"vynAuthenticateDB_StartMeridian", "vynAuthenticateDB_EndMeridian"}) {
      const std::regex pm(std::string("name=\"") + meridian + "\" value=\"PM\" checked");
      // With no checked PM button the form says AM, the record page's default.
      form.push_back({meridian, std::regex_search(body, pm) ? "PM" : "AM"});
    }
    // The caller's changes are applied to the unchanged form last, so a test only names the fields
    // it wants to differ.
    return WithChanges(std::move(form), changes);
  }

  // Export writes, and import reads, inside this folder under the host's data folder.
  std::filesystem::path FilesFolder() const { return host_.data() / "files"; }
};

// ---- search and list

TEST_F(ConsolePageTest, AnEmptyDatabaseShowsItsSearchPageExactly) {
  // No action at all: the console shows its search page, which for an empty store has only the New
  // and Import buttons.
  Response r = Console("");
  ASSERT_FALSE(r.failed) << Errors(r);
  // The whole page is compared, CRLF line breaks included; note that Delete All and Export are
  // missing here but present once a record exists.
  EXPECT_EQ(
      "\r\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr><td>"
      "<font size=\"+2\">Record Search (__VYNDB__Authentication__):</font></td>"
      "<td align=\"right\">0 Records Available</td></tr>\r\n</table>"
      "\r\n<table border=\"0\" align=\"center\">\r\n<tr><td align=\"left\">"
      "\r\n<form method=\"post\" action=\"/admin.html\">"
      "\r\n<table border=\"0\">\r\n<tr><td><dl><i>There are no records in the "
      "&quot;__VYNDB__Authentication__&quot; database.</i></dl></td></tr>\r\n</table>"
      "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_Name\" "
      "value=\"__VYNDB__Authentication__\">"
      "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>"
      "\r\n<td align=\"center\" bgcolor=\"#ffcc33\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"New\"></td>\r\n</tr></table>"
      "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>"
      "\r\n<td align=\"center\" bgcolor=\"#ff9900\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Import\"></td>\r\n</tr></table>"
      "\r\n</form>\r\n</td></tr>\r\n</table>",
      r.body);
}

// Compares the full search page for one stored user, then the same page for an unknown action and
// the extra line that advanced search adds.
TEST_F(ConsolePageTest, TheSearchPageOfOneUserExactly) {
  AddUser("jo", "pw");
  // headerColor colours the header row and each field-name cell; without it, as in the record page
  // test, those cells are #cccccc.
  Response r = Console("Search", {}, " headerColor=\"#eeeeee\"");
  ASSERT_FALSE(r.failed) << Errors(r);
  // Password has no order button and no input box, only "(cannot be searched)"; "1 Record
  // Available" is singular, and the default page size is 25. The final order button, value
  // novynsearchfieldselected, is the one checked.
  const std::string expected =
      "\r\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr><td>"
      "<font size=\"+2\">Record Search (__VYNDB__Authentication__):</font></td>"
      "<td align=\"right\">1 Record Available</td></tr>\r\n</table>"
      "\r\n<table border=\"0\" align=\"center\">\r\n<tr><td align=\"left\">"
      "\r\n<form method=\"post\" action=\"/admin.html\">"
      "\r\n<p><b>Enter the criteria to search for:</b></p>\r\n<dl>"
      "\r\n<table border=\"1\">\r\n<tr bgcolor=\"#eeeeee\" align=\"center\"><th>Order</th>"
      "<th>Rev</th><th>Field</th><th>Type</th><th>Not</th><th>Value</th></tr>"
      "\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"vynAuthenticateDB_OrderField1\" "
      "value=\"Username\"></td><td align=\"center\"><input type=\"checkbox\" "
      "name=\"vynAuthenticateDB_Desc\" value=\"Username\"></td><td align=\"right\" "
      "bgcolor=\"#eeeeee\"> Username: </td><td><i> text </i></td><td align=\"center\"><input "
      "type=\"checkbox\" name=\"vynAuthenticateDB_Not\" value=\"Username\"></td><td><input "
      "type=\"text\" name=\"Username\" size=\"30\"></td></tr>"
      "\r\n<tr><td>&nbsp;</td><td>&nbsp;</td><td align=\"right\" bgcolor=\"#eeeeee\"> Password: "
      "</td><td><i> text </i></td><td align=\"center\"><input type=\"checkbox\" "
      "name=\"vynAuthenticateDB_Not\" value=\"Password\"></td><td><i>(cannot be searched)</i>"
      "</td></tr>"
      "\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"vynAuthenticateDB_OrderField1\" "
      "value=\"Email Address\"></td><td align=\"center\"><input type=\"checkbox\" "
      "name=\"vynAuthenticateDB_Desc\" value=\"Email Address\"></td><td align=\"right\" "
      "bgcolor=\"#eeeeee\"> Email Address: </td><td><i> text </i></td><td align=\"center\"><input "
      "type=\"checkbox\" name=\"vynAuthenticateDB_Not\" value=\"Email Address\"></td><td><input "
      "type=\"text\" name=\"Email Address\" size=\"30\"></td></tr>"
      "\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"vynAuthenticateDB_OrderField1\" "
      "value=\"Groups\"></td><td align=\"center\"><input type=\"checkbox\" "
      "name=\"vynAuthenticateDB_Desc\" value=\"Groups\"></td><td align=\"right\" "
      "bgcolor=\"#eeeeee\"> Groups: </td><td><i> text </i></td><td align=\"center\"><input "
      "type=\"checkbox\" name=\"vynAuthenticateDB_Not\" value=\"Groups\"></td><td><input "
      "type=\"text\" name=\"Groups\" size=\"30\"></td></tr>"
      "\r\n<tr><td align=\"center\"><input type=\"radio\" name=\"vynAuthenticateDB_OrderField1\" "
      "value=\"novynsearchfieldselected\" checked></td><td colspan=\"5\">&nbsp;</td></tr>"
      "\r\n</table>\r\n</dl>"
      "\r\n<table align=\"center\"><tr><td align=\"right\"> Results per page: </td><td><input "
      "type=\"text\" name=\"vynAuthenticateDB_ResultsPerPage\" size=\"7\" value=\"25\"></td></tr>"
      "</table><p>"
      "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_Name\" "
      "value=\"__VYNDB__Authentication__\">"
      "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>"
      "\r\n<td align=\"center\" bgcolor=\"#009900\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Search Now\"></td>"
      "\r\n<td align=\"center\" bgcolor=\"#0000ff\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"First\"></td>"
      "\r\n<td align=\"center\" bgcolor=\"#0000ff\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Last\"></td>"
      "\r\n<td align=\"center\" bgcolor=\"#ffcc33\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"New\"></td>\r\n</tr></table>"
      "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>"
      "\r\n<td align=\"center\" bgcolor=\"#ff0000\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Delete All\"></td>"
      "\r\n<td align=\"center\" bgcolor=\"#ff9900\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Import\"></td>"
      "\r\n<td align=\"center\" bgcolor=\"#ff9900\"><input type=\"submit\" "
      "name=\"vynAuthenticateDB_Action\" value=\"Export\"></td>\r\n</tr></table>"
      "\r\n</form>\r\n</td></tr>\r\n</table>";
  EXPECT_EQ(expected, r.body);

  // An unknown action says so above the same page; "advancedSearch" adds the free-text line.
  Response odd = Console("Frobnicate", {}, " headerColor=\"#eeeeee\"");
  // The same page, byte for byte, with the message stuck in front of it.
  EXPECT_EQ("Unexpected state!" + expected, odd.body);
  // "ON" here and "on" in the search cases both turn advanced search on.
  Response advanced = Console("Search", {}, " advancedSearch=\"ON\"");
  EXPECT_TRUE(Contains(advanced.body,
                       "<td colspan=\"5\"><input type=\"text\" "
                       "name=\"vynAuthenticateDB_SearchString\" size=\"50\"></td>"));
}

// Four users are added in a known order so that an unsorted list reads ann,O'Brien,cy,dee; each
// case posts one search form and compares the names listed, in order.
TEST_F(ConsolePageTest, SearchFormsFindTheRightUsers) {
  AddUser("ann", "a", "staff");
  AddUser("O'Brien", "b", "members");
  AddUser("cy", "c", "staff");
  AddUser("dee", "d", "members,staff");
  // Each case gives the posted form, the tag attributes and the expected names joined by commas.
  static const struct {
    const char* what;
    Form form;
    const char* attributes;
    const char* want;  // names listed, in order
  } kCases[] = {
      {"everything", {}, "", "ann,O'Brien,cy,dee"},
      {"one name, any case", {{"Username", "CY"}}, "", "cy"},
      {"a quote in the value is doubled, not an end", {{"Username", "O'Brien"}}, "", "O'Brien"},
      {"a quote cannot widen the search", {{"Username", "x' OR Username <> 'x"}}, "", ""},
      {"Not", {{"Username", "ann"}, {"vynAuthenticateDB_Not", "Username"}}, "", "O'Brien,cy,dee"},
      {"Not after AND",
       {{"Groups", "staff"}, {"Username", "cy"}, {"vynAuthenticateDB_Not", "Username"}},
       "",
       "ann"},
      {"Not names the field exactly",
       {{"Username", "ann"}, {"vynAuthenticateDB_Not", "username"}},
       "",
       "ann"},
      {"order", {{"vynAuthenticateDB_OrderField1", "Username"}}, "", "ann,cy,dee,O'Brien"},
      {"order descending",
       {{"vynAuthenticateDB_OrderField1", "Username"},
        {"vynAuthenticateDB_Desc", "Groups"},
        {"vynAuthenticateDB_Desc", "Username"}},
       "",
       "O'Brien,dee,cy,ann"},
      {"no order chosen",
       {{"vynAuthenticateDB_OrderField1", "novynsearchfieldselected"}},
       "",
       "ann,O'Brien,cy,dee"},
      {"advanced search replaces everything",
       {{"Username", "ann"},
        {"vynAuthenticateDB_OrderField1", "Username"},
        {"vynAuthenticateDB_SearchString", "Groups = 'members' OR Username = 'cy'"}},
       " advancedSearch=\"on\"",
       "O'Brien,cy"},
      {"the free-text line is ignored when advanced search is off",
       {{"Username", "ann"}, {"vynAuthenticateDB_SearchString", "Username = 'cy'"}},
       "",
       "ann"},
  };
  // The cases share the same four users; nothing in them changes the store.
  for (const auto& c : kCases) {
    Response r = Console("Search Now", c.form, c.attributes);
    ASSERT_FALSE(r.failed) << c.what << ": " << Errors(r);
    // Groups matches the whole stored value: dee's "members,staff" is not found by "staff" or
    // "members", as the AND and advanced cases show. Ordering ignores case, so O'Brien sorts after
    // dee (a, c, d, o) even though a capital O comes before the small letters in byte order.
    EXPECT_EQ(c.want, Join(ListedNames(r.body))) << c.what;
    // An empty list must come with the store's own message, telling "no match" apart from a page
    // that failed to list anything.
    if (std::string(c.want).empty()) {
      EXPECT_TRUE(Contains(r.body, "<p><b>No records found.</b></p>")) << c.what;
    }
  }

  // A malformed free-text line is the store's error, not a page.
  Response bad = Console("Search Now", {{"vynAuthenticateDB_SearchString", "Username = "}},
                         " advancedSearch=\"on\"");
  // The tag's outcome is failure; the page text is not checked.
  EXPECT_TRUE(bad.failed);
}

// The typed password matches nothing that is stored, so instead of an empty result the console
// explains why, and stays on the search page.
TEST_F(ConsolePageTest, APasswordSearchSaysPasswordsCannotBeSearched) {
  AddUser("jo", "secret");
  // Stored with a fresh random prefix, a password never equals its typed form: an empty list
  // would read as "no such user".
  Response r = Console("Search Now", {{"Password", "secret"}});
  ASSERT_FALSE(r.failed) << Errors(r);
  // The search page is shown again, with this message and without the empty-result message.
  EXPECT_TRUE(Contains(r.body, "<p><b>Passwords are stored enciphered and cannot be searched."));
  EXPECT_TRUE(Contains(r.body, "Record Search ("));
  EXPECT_FALSE(Contains(r.body, "No records found."));
}

// Fifteen users are in group "even" (user00 to user28); shown four at a time, newest name first,
// that makes pages 1 to 4 with 4, 4, 4 and 3 rows.
TEST_F(ConsolePageTest, PagesCarryTheSearchAndStopAtTheEnds) {
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "user%02d", i);
    // Even numbers go to "even" and odd ones to "odd", so each search below matches exactly half
    // of the 30.
    AddUser(name, "pw", i % 2 == 0 ? "even" : "odd");
  }
  const Form search = {{"Groups", "even"},
                       {"vynAuthenticateDB_OrderField1", "Username"},
                       {"vynAuthenticateDB_Desc", "Username"},
                       {"vynAuthenticateDB_ResultsPerPage", "4"}};
  // The first page has Next but no Prev, since nothing comes before it.
  Response first = Console("Search Now", search);
  EXPECT_EQ("user28,user26,user24,user22", Join(ListedNames(first.body)));
  EXPECT_TRUE(Contains(first.body, "value=\"Next\""));
  EXPECT_FALSE(Contains(first.body, "value=\"Prev\""));
  // The search travels in hidden fields, so a browser posts it back with "Next".
  for (const char* carried :
       {"<input type=\"hidden\" name=\"Groups\" value=\"even\">",
        "<input type=\"hidden\" name=\"vynAuthenticateDB_OrderField1\" value=\"Username\">",
        "<input type=\"hidden\" name=\"vynAuthenticateDB_Desc\" value=\"Username\">",
        "<input type=\"hidden\" name=\"vynAuthenticateDB_ResultsPage\" value=\"1\">",
        "<input type=\"hidden\" name=\"vynAuthenticateDB_ResultsPerPage\" value=\"4\">"}) {
    EXPECT_TRUE(Contains(first.body, carried)) << carried;
  }

  // A form carrying page 3 with "Next" gives page 4: user04,user02,user00, the last three, with
  // Prev but no Next.
  Form page = search;
  page.push_back({"vynAuthenticateDB_ResultsPage", "3"});
  Response third = Console("Next", page);
  EXPECT_EQ("user04,user02,user00", Join(ListedNames(third.body)));
  EXPECT_FALSE(Contains(third.body, "value=\"Next\""));
  EXPECT_TRUE(Contains(third.body, "value=\"Prev\""));
  EXPECT_TRUE(Contains(third.body, "name=\"vynAuthenticateDB_ResultsPage\" value=\"4\""));

  // Each case posts a page number and page size with one action and checks the rows, the page
  // number carried onward and the page size carried onward.
  static const struct {
    const char* action;
    const char* page;
    const char* per_page;
    const char* want_page;
    size_t want_rows;
    const char* want_per_page;
  } kCases[] = {
      {"Prev", "1", "4", "1", 4, "4"},   // page 1 stays page 1
      {"Prev", "-7", "4", "1", 4, "4"},  // and so does anything below it
      {"Prev", "3", "4", "2", 4, "4"},
      {"Search Now", "1", "500", "1", 15, "100"},  // 500 rows per page are 100
      {"Search Now", "1", "0", "1", 15, "25"},     // zero rows would never move on
  };
  for (const auto& c : kCases) {
    // These cases post no order field, so only row counts are compared, not names.
    Form f = {{"Groups", "even"},
              {"vynAuthenticateDB_ResultsPage", c.page},
              {"vynAuthenticateDB_ResultsPerPage", c.per_page}};
    Response r = Console(c.action, f);
    const std::string row = std::string(c.action) + " " + c.page + "/" + c.per_page;
    ASSERT_FALSE(r.failed) << row << Errors(r);
    // With 4 per page every shown page holds 4 rows; with the full 15 in one page, either limit
    // (100 or 25) is enough to list all of them.
    EXPECT_EQ(c.want_rows, ListedIds(r.body).size()) << row;
    EXPECT_EQ(c.want_page, InputValue(r.body, "vynAuthenticateDB_ResultsPage")) << row;
    EXPECT_EQ(c.want_per_page, InputValue(r.body, "vynAuthenticateDB_ResultsPerPage")) << row;
  }
}

// A list cell shows at most 25 bytes of a value: a 30-character name becomes its first 22
// characters plus "...", making 25, while a 25-character address is shown whole.
TEST_F(ConsolePageTest, LongValuesAreCutInTheList) {
  // The name is 30 characters and the address 25, as the trailing note says.
  AddUser("abcdefghijklmnopqrstuvwxyz0123", "pw", "g", "twentyfive-characters-abc");  // 30, 25
  Response r = Console("Search Now", {});
  EXPECT_TRUE(Contains(r.body, "<td align=\"left\">&nbsp;abcdefghijklmnopqrstuv...</td>"));
  EXPECT_TRUE(Contains(r.body, "<td align=\"left\">&nbsp;twentyfive-characters-abc</td>"));
  // A character of two bytes is not cut in half.
  AddUser(
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\xC3\xA9\xC3\xA9\xC3\xA9",
      "pw");
  // Thirteen two-byte characters make 26 bytes, one past the limit, so the cell shows 11
  // characters (22 bytes) and then "...".
  Response accents = Console("Search Now", {});
  EXPECT_TRUE(Contains(accents.body,
                       "&nbsp;\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                       "\xC3\xA9\xC3\xA9\xC3\xA9...</td>"));
}

// The Count action shows the number of stored records both as page text and in a hidden field
// named vynAuthenticateDB_RecordCount.
TEST_F(ConsolePageTest, CountPage) {
  AddUser("jo", "pw");
  AddUser("ann", "pw");
  Response r = Console("Count");
  ASSERT_FALSE(r.failed) << Errors(r);
  EXPECT_TRUE(Contains(r.body,
                       "<font size=\"+2\">Records (__VYNDB__Authentication__)</font>"
                       "</td></tr>"));
  EXPECT_TRUE(Contains(r.body,
                       "<p>There are <b>2</b> records in the "
                       "&quot;__VYNDB__Authentication__&quot; database.</p><br>"
                       "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_RecordCount\" "
                       "value=\"2\">"));
}

// ---- the record page and storing

TEST_F(ConsolePageTest, TheRecordPageExactly) {
  // The user has an address so the record page shows a filled Email Address box.
  AddUser("jo", "pw", "members", "jo@example.test");
  // "First" shows the record page of the first stored user without a record number being posted.
  Response r = Console("First");
  ASSERT_FALSE(r.failed) << Errors(r);
  // The record number is read from the page itself, since the store chooses it.
  const std::string id = InputValue(r.body, "vynAuthenticateDB_RecordID");
  const std::string name_cell = "<td align=\"right\" bgcolor=\"#cccccc\"> ";
  // Builds one submit button cell; "<<" and ">>" appear as "&lt;&lt;" and "&gt;&gt;" on the page,
  // which is why the move test posts both forms.
  auto button = [](const char* color, const char* caption) {
    return std::string("\r\n<td align=\"center\" bgcolor=\"") + color +
           "\"><input type=\"submit\" name=\"vynAuthenticateDB_Action\" value=\"" + caption +
           "\"></td>";
  };
  // The buttons sit in two rows, each opened by this same table start.
  const std::string row_start =
      "\r\n<table border=\"0\" cellspacing=\"3\" cellpadding=\"3\" align=\"center\"><tr>";
  // The hidden OldUsername keeps the name as it was when the page was made, for the rename check
  // on Save. The password is shown as typed, the empty dates as empty boxes, and each time as
  // 12:00 with AM checked.
  EXPECT_EQ(
      "\r\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n<tr><td>"
      "<font size=\"+2\">Records (__VYNDB__Authentication__):</font></td>"
      "<td align=\"right\">1 Record Available</td></tr>\r\n</table>"
      "\r\n<table border=\"0\" align=\"center\">\r\n<tr><td align=\"left\">"
      "\r\n<form method=\"post\" action=\"/admin.html\">"
      "\r\n<p><b>Make any changes and select the &quot;Save&quot; button:</b></p>\r\n<dl>"
      "\r\n<table border=\"1\">\r\n<tr bgcolor=\"#cccccc\" align=\"center\"><th>Field</th>"
      "<th colspan=\"5\">Value</th></tr>"
      "\r\n<tr>" +
          name_cell +
          "Username: </td><td colspan=\"5\"><input type=\"text\" "
          "name=\"Username\" size=\"30\" maxlength=\"31\" value=\"jo\"><input type=\"hidden\" "
          "name=\"vynAuthenticateDB_OldUsername\" value=\"jo\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "Password: </td><td colspan=\"5\"><input type=\"text\" "
          "name=\"Password\" size=\"30\" maxlength=\"31\" value=\"pw\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "Email Address: </td><td colspan=\"5\"><input type=\"text\" "
          "name=\"Email Address\" size=\"30\" value=\"jo@example.test\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "Groups: </td><td colspan=\"5\"><input type=\"text\" "
          "name=\"Groups\" size=\"30\" value=\"members\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "Start Date: </td><td> Start Month: <input type=\"text\" "
          "name=\"vynAuthenticateDB_StartMonth\" size=\"2\" maxlength=\"2\" value=\"\"></td><td> "
          "Start Day: <input type=\"text\" name=\"vynAuthenticateDB_StartDay\" size=\"2\" "
          "maxlength=\"2\" value=\"\"></td><td colspan=\"3\"> Start Year: <input type=\"text\" "
          "name=\"vynAuthenticateDB_StartYear\" size=\"4\" maxlength=\"4\" value=\"\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "End Date: </td><td> End Month: <input type=\"text\" "
          "name=\"vynAuthenticateDB_EndMonth\" size=\"2\" maxlength=\"2\" value=\"\"></td><td> "
          "End Day: <input type=\"text\" name=\"vynAuthenticateDB_EndDay\" size=\"2\" "
          "maxlength=\"2\" value=\"\"></td><td colspan=\"3\"> End Year: <input type=\"text\" "
          "name=\"vynAuthenticateDB_EndYear\" size=\"4\" maxlength=\"4\" value=\"\"></td></tr>"
          "\r\n<tr>" +
          name_cell +
          "Start Time: </td><td> Start Hour: <input type=\"text\" "
          "name=\"vynAuthenticateDB_StartHour\" size=\"2\" maxlength=\"2\" value=\"12\"></td><td> "
          "Start Minute: <input type=\"text\" name=\"vynAuthenticateDB_StartMinute\" size=\"2\" "
          "maxlength=\"2\" value=\"00\"></td><td colspan=\"3\"><input type=\"radio\" "
          "name=\"vynAuthenticateDB_StartMeridian\" value=\"AM\" checked>AM <input type=\"radio\" "
          "name=\"vynAuthenticateDB_StartMeridian\" value=\"PM\">PM</td></tr>"
          "\r\n<tr>" +
          name_cell +
          "End Time: </td><td> End Hour: <input type=\"text\" "
          "name=\"vynAuthenticateDB_EndHour\" size=\"2\" maxlength=\"2\" value=\"12\"></td><td> "
          "End Minute: <input type=\"text\" name=\"vynAuthenticateDB_EndMinute\" size=\"2\" "
          "maxlength=\"2\" value=\"00\"></td><td colspan=\"3\"><input type=\"radio\" "
          "name=\"vynAuthenticateDB_EndMeridian\" value=\"AM\" checked>AM <input type=\"radio\" "
          "name=\"vynAuthenticateDB_EndMeridian\" value=\"PM\">PM</td></tr>"
          "\r\n</table>\r\n</dl>"
          "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_Name\" "
          "value=\"__VYNDB__Authentication__\">"
          "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_RecordID\" value=\"" +
          id + "\">" + row_start + button("#009900", "Search") + button("#0000ff", "First") +
          button("#0000ff", "&lt;&lt;") + button("#0000ff", "&gt;&gt;") +
          button("#0000ff", "Last") + button("#ffcc33", "Save") + button("#ffcc33", "New") +
          "\r\n</tr></table>" + row_start + button("#ff0000", "Delete") +
          button("#ff0000", "Delete All") + button("#ff9900", "Import") +
          button("#ff9900", "Export") + "\r\n</tr></table>" +
          "\r\n</form>\r\n</td></tr>\r\n</table>",
      r.body);
}

// Stores start dates and times through the record page's Save and reads them back from the page
// that follows, or takes the first error message when the store refuses them.
TEST_F(ConsolePageTest, DatesAndTimesAreReadCheckedAndShown) {
  AddUser("jo", "pw");
  // "shown" is built as month/day/year, hour:minute and the meridian; a refused case leaves it
  // empty.
  static const struct {
    const char* what;
    Form parts;
    const char* error;  // the first message, or "" when stored
    // Shown afterwards: start month/day/year, start hour:minute meridian.
    const char* shown;
  } kCases[] = {
      {"nothing", {}, "", "//, 12:00AM"},
      {"a date",
       {{"StartMonth", "3"}, {"StartDay", "7"}, {"StartYear", "2002"}},
       "",
       "03/07/2002, 12:00AM"},
      {"Feb 29 in any year",
       {{"StartMonth", "2"}, {"StartDay", "29"}, {"StartYear", "2001"}},
       "",
       "03/01/2001, 12:00AM"},
      {"Feb 30",
       {{"StartMonth", "2"}, {"StartDay", "30"}, {"StartYear", "2004"}},
       "The specified numeric day was invalid.",
       ""},
      {"April 31",
       {{"StartMonth", "4"}, {"StartDay", "31"}, {"StartYear", "2004"}},
       "The specified numeric day was invalid.",
       ""},
      {"month 13",
       {{"StartMonth", "13"}, {"StartDay", "31"}, {"StartYear", "2004"}},
       "The specified numeric month was invalid.",
       ""},
      {"year 10000",
       {{"StartMonth", "12"}, {"StartDay", "31"}, {"StartYear", "10000"}},
       "",
       "12/31/10000, 12:00AM"},
      {"year 10001",
       {{"StartMonth", "1"}, {"StartDay", "1"}, {"StartYear", "10001"}},
       "The specified numeric year was invalid.",
       ""},
      {"a negative day",
       {{"StartMonth", "1"}, {"StartDay", "-1"}, {"StartYear", "2001"}},
       "The specified numeric day was invalid.",
       ""},
      {"incomplete",
       {{"StartMonth", "1"}, {"StartYear", "2001"}},
       "The specified date was incomplete.",
       ""},
      {"12:30 AM is 30",
       {{"StartHour", "12"}, {"StartMinute", "30"}, {"StartMeridian", "am"}},
       "",
       "//, 12:30AM"},
      {"12:30 PM",
       {{"StartHour", "12"}, {"StartMinute", "30"}, {"StartMeridian", "PM"}},
       "",
       "//, 12:30PM"},
      {"1:05 PM",
       {{"StartHour", "1"}, {"StartMinute", "5"}, {"StartMeridian", "PM"}},
       "",
       "//, 01:05PM"},
      {"empty hour and minute with PM are no limit", {{"StartMeridian", "PM"}}, "", "//, 12:00AM"},
      {"hour 13",
       {{"StartHour", "13"}, {"StartMinute", "0"}},
       "The specified numeric hour was invalid.",
       ""},
      {"minute 60",
       {{"StartHour", "1"}, {"StartMinute", "60"}},
       "The specified numeric minute was invalid.",
       ""},
  };
  // The cases run in turn on the same user, so each one starts from whatever the case before it
  // stored.
  for (const auto& c : kCases) {
    Response before = View("jo");
    // Every start part is blanked first, so a part left over from the previous case never reaches
    // this one; the case's own parts are appended after the blanks.
    Form changes = {
        {"vynAuthenticateDB_StartMonth", ""},  {"vynAuthenticateDB_StartDay", ""},
        {"vynAuthenticateDB_StartYear", ""},   {"vynAuthenticateDB_StartHour", ""},
        {"vynAuthenticateDB_StartMinute", ""}, {"vynAuthenticateDB_StartMeridian", "AM"}};
    // The case names parts without the prefix, e.g. "StartDay" becomes
    // "vynAuthenticateDB_StartDay".
    for (const auto& p : c.parts) changes.push_back({"vynAuthenticateDB_" + p.name, p.value});
    // The form is the record page read back through Fields, as a browser posts it, with these
    // changes applied.
    Response saved = Console("Save", Fields(before.body, changes));
    // A case with an error message expects the save to fail and compares only the first error.
    if (*c.error != '\0') {
      ASSERT_TRUE(saved.failed) << c.what;
      ASSERT_FALSE(saved.errors.empty()) << c.what;
      EXPECT_EQ(c.error, saved.errors[0].message) << c.what;
      continue;
    }
    ASSERT_FALSE(saved.failed) << c.what << ": " << Errors(saved);
    const std::string& b = saved.body;
    // Month and day come back padded to two digits: 3/7/2002 is shown as 03/07/2002, and 1:05 PM
    // as 01:05 PM. February 29 of 2001 is accepted and shown as March 1, while February 30 is
    // refused.
    const std::string shown = InputValue(b, "vynAuthenticateDB_StartMonth") + "/" +
                              InputValue(b, "vynAuthenticateDB_StartDay") + "/" +
                              InputValue(b, "vynAuthenticateDB_StartYear") + ", " +
                              InputValue(b, "vynAuthenticateDB_StartHour") + ":" +
                              InputValue(b, "vynAuthenticateDB_StartMinute") +
                              (Contains(b, "StartMeridian\" value=\"PM\" checked") ? "PM" : "AM");
    EXPECT_EQ(c.shown, shown) << c.what;
  }
}

// Saves 12:30 AM as the start time and 12:30 PM as the end time, then checks the stored numbers in
// an export.
TEST_F(ConsolePageTest, StoredTimesReachTheGateAsTyped) {
  // The record page's 12-hour clock and the stored 24-hour numbers must agree: 12:30 AM is 30,
  // 12:30 PM is 1230. The export shows the stored numbers.
  AddUser("jo", "pw");
  Response r = View("jo");
  // Only the four time parts and two meridians change; the rest of the form goes back as the page
  // showed it.
  Response saved = Console("Save", Fields(r.body, {{"vynAuthenticateDB_StartHour", "12"},
                                                   {"vynAuthenticateDB_StartMinute", "30"},
                                                   {"vynAuthenticateDB_StartMeridian", "AM"},
                                                   {"vynAuthenticateDB_EndHour", "12"},
                                                   {"vynAuthenticateDB_EndMinute", "30"},
                                                   {"vynAuthenticateDB_EndMeridian", "PM"}}));
  ASSERT_FALSE(saved.failed) << Errors(saved);
  // The file is written as t.txt in the files folder.
  Response exported = Console("Export Now", {{"vynAuthenticateDB_ExportFilename", "t.txt"}});
  ASSERT_FALSE(exported.failed) << Errors(exported);
  // Read in binary so that the CRLF line ends stay as written.
  std::ifstream in(FilesFolder() / "t.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The columns are name, password as typed, an empty address, groups, start and end date, then
  // start and end time: 0, 0, 30 and 1230.
  EXPECT_TRUE(Contains(text.str(), "jo\tpw\t\tmembers\t0\t0\t30\t1230\r\n")) << text.str();
}

// The New page asks for a record without a record number or old name; each refused submission
// gives one error with its message and explanation, and stores nothing.
TEST_F(ConsolePageTest, NewRecordsAndTheirRefusals) {
  Response form = Console("New");
  EXPECT_TRUE(Contains(form.body,
                       "<p><b>Enter the new record information and select the "
                       "&quot;Submit Record&quot; button:</b></p>"));
  // A new record has no earlier name to compare against, so the hidden OldUsername is absent.
  EXPECT_FALSE(Contains(form.body, "OldUsername"));
  EXPECT_FALSE(Contains(form.body, "vynAuthenticateDB_RecordID"));

  // Storing succeeds and the answer is a fresh New form below the success line.
  Response added =
      Console("Submit Record", {{"Username", "jo"}, {"Password", "pw"}, {"Groups", "members"}});
  ASSERT_FALSE(added.failed) << Errors(added);
  EXPECT_TRUE(Contains(added.body, "\r\nRecord successfully added.<br>\r\n<p><b>Enter the new"));

  static const struct {
    const char* what;
    Form form;
    const char* message;
    const char* explanation;
  } kCases[] = {
      {"no name",
       {{"Password", "pw"}},
       "Sorry, but a username is required.",
       "Please specify a username for this new user."},
      {"no password",
       {{"Username", "ann"}},
       "Sorry, but a password is required.",
       "Please specify a password for this new user."},
      {"a name taken in any case",
       {{"Username", "JO"}, {"Password", "x"}},
       "Sorry, but that username already exists in the specified group.",
       "Please select another username."},
  };
  // Each case posts one form; the user "jo" added above is the one the duplicate case runs into.
  for (const auto& c : kCases) {
    Response r = Console("Submit Record", c.form);
    ASSERT_TRUE(r.failed) << c.what;
    ASSERT_EQ(1u, r.errors.size()) << c.what << Errors(r);
    EXPECT_EQ(c.message, r.errors[0].message) << c.what;
    EXPECT_EQ(c.explanation, r.errors[0].explanation) << c.what;
  }
  // After the three refusals the store still lists only jo.
  EXPECT_EQ("jo", Join(ListedNames(Console("Search Now").body)));
}

// Renaming a user to the same name in another letter case is allowed; taking another user's name,
// in any case, is refused; so is saving without a password.
TEST_F(ConsolePageTest, SavingRenamesAndRefusesATakenName) {
  AddUser("jo", "pw");
  AddUser("ann", "pw");
  // A change of letter case only is no clash with the user itself.
  Response jo = View("jo");
  // Only the Username changes; OldUsername still says "jo", so the store can tell this is the same
  // user.
  Response renamed = Console("Save", Fields(jo.body, {{"Username", "JO"}}));
  ASSERT_FALSE(renamed.failed) << Errors(renamed);
  EXPECT_EQ("JO", InputValue(renamed.body, "Username"));

  // The renamed page is posted back with "Ann", which matches the stored "ann" in another case.
  Response clash = Console("Save", Fields(renamed.body, {{"Username", "Ann"}}));
  ASSERT_TRUE(clash.failed);
  ASSERT_EQ(1u, clash.errors.size());
  EXPECT_EQ("Sorry, but that username already exists in the specified group.",
            clash.errors[0].message);

  // An empty box is dropped, so no Password field reaches the store at all.
  Response no_password = Console("Save", Fields(renamed.body, {{"Password", ""}}));
  ASSERT_EQ(1u, no_password.errors.size());
  EXPECT_EQ("Please specify a password for this user.", no_password.errors[0].explanation);
}

// Registers a name full of markup and braces through the public addUser form, then checks the list
// and record pages show it escaped and that saving it unchanged keeps it.
TEST_F(ConsolePageTest, HostileNamesAreShownAsTextAndSurviveASave) {
  // Registered through the public form, this name must not run in the owner's browser, nor can
  // its braces become a host tag when the page is scanned again.
  const std::string hostile = "\"><script>x{vynGet name=\"x\"}'";
  Request request;
  request.path = "/register.html";
  request.method = "POST";
  request.form = {{"u", hostile}};
  // The user name reaches the tag through the host's vynArg tag, taking the posted field "u".
  Response registered = host_.Render(
      "<vynAuthenticateDB mode=\"addUser\" username=\"{vynArg name=\"u\"}\" password=\"pw\">",
      request);
  ASSERT_FALSE(registered.failed) << Errors(registered);

  Response list = Console("Search Now");
  EXPECT_FALSE(Contains(list.body, "<script>"));
  // The cut keeps the first 22 characters of the raw name, up to "nam", and only then is the text
  // escaped, which is why the cell is much longer than 25 bytes.
  EXPECT_TRUE(Contains(list.body, "&quot;&gt;&lt;script&gt;x&#123;vynGet nam...")) << list.body;

  Response record = Console("First");
  EXPECT_FALSE(Contains(record.body, "<script>"));
  EXPECT_FALSE(Contains(record.body, "{vynGet"));
  // Quotes, angle brackets, braces and the apostrophe are all written as character references in
  // the attribute.
  const std::string escaped = "&quot;&gt;&lt;script&gt;x&#123;vynGet name=&quot;x&quot;&#125;&#39;";
  EXPECT_EQ(escaped, InputValue(record.body, "Username"));
  EXPECT_EQ(escaped, InputValue(record.body, "vynAuthenticateDB_OldUsername"));

  // Posted back unchanged, the name is stored unchanged: no duplicate test fires and the user is
  // still found by the name as typed.
  Response saved = Console("Save", Fields(record.body));
  // Fields decodes the references just as a browser would, so the stored name is the raw one
  // again.
  ASSERT_FALSE(saved.failed) << Errors(saved);
  EXPECT_EQ(escaped, InputValue(saved.body, "Username"));
  // A search with the raw name finds exactly the one record, so the save did not store the escaped
  // text.
  EXPECT_EQ(1u, ListedIds(Console("Search Now", {{"Username", hostile}}).body).size());
}

// ---- moving and deleting

TEST_F(ConsolePageTest, MovesStopAtTheEnds) {
  // Three users in a known order; each case starts from one of them and posts a move with its
  // record number.
  AddUser("ann", "pw");
  AddUser("bob", "pw");
  AddUser("cy", "pw");
  static const struct {
    const char* from;
    const char* action;
    const char* want;
  } kCases[] = {
      {"ann", "&lt;&lt;", "ann"}, {"ann", ">>", "bob"},     {"bob", "<<", "ann"},
      {"bob", "&gt;&gt;", "cy"},  {"cy", "&gt;&gt;", "cy"},
  };
  for (const auto& c : kCases) {
    // Both spellings of each move, encoded and plain, lead to the same record; ann going back and
    // cy going forward both stay put.
    Response r = Console(c.action, {{"vynAuthenticateDB_RecordID", IdOf(c.from)}});
    ASSERT_FALSE(r.failed) << c.from << c.action << Errors(r);
    EXPECT_EQ(c.want, InputValue(r.body, "Username")) << c.from << " " << c.action;
  }
  // "Last" needs no record number.
  EXPECT_EQ("cy", InputValue(Console("Last").body, "Username"));
  // A record that is gone ends the console with the store's code.
  EXPECT_TRUE(Console(">>", {{"vynAuthenticateDB_RecordID", "999"}}).failed);
}

// Deleting one record asks first; only an exact "Yes" deletes, and the page that follows shows the
// next record, the one before when the last is deleted, or the search page when the store is
// empty.
TEST_F(ConsolePageTest, DeletingOneUserAfterTheQuestion) {
  AddUser("ann", "pw");
  AddUser("bob", "pw");
  AddUser("cy", "pw");
  // Taken before any deletion; bob's number stays valid until bob is deleted.
  const std::string bob = IdOf("bob");

  // No record number: refused with one error.
  Response missing = Console("Delete");
  ASSERT_EQ(1u, missing.errors.size());
  EXPECT_EQ("A record ID was not provided.", missing.errors[0].message);

  // The question page carries the record number and the DeleteRecord action in hidden fields, and
  // offers Yes and No as two submit buttons.
  Response question = Console("Delete", {{"vynAuthenticateDB_RecordID", bob}});
  ASSERT_FALSE(question.failed) << Errors(question);
  EXPECT_TRUE(
      Contains(question.body, "<font size=\"+2\">Records (__VYNDB__Authentication__)</font>"));
  EXPECT_TRUE(Contains(
      question.body,
      "\r\n<p>Are you sure you want to delete this record?</p>"
      "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_Name\" "
      "value=\"__VYNDB__Authentication__\">"
      "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_RecordID\" value=\"" +
          bob +
          "\">"
          "\r\n<input type=\"hidden\" name=\"vynAuthenticateDB_Action\" value=\"DeleteRecord\">"
          "\r\n<p><input type=\"submit\" name=\"vynAuthenticateDB_Confirmation\" value=\"Yes\"> "
          "<input type=\"submit\" name=\"vynAuthenticateDB_Confirmation\" value=\"No\"></p>"));

  // "No", lower-case "yes" and an empty answer (dropped, so no answer is posted) all keep the
  // record and show its page.
  for (const char* answer : {"No", "yes", ""}) {
    Response kept = Console("DeleteRecord", {{"vynAuthenticateDB_RecordID", bob},
                                             {"vynAuthenticateDB_Confirmation", answer}});
    EXPECT_EQ("bob", InputValue(kept.body, "Username")) << "answer \"" << answer << "\"";
  }
  Response deleted = Console("DeleteRecord", {{"vynAuthenticateDB_RecordID", bob},
                                              {"vynAuthenticateDB_Confirmation", "Yes"}});
  ASSERT_FALSE(deleted.failed) << Errors(deleted);
  // With ann, bob and cy stored, deleting bob shows cy.
  EXPECT_EQ("cy", InputValue(deleted.body, "Username"));  // the next user
  EXPECT_EQ("ann,cy", Join(ListedNames(Console("Search Now").body)));

  // The last user deleted shows the one before; none left shows the search page.
  Response before = Console("DeleteRecord", {{"vynAuthenticateDB_RecordID", IdOf("cy")},
                                             {"vynAuthenticateDB_Confirmation", "Yes"}});
  // cy is the last record, so the page shows the one before it, ann.
  EXPECT_EQ("ann", InputValue(before.body, "Username"));
  Response none = Console("DeleteRecord", {{"vynAuthenticateDB_RecordID", IdOf("ann")},
                                           {"vynAuthenticateDB_Confirmation", "Yes"}});
  ASSERT_FALSE(none.failed) << Errors(none);
  // ann was the only record left; the search page for an empty store follows.
  EXPECT_TRUE(Contains(none.body, "Record Search (") && Contains(none.body, "no records"));
}

// Delete All asks first and posts DeleteAllRecords; only an exact "Yes" empties the store.
TEST_F(ConsolePageTest, DeletingAllUsersAfterTheQuestion) {
  AddUser("ann", "pw");
  AddUser("bob", "pw");
  Response question = Console("Delete All");
  EXPECT_TRUE(Contains(question.body, "<p>Are you sure you want to delete all records?</p>"));
  EXPECT_TRUE(Contains(question.body,
                       "name=\"vynAuthenticateDB_Action\" "
                       "value=\"DeleteAllRecords\""));
  // An empty answer, "No" and "YES" in capitals all keep both records.
  for (const char* answer : {"", "No", "YES"}) {
    Response kept = Console("DeleteAllRecords", {{"vynAuthenticateDB_Confirmation", answer}});
    ASSERT_FALSE(kept.failed) << answer << Errors(kept);
    EXPECT_TRUE(Contains(kept.body, "2 Records Available")) << "answer \"" << answer << "\"";
  }
  Response deleted = Console("DeleteAllRecords", {{"vynAuthenticateDB_Confirmation", "Yes"}});
  ASSERT_FALSE(deleted.failed) << Errors(deleted);
  EXPECT_TRUE(Contains(deleted.body, "0 Records Available"));
}

// ---- export and import

std::string ReadAll(const std::filesystem::path& path) {
  // Binary mode keeps CRLF line ends, so the comparisons see the bytes the export wrote.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The two lines every export starts with: a marker line, then the column line, tab-separated and
// CRLF-ended.
const char kHeaderLines[] =
    "!Generated by VYN!\r\n(T,50,X,Q)Username\t(T,90,X)Password\t(T,130,X)Email Address\t"
    "(T,250,X)Groups\t(I)Start Date\t(I)End Date\t(I)Start Time\t(I)End Time\r\n";

// An export of an empty store writes only the header lines and returns to the search page.
TEST_F(ConsolePageTest, ExportOfAnEmptyDatabaseIsTheTwoHeaderLines) {
  // Leading and trailing blanks around the filename are dropped, so the file is users.txt.
  Response r = Console("Export Now", {{"vynAuthenticateDB_ExportFilename", " users.txt\t"}});
  ASSERT_FALSE(r.failed) << Errors(r);
  EXPECT_TRUE(Contains(r.body, "Record Search ("));
  EXPECT_EQ(kHeaderLines, ReadAll(FilesFolder() / "users.txt"));
}

// Exports two users, empties the store, imports the file and exports again: the two files must
// match and an imported user must pass the login tag.
TEST_F(ConsolePageTest, ExportAndImportMakeTheSameUsers) {
  // The password with a space and the one with an apostrophe check that the file keeps both as
  // typed.
  AddUser("jo", "pw one", "members,staff", "jo@example.test");
  AddUser("O'Brien", "p'w", "members");
  Response first = View("jo");
  ASSERT_FALSE(Console("Save", Fields(first.body, {{"vynAuthenticateDB_StartMonth", "3"},
                                                   {"vynAuthenticateDB_StartDay", "7"},
                                                   {"vynAuthenticateDB_StartYear", "2002"},
                                                   {"vynAuthenticateDB_EndHour", "5"},
                                                   {"vynAuthenticateDB_EndMinute", "45"},
                                                   {"vynAuthenticateDB_EndMeridian", "PM"}}))
                   .failed);
  // A file already there is replaced.
  host::testing::WriteFile(FilesFolder() / "users.txt", "old contents that are longer\r\n");
  // A file of that name already exists; the comparison below checks its whole content, so any
  // leftover of the longer old text would show.
  ASSERT_FALSE(Console("Export Now", {{"vynAuthenticateDB_ExportFilename", "users.txt"}}).failed);
  const std::string exported = ReadAll(FilesFolder() / "users.txt");
  // jo's row holds 2452340 for the stored start date 03/07/2002 and 1745 for the end time 5:45 PM,
  // with 0 for the parts not given; O'Brien's row is all zeros.
  EXPECT_EQ(std::string(kHeaderLines) +
                "jo\tpw one\tjo@example.test\tmembers,staff\t2452340\t0\t0\t1745\r\n"
                "O'Brien\tp'w\t\tmembers\t0\t0\t0\t0\r\n",
            exported);

  // Empties the store so that the import alone decides what is stored.
  ASSERT_FALSE(Console("DeleteAllRecords", {{"vynAuthenticateDB_Confirmation", "Yes"}}).failed);
  // The import reads the file just written.
  Response imported = Console("Import Now", {{"vynAuthenticateDB_ImportFilename", "users.txt"}});
  ASSERT_FALSE(imported.failed) << Errors(imported);
  EXPECT_TRUE(Contains(imported.body, "2 Records Available"));
  // The passwords were enciphered again: the gate admits the imported users.
  Request login;
  // A login for the members area, with O'Brien's name and password.
  login.path = "/members/index.html";
  login.has_credentials = true;
  login.user = "O'Brien";
  login.password = "p'w";
  // The tag in "members" mode with a checked login renders without failure, so the imported
  // password works.
  EXPECT_FALSE(host_.Render("<vynAuthenticateDB group=\"members\">in", login).failed);
  // The export after import must give exactly the same bytes as the first one.
  ASSERT_FALSE(Console("Export Now", {{"vynAuthenticateDB_ExportFilename", "again.txt"}}).failed);
  EXPECT_EQ(exported, ReadAll(FilesFolder() / "again.txt"));

  // Importing again adds nobody: every name is taken, which is no failure.
  Response twice = Console("Import Now", {{"vynAuthenticateDB_ImportFilename", "users.txt"}});
  // Every name in the file is already taken, and the import still does not fail; two records
  // remain.
  ASSERT_FALSE(twice.failed) << Errors(twice);
  EXPECT_TRUE(Contains(twice.body, "2 Records Available"));
}

// A file without header lines, with LF line ends and rows missing trailing columns, is read up to
// its first empty line; cy, after that line, is not imported.
TEST_F(ConsolePageTest, ImportWithoutHeadersStopsAtAnEmptyLine) {
  // bob's row gives only name and password; ann's gives all eight columns.
  host::testing::WriteFile(FilesFolder() / "plain.txt",
                           "ann\tpw\ta@example.test\tstaff\t0\t0\t900\t1700\n"
                           "bob\tpw\n"
                           "\n"
                           "cy\tpw\n");
  Response r = Console("Import Now", {{"vynAuthenticateDB_ImportFilename", "plain.txt"}});
  ASSERT_FALSE(r.failed) << Errors(r);
  // Only the two rows before the empty line were stored, in file order.
  EXPECT_EQ("ann,bob", Join(ListedNames(Console("Search Now").body)));
}

// Filenames that leave the files folder, a blank name and a missing import file all make the tag
// fail with the code each case gives and exactly one error.
TEST_F(ConsolePageTest, FileNamesStayInTheFilesFolder) {
  AddUser("jo", "pw");
  static const struct {
    const char* action;
    const char* argument;
    const char* name;
    VYNCode want;  // the tag's outcome: nothing written, nothing read
  } kCases[] = {
      {"Export Now", "vynAuthenticateDB_ExportFilename", "../escaped.txt", VYN_VNAu},
      {"Export Now", "vynAuthenticateDB_ExportFilename", "sub/users.txt", VYN_VNAu},
      {"Export Now", "vynAuthenticateDB_ExportFilename", "/tmp/users.txt", VYN_VNAu},
      {"Export Now", "vynAuthenticateDB_ExportFilename", "..", VYN_VNAu},
      {"Export Now", "vynAuthenticateDB_ExportFilename", " \t ", VYN_VNtF},
      {"Import Now", "vynAuthenticateDB_ImportFilename", "../data/preferences.txt", VYN_VNAu},
      {"Import Now", "vynAuthenticateDB_ImportFilename", "missing.txt", VYN_VUnk},
  };
  // Each case posts one filename with the action and checks the outcome, the code and that just
  // one error was reported.
  for (const auto& c : kCases) {
    Response r = Console(c.action, {{c.argument, c.name}});
    const std::string row = std::string(c.action) + " \"" + c.name + "\"";
    EXPECT_TRUE(r.failed) << row;
    // fail_code is the tag's outcome; blanks only give a different code than a path outside the
    // folder, and a missing file yet another.
    EXPECT_EQ(c.want, r.fail_code) << row;
    EXPECT_EQ(1u, r.errors.size()) << row << Errors(r);
  }
  // The "../escaped.txt" case wrote nothing next to the files folder.
  EXPECT_FALSE(std::filesystem::exists(host_.data() / "escaped.txt"));
  // With no filename field posted at all the message names the missing filename.
  Response none = Console("Export Now");
  ASSERT_EQ(1u, none.errors.size());
  EXPECT_EQ("An export filename was not provided.", none.errors[0].message);
  EXPECT_EQ("Please provide an filename for the export file.", none.errors[0].explanation);
}

// The Export and Import actions show their forms; the export form's cell is centred, unlike the
// search page's.
TEST_F(ConsolePageTest, ExportAndImportForms) {
  AddUser("jo", "pw");
  // The export page asks for a filename in a box named vynAuthenticateDB_ExportFilename.
  Response exp = Console("Export");
  EXPECT_TRUE(Contains(exp.body, "<tr><td align=\"center\">\r\n<form"));
  EXPECT_TRUE(Contains(exp.body,
                       "\r\n<p><b>Enter the name of the export destination file and "
                       "press the &quot;Export Now&quot; button:</b></p>"));
  EXPECT_TRUE(Contains(exp.body,
                       "<td align=\"right\"> Filename: </td><td><input type=\"text\" "
                       "name=\"vynAuthenticateDB_ExportFilename\"></td>"));
  // The import page's prompt is plain text, not bold, and its button is "Import Now".
  Response imp = Console("Import");
  EXPECT_TRUE(Contains(imp.body,
                       "\r\n<p>Enter the name of the import file and press the "
                       "&quot;Import Now&quot; button:</p>"));
  EXPECT_TRUE(Contains(imp.body, "value=\"Import Now\""));
}

}  // namespace
}  // namespace tags::authenticate
