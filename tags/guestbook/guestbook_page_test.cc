// The guest book tag inside the host's page processor, against the embedded store.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::guestbook {
namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;

// Fixture that renders page text through the host's page processor with the embedded store, so
// each test sees the handler's real output, page variables and stored records.
class GuestbookPageTest : public host::testing::TagPageTest {
 protected:
  Response Page(const std::string& text) { return host_.Render(text); }

  // Stores one entry in the named book through submit mode; the rendering must not fail, though
  // submit writes no body.
  void Sign(const std::string& book, const std::string& entry) {
    Response r = Page("<vynGuestbookDB name=\"" + book + "\" mode=\"submit\">" + entry +
                      "</vynGuestbookDB>");
    ASSERT_FALSE(r.failed) << r.body;
  }

  // The page variables of a display with the prefix "gb", in the order they were set.
  static std::vector<std::string> Figures(const Response& r) {
    // Reads the six figures in the order the handler sets them, so one vector comparison checks
    // them all; a missing variable reads "(unset)" instead of ending the test.
    std::vector<std::string> out;
    for (const char* suffix :
         {"_ResultCount", "_FirstIndex", "_LastIndex", "_PrevPage", "_Page", "_NextPage"}) {
      const std::string* v = r.PageVariable(std::string("gb") + suffix);
      out.push_back(v ? *v : "(unset)");
    }
    return out;
  }
};

TEST_F(GuestbookPageTest, PagesThroughEntriesNewestFirst) {
  // Twenty-five entries in one book, so a page of ten leaves five on page 3; the entry in "Other"
  // must never show, because the search also matches the book name.
  for (int i = 1; i <= 25; ++i) Sign("Visitors", "entry " + std::to_string(i));
  Sign("Other", "not mine");

  // Traced for page 3 of 10: start = (3-1)*10 = 20, first 21, last 30; the count of 25 is not
  // above 30, so last becomes 25 and next 0. For page 0 of 2, start = -2 is raised to 0, so first
  // is 1 and last is 2.
  static const struct {
    const char* attributes;
    const char* body;
    std::vector<std::string> figures;  // count, first, last, prev, page, next
  } kCases[] = {
      {"resultsPerPage=\"10\" page=\"1\"",
       "entry 25\r\nentry 24\r\nentry 23\r\nentry 22\r\nentry 21\r\nentry 20\r\nentry 19\r\n"
       "entry 18\r\nentry 17\r\nentry 16\r\n",
       {"25", "1", "10", "0", "1", "2"}},
      {"resultsPerPage=\"10\" page=\"3\"",
       "entry 5\r\nentry 4\r\nentry 3\r\nentry 2\r\nentry 1\r\n",
       {"25", "21", "25", "2", "3", "0"}},
      // Page 0 starts at the first entry; there is no previous page.
      {"resultsPerPage=\"2\" page=\"0\"",
       "entry 25\r\nentry 24\r\n",
       {"25", "1", "2", "0", "0", "1"}},
      // Past the end: nothing written, the last index is the count.
      {"resultsPerPage=\"10\" page=\"4\"", "", {"25", "31", "25", "3", "4", "0"}},
  };
  for (const auto& c : kCases) {
    // The brackets mark where the tag's output begins and ends, so an empty page shows as "[]".
    Response r = Page(std::string("[<vynGuestbookDB name=\"Visitors\" resultVariableName=\"gb\" ") +
                      c.attributes + "></vynGuestbookDB>]");
    ASSERT_FALSE(r.failed) << c.attributes << r.body;
    EXPECT_EQ(std::string("[") + c.body + "]", r.body) << c.attributes;
    EXPECT_EQ(c.figures, Figures(r)) << c.attributes;
  }
}

// Neither resultsPerPage nor page is given, so they default to 0 and 1: start 0, first 1, last 0.
// The count of 3 is above 0, so next keeps 2, and the loop stops only when MoveNext runs out.
TEST_F(GuestbookPageTest, ResultsPerPageZeroWritesEveryEntry) {
  for (int i = 1; i <= 3; ++i) Sign("Visitors", std::to_string(i));
  Response r =
      Page("<vynGuestbookDB name=\"Visitors\" resultVariableName=\"gb\"></vynGuestbookDB>");
  EXPECT_EQ("3\r\n2\r\n1\r\n", r.body);
  // last = start + 0 is not raised to the count; there is always a "next" page.
  EXPECT_EQ((std::vector<std::string>{"3", "1", "0", "0", "1", "2"}), Figures(r));
}

// Mode names match whatever their case. The empty submit stores nothing, so only "again" and
// "hello" follow.
TEST_F(GuestbookPageTest, ModesIgnoreCaseAndEmptyBodiesAreNotStored) {
  Response r = Page("<vynGuestbookDB name=\"Visitors\" mode=\"SUBMIT\">hello</vynGuestbookDB>");
  EXPECT_FALSE(r.failed);
  EXPECT_EQ("", r.body);  // submit writes nothing
  Page("<vynGuestbookDB name=\"Visitors\" mode=\"submit\"></vynGuestbookDB>");
  r = Page("<vynGuestbookDB name=\"Visitors\" mode=\"SubmitAndDisplay\">again</vynGuestbookDB>");
  EXPECT_EQ("again\r\nhello\r\n", r.body);
}

// "Bob" is stored as its own book and must not match the search for "Bob's book".
TEST_F(GuestbookPageTest, QuotesInTheBookNameFindTheirOwnEntries) {
  Sign("Bob's book", "from Bob");
  Sign("Bob", "not Bob's");
  Response r = Page("<vynGuestbookDB name=\"Bob's book\"></vynGuestbookDB>");
  EXPECT_FALSE(r.failed) << r.body;
  EXPECT_EQ("from Bob\r\n", r.body);
}

TEST_F(GuestbookPageTest, VisitorTextArrivesEscaped) {
  // The visitor's text comes through the request's form and enters the entry by {vynArg}.
  Request request;
  request.path = "/page.html";
  request.form = {NamedValue{"message", "<script>alert(1)</script> {vynInclude file=\"x\"}"}};
  host_.Render(
      "<vynGuestbookDB name=\"V\" mode=\"submit\">{vynArg name=\"message\"}"
      "</vynGuestbookDB>",
      request);
  Response r = Page("<vynGuestbookDB name=\"V\"></vynGuestbookDB>");
  EXPECT_EQ(std::string::npos, r.body.find("<script>")) << r.body;
  EXPECT_NE(std::string::npos, r.body.find("&lt;script&gt;")) << r.body;
  EXPECT_EQ(std::string::npos, r.body.find("{vynInclude")) << r.body;
}

TEST_F(GuestbookPageTest, ErrorsAreReportedWithTheirTextsAndCodes) {
  // With no name the tag ends before any database work.
  Response missing = Page("<vynGuestbookDB mode=\"display\"></vynGuestbookDB>");
  ASSERT_TRUE(missing.failed);
  EXPECT_EQ(VYN_VMRP, missing.fail_code);
  ASSERT_EQ(1u, missing.errors.size());
  EXPECT_EQ(
      "An &lt;vynGuestbookDB&gt; tag was found but it is missing its &quot;name&quot; "
      "parameter.",
      missing.errors[0].message);

  Response wrong = Page(
      "<vynGuestbookDB name=\"V\" mode=\"show\" resultVariableName=\"gb\">"
      "</vynGuestbookDB>");
  ASSERT_TRUE(wrong.failed);
  EXPECT_EQ(VYN_VIMd, wrong.fail_code);
  ASSERT_EQ(1u, wrong.errors.size());
  EXPECT_EQ("The value \"show\" is an invalid vynGuestbookDB mode value.", wrong.errors[0].message);
  EXPECT_EQ(
      "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes include "
      "\"submit\", \"display\", and \"submitAndDisplay\".  The default mode is \"display\".",
      wrong.errors[0].explanation);
  // Display never ran for the unknown mode, so no figures were published.
  EXPECT_EQ(nullptr, wrong.PageVariable("gb_ResultCount"));

  // The database was made even for the wrong mode: its four fields are there.
  auto databases = host_.services()->database->NewDatabases(host::store::SessionKind::kRead);
  uint32_t handle = 0, count = 0;
  ASSERT_TRUE(databases->Start("").ok());
  ASSERT_TRUE(databases->Open("__VYNDB__GuestbookDB__", &handle).ok());
  ASSERT_TRUE(databases->FieldCount(handle, &count).ok());
  EXPECT_EQ(4u, count);
  EXPECT_TRUE(databases->End().ok());
}

}  // namespace
}  // namespace tags::guestbook
