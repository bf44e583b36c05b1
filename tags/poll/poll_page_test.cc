// The poll tag inside the host's page processor, against the embedded store: the console builds a
// poll as a site owner would, visitors vote through collect, and the tally draws the counts.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::poll {
namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;
using host::testing::Contains;
using host::testing::Form;
using host::testing::WithChanges;

// The console's buttons, as their base-36 action numbers.
const char kCreate[] = "S5FXHE";
const char kDeactivate[] = "TT3PLC";
const char kActivate[] = "S57G3Z";
// The Ask buttons only show a confirmation page. OnlyYesDeletesAPollAndItsVotes checks that
// nothing is removed until the matching delete action is pressed.
const char kAskDeletePoll[] = "U30DVN";
const char kDeletePoll[] = "TSO9C4";
// Shows the options form; kSaveOptions stores what that form posts.
const char kShowOptions[] = "S5D4CL";
const char kSaveOptions[] = "S51XLA";
const char kEditPostArguments[] = "S51TMU";
const char kAddPostArgument[] = "SF2WCN";
const char kAskDeletePostArgument[] = "SYPFT5";
const char kDeletePostArgument[] = "UN82TK";
// Lists one post argument's responses, named by vynPoll_PostArgumentName.
const char kEditResponses[] = "V709XM";
const char kAddResponse[] = "W11U17";
const char kAskDeleteResponse[] = "T94GGD";
const char kDeleteResponse[] = "S5BQDO";

// The helpers turn console presses, visitor votes and tally renders into single calls, so each
// test reads as a sequence of site-owner and visitor steps.
class PollPageTest : public host::testing::TagPageTest {
 protected:
  // Presses a console button; the names travel as the hidden fields would carry them.
  Response Admin(const std::string& action, Form names = {}, const std::string& owner = "") {
    // An empty action posts no button, and the console answers that with the poll list, which is
    // how Admin("") fetches the list.
    Form form;
    // The action travels in the field's name, as a submit button's does; the value is not what
    // selects it.
    if (!action.empty()) form.push_back({"1vynPollAction=" + action, "pressed"});
    for (auto& n : names) form.push_back(n);
    // Without an owner the tag uses the default owner. With one, the console sees only that
    // owner's polls, so "jo"'s poll is left out of the default list.
    const std::string tag = owner.empty() ? "<vynPoll mode=\"admin\">"
                                          : "<vynPoll mode=\"admin\" username=\"" + owner + "\">";
    Response r = Render(tag, form);
    // EXPECT rather than ASSERT, so a failed step is reported and the caller still gets the
    // response for body checks.
    EXPECT_FALSE(r.failed) << action << " " << r.body;
    return r;
  }

  // A poll with its post arguments and responses, activated.
  void MakePoll(const std::string& poll,
                const std::vector<std::pair<std::string, std::vector<std::string>>>& arguments,
                bool active = true) {
    // Responses are then added under the post argument just added, named by
    // vynPoll_PostArgumentName.
    Admin(kCreate, {{"vynPoll_PollName", poll}});
    for (const auto& [argument, responses] : arguments) {
      Admin(kAddPostArgument, {{"vynPoll_PollName", poll}, {"vynPoll_PostArgumentName", argument}});
      for (const auto& response : responses) {
        Admin(kAddResponse, {{"vynPoll_PollName", poll},
                             {"vynPoll_PostArgumentName", argument},
                             {"vynPoll_ResponseName", response}});
      }
    }
    // With active false the poll stays inactive; ConsoleActionsChangeThePollAndShowTheirPage
    // relies on this to start from "Activate".
    if (active) Admin(kActivate, {{"vynPoll_PollName", poll}});
  }

  // The options form as a browser posts it; overrides replace or add fields.
  void SaveOptions(const std::string& poll, const Form& overrides) {
    // Every text and radio field is posted. vynPoll_IPProtection and vynPoll_CookieProtection
    // appear only when an override adds them, as a browser leaves out unticked boxes.
    const Form form = {{"vynPoll_PollName", poll},           {"vynPoll_TallyMethod", "0"},
                       {"vynPoll_MaxBarGraphLength", "500"}, {"vynPoll_BarGraphWidth", "15"},
                       {"vynPoll_ColorCycleMethod", "0"},    {"vynPoll_MaximumIPsRetained", "0"},
                       {"vynPoll_CookieExpiration", "0"}};
    Admin(kSaveOptions, WithChanges(form, overrides));
  }

  Response Vote(const std::string& poll, Form form, const std::string& address = "10.0.0.1",
                std::vector<NamedValue> cookies = {}) {
    return Render("<vynPoll name=\"" + poll + "\">", std::move(form), address, std::move(cookies));
  }

  Response Tally(const std::string& attributes) {
    return Render("<vynPoll mode=\"tally\" " + attributes + ">");
  }

  // The number a single-response bar shows (horizontal bars, the default dimensions).
  std::string Count(const std::string& poll, const std::string& argument,
                    const std::string& response) {
    // A single-response tally uses the tab-indented layout, in which the number follows the bar's
    // cell.
    Response r = Tally("name=\"" + poll + "\" postArgumentName=\"" + argument +
                       "\" responseName=\"" + response + "\"");
    // A failed render, such as an unknown poll or response, reads as "(failed)", so deletions can
    // be checked with a string comparison.
    if (r.failed) return "(failed)";
    const std::string before = "</td>\r\n\t\t<td>\r\n\t\t\t";
    const size_t at = r.body.find(before);
    // The render succeeded but the marker is absent.
    if (at == std::string::npos) return "(no bar)";
    const size_t start = at + before.size();
    // Takes the text up to the next CRLF; for example "\t\t\t2\r\n" after the marker gives "2".
    return r.body.substr(start, r.body.find("\r\n", start) - start);
  }
};

// ---- dispatch

TEST_F(PollPageTest, ModesAndTheirErrors) {
  // One active poll, so every failure case below comes from the tag or the name and not from poll
  // state.
  MakePoll("Colours", {{"colour", {"Red"}}});
  static const struct {
    const char* tag;
    uint32_t code;        // 0: the page succeeds
    const char* message;  // the first reported message, or the start of the body
  } kCases[] = {
      // Without a mode the tag collects, and writes nothing.
      {"<vynPoll name=\"Colours\">", 0, ""},
      {"<vynPoll mode=\"Tally\" name=\"Colours\">", 0, "<table>"},
      {"<vynPoll mode=\"TALLY\" name=\"Colours\">", 0, "<table>"},
      {"<vynPoll mode=\"collect\">", VYN_VMRP,
       "An &lt;vynPoll&gt; tag was found but it is missing its &quot;name&quot; parameter."},
      {"<vynPoll mode=\"tally\" name=\"Nothing\">", VYN_VGen, "The specified poll is undefined."},
      {"<vynPoll name=\"Nothing\">", VYN_VGen, "The specified poll is undefined."},
      // Another owner's poll of the same name is another poll.
      {"<vynPoll name=\"Colours\" username=\"jo\">", VYN_VGen, "The specified poll is undefined."},
      {"<vynPoll mode=\"sh<ow\" name=\"Colours\">", VYN_VIMd,
       "The value \"sh&lt;ow\" is an invalid mode value."},
  };
  // Each case is rendered against the same unchanged poll, since collect without a matching post
  // argument counts nothing.
  for (const auto& c : kCases) {
    Response r = Render(c.tag);
    // fail_code is compared in every case and must be 0 when the page succeeds.
    EXPECT_EQ(c.code, r.fail_code) << c.tag;
    if (c.code == 0) {
      EXPECT_FALSE(r.failed) << c.tag;
      // A position of 0 means the body starts with the expected text.
      EXPECT_EQ(0u, r.body.find(c.message)) << c.tag << "\n" << r.body;
    } else {
      // ASSERT, because errors[0] below would be out of range if no error was reported.
      ASSERT_EQ(1u, r.errors.size()) << c.tag;
      EXPECT_EQ(c.message, r.errors[0].message) << c.tag;
    }
  }
  // An invalid mode's explanation lists the valid modes; it is checked once here rather than in
  // every row.
  Response wrong = Render("<vynPoll mode=\"show\" name=\"Colours\">");
  ASSERT_EQ(1u, wrong.errors.size());
  EXPECT_EQ(
      "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes include "
      "\"admin\", \"collect\", and \"tally\".  The default mode is \"collect\".",
      wrong.errors[0].explanation);
}

// ---- console

TEST_F(PollPageTest, PollListPageIsExact) {
  // A lower-case and an upper-case name, one active, show how the rows are ordered and which
  // button each one gets.
  Admin(kCreate, {{"vynPoll_PollName", "colours"}});
  Admin(kCreate, {{"vynPoll_PollName", "Animals"}});
  Admin(kActivate, {{"vynPoll_PollName", "Animals"}});
  // This poll belongs to "jo", so the exact list below must not contain it.
  Admin(kCreate, {{"vynPoll_PollName", "Theirs"}}, "jo");
  // Both rows end the same way; only the hidden name and the Activate or Deactivate button differ.
  const std::string row_end =
      "<input type=\"submit\" name=\"1vynPollAction=S51TMU\" value=\"Edit\">"
      "<input type=\"submit\" name=\"1vynPollAction=S5D4CL\" value=\"Options\">"
      "<input type=\"submit\" name=\"1vynPollAction=U30DVN\" value=\"Delete\">"
      "</form></td></tr>";
  // Exact equality, so any change to the list's markup or whitespace fails here.
  EXPECT_EQ(
      "\r\n<center>"
      "\r\n<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\" width=\"528\">"
      "\r\n<tr><td width=\"50%\" bgcolor=\"#999999\"><b>Poll Name</b></td>"
      "<td width=\"50%\" bgcolor=\"#999999\"><b>Operation</b></td></tr>"
      "\r\n<tr bgcolor=\"#ffffff\"><td colspan=\"2\"><form method=\"post\">"
      "<input type=\"text\" name=\"vynPoll_PollName\" size=\"30\" maxlength=\"25\"> "
      "<input type=\"submit\" name=\"1vynPollAction=S5FXHE\" value=\"Create\"></form></td></tr>"
      "\r\n<tr bgcolor=\"#cccccc\"><td>Animals</td><td><form method=\"post\">"
      "<input type=\"hidden\" name=\"vynPoll_PollName\" value=\"Animals\">"
      "<input type=\"submit\" name=\"1vynPollAction=TT3PLC\" value=\"Deactivate\">" +
          row_end +
          "\r\n<tr bgcolor=\"#aaaaaa\"><td>colours</td><td><form method=\"post\">"
          "<input type=\"hidden\" name=\"vynPoll_PollName\" value=\"colours\">"
          "<input type=\"submit\" name=\"1vynPollAction=S57G3Z\" value=\"Activate\">" +
          row_end + "\r\n</table>\r\n</center>",
      Admin("").body);
}

// The poll starts inactive so the kActivate row shows a real change of state.
TEST_F(PollPageTest, ConsoleActionsChangeThePollAndShowTheirPage) {
  MakePoll("Colours", {{"colour", {"Red", "Blue"}}, {"size", {"Small"}}}, false);
  // Base forms that the rows copy; the with lambda appends to a copy, so these stay unchanged
  // across rows.
  const Form poll = {{"vynPoll_PollName", "Colours"}};
  const Form colour = {{"vynPoll_PollName", "Colours"}, {"vynPoll_PostArgumentName", "colour"}};
  auto with = [](Form f, const char* name, const char* value) {
    f.push_back({name, value});
    return f;
  };
  // Each row: the button, the names posted, what the page must show, what it must not.
  static const char* const kList = "value=\"Create\"";
  // The rows run in order against the state the previous rows left. "blue" is deleted after
  // "Green" is added, and the poll itself is deleted last.
  const struct {
    const char* action;
    Form names;
    std::vector<std::string> shows;
    std::vector<std::string> hides;
  } kCases[] = {
      {kAskDeletePoll,
       poll,
       {"Are you sure you want to delete the \"Colours\" poll?",
        "name=\"1vynPollAction=TSO9C4\" value=\"Yes\"",
        "name=\"1vynPollAction=UX7MF5\" value=\"No\""},
       {kList}},
      {kActivate, poll, {kList, "value=\"Deactivate\""}, {"value=\"Activate\""}},
      {kDeactivate, poll, {"value=\"Activate\""}, {"value=\"Deactivate\""}},
      // Creating what exists (in any case) changes nothing: still one row.
      {kCreate, {{"vynPoll_PollName", "Colours"}}, {kList}, {}},
      {kEditPostArguments,
       poll,
       {"<font color=\"#ffffff\">Colours</font>", "<td>colour</td>", "<td>size</td>",
        "value=\"Edit Responses\"",
        "name=\"vynPoll_PostArgumentName\" size=\"30\" maxlength=\"35\""},
       {kList}},
      {kAddPostArgument,
       with(poll, "vynPoll_PostArgumentName", "COLOUR"),
       {"<td>colour</td>"},
       {"<td>COLOUR</td>"}},
      {kAskDeletePostArgument,
       colour,
       {"Are you sure you want to delete the \"colour\" post argument of the \"Colours\" poll?",
        "name=\"1vynPollAction=UN82TK\" value=\"Yes\"",
        "name=\"1vynPollAction=S51TMU\" value=\"No\""},
       {}},
      {kEditResponses,
       colour,
       {"Colours&nbsp;-&gt;&nbsp;colour", "<td>Red</td>", "<td>Blue</td>",
        "name=\"1vynPollAction=T94GGD\" value=\"Delete\""},
       {"<td>Small</td>"}},
      {kAddResponse,
       with(colour, "vynPoll_ResponseName", "red"),
       {"<td>Red</td>"},
       {"<td>red</td>"}},
      {kAddResponse, with(colour, "vynPoll_ResponseName", "Green"), {"<td>Green</td>"}, {}},
      {kAskDeleteResponse,
       with(colour, "vynPoll_ResponseName", "Blue"),
       {"Are you sure you want to delete the \"Blue\" response of the \"colour\" post argument "
        "of the \"Colours\" poll?",
        "name=\"1vynPollAction=S5BQDO\" value=\"Yes\"",
        "name=\"1vynPollAction=V709XM\" value=\"No\""},
       {}},
      {kDeleteResponse,
       with(colour, "vynPoll_ResponseName", "blue"),
       {"<td>Red</td>", "<td>Green</td>"},
       {"<td>Blue</td>"}},
      {kDeletePostArgument,
       {{"vynPoll_PollName", "Colours"}, {"vynPoll_PostArgumentName", "Size"}},
       {"<td>colour</td>"},
       {"<td>size</td>"}},
      {kShowOptions,
       poll,
       {"&quot;Colours&quot; Poll", "name=\"1vynPollAction=S51XLA\" value=\"Save\""},
       {kList}},
      // The options of a poll that does not exist: the poll list.
      {kShowOptions, {{"vynPoll_PollName", "Nothing"}}, {kList}, {"Save"}},
      // A number that names no action: the poll list.
      {"ZZZ", poll, {kList}, {}},
      {kDeletePoll, poll, {kList}, {"<td>Colours</td>"}},
  };
  // Each row presses one button and checks both what the resulting page must show and what it must
  // not.
  for (const auto& c : kCases) {
    const std::string body = Admin(c.action, c.names).body;
    for (const auto& s : c.shows)
      EXPECT_TRUE(Contains(body, s)) << c.action << " shows " << s << "\n" << body;
    for (const auto& h : c.hides)
      EXPECT_FALSE(Contains(body, h)) << c.action << " hides " << h << "\n" << body;
  }
}

// Only the confirmed delete may remove the poll and its counts; the question alone must not.
TEST_F(PollPageTest, OnlyYesDeletesAPollAndItsVotes) {
  MakePoll("Colours", {{"colour", {"Red"}}});
  Vote("Colours", {{"colour", "Red"}});
  // Asking leaves the poll in place, so the count read just after is still 1.
  Admin(kAskDeletePoll, {{"vynPoll_PollName", "Colours"}});
  EXPECT_EQ("1", Count("Colours", "colour", "Red"));
  Admin(kDeletePoll, {{"vynPoll_PollName", "Colours"}});
  // Once the poll is gone its tally fails, which Count reports as "(failed)".
  EXPECT_EQ("(failed)", Count("Colours", "colour", "Red"));
  // A new poll of the same name starts from nothing, even if it gets the same number.
  MakePoll("Colours", {{"colour", {"Red"}}});
  // A fresh poll of the same name must read 0, not the deleted poll's 1.
  EXPECT_EQ("0", Count("Colours", "colour", "Red"));
  // A poll that never had a response (so no votes database) is deleted too.
  Admin(kCreate, {{"vynPoll_PollName", "Empty"}});
  EXPECT_FALSE(Admin(kDeletePoll, {{"vynPoll_PollName", "Empty"}}).failed);
  EXPECT_FALSE(Contains(Admin("").body, "<td>Empty</td>"));
}

// ResponseFieldName depends only on the post argument and the response's case-insensitive hash.
// Re-adding "Red" therefore yields the same count field, and the 0 proves the old count was
// dropped on delete rather than just hidden.
TEST_F(PollPageTest, DeletingAResponseDropsItsCount) {
  MakePoll("Colours", {{"colour", {"Red", "Blue"}}});
  Vote("Colours", {{"colour", "Red"}});
  Admin(kDeleteResponse, {{"vynPoll_PollName", "Colours"},
                          {"vynPoll_PostArgumentName", "colour"},
                          {"vynPoll_ResponseName", "Red"}});
  Admin(kAddResponse, {{"vynPoll_PollName", "Colours"},
                       {"vynPoll_PostArgumentName", "colour"},
                       {"vynPoll_ResponseName", "Red"}});
  EXPECT_EQ("0", Count("Colours", "colour", "Red"));
}

TEST_F(PollPageTest, OptionsFormShowsAndSavesEveryOption) {
  MakePoll("Colours", {{"colour", {"Red"}}});
  // A new poll: the defaults.
  std::string page = Admin(kShowOptions, {{"vynPoll_PollName", "Colours"}}).body;
  for (const char* part :
       {"name=\"vynPoll_TallyMethod\" value=\"0\" checked>Total Votes",
        "name=\"vynPoll_TallyMethod\" value=\"1\">Percentage Of Total Votes",
        "name=\"vynPoll_MaxBarGraphLength\" size=\"3\" maxlength=\"4\" value=\"500\">&nbsp;X&nbsp;"
        "<input type=\"text\" name=\"vynPoll_BarGraphWidth\" size=\"3\" maxlength=\"4\" "
        "value=\"15\">",
        "name=\"vynPoll_IPProtection\" value=\"yes\">IP Retention Count",
        "name=\"vynPoll_CookieExpiration\" size=\"3\" maxlength=\"5\" value=\"0\"",
        "name=\"vynPoll_ColorCycleMethod\" value=\"0\" checked>Per Post Argument",
        // ColorCycle 0: no step is checked.
        "name=\"vynPoll_ColorCycle1\" value=\"1\">", "name=\"vynPoll_Color8\" value=\"White\""}) {
    EXPECT_TRUE(Contains(page, part)) << part << "\n" << page;
  }
  // Every option is changed at once, so the page read back shows that each one was stored.
  SaveOptions("Colours", {{"vynPoll_TallyMethod", "1"},
                          {"vynPoll_MaxBarGraphLength", "200"},
                          {"vynPoll_BarGraphWidth", "20"},
                          {"vynPoll_ColorCycleMethod", "1"},
                          {"vynPoll_IPProtection", "yes"},
                          {"vynPoll_MaximumIPsRetained", "7"},
                          {"vynPoll_CookieProtection", "yes"},
                          {"vynPoll_CookieExpiration", "30"},
                          {"vynPoll_ColorCycle1", "3"},
                          {"vynPoll_ColorCycle2", "8"},
                          {"vynPoll_ColorCycle3", "99"},  // no colour: the step stays unused
                          {"vynPoll_Color3", "#00ff00"}});
  // Read back through the form, as a site owner would see it.
  page = Admin(kShowOptions, {{"vynPoll_PollName", "Colours"}}).body;
  for (const char* part :
       {"name=\"vynPoll_TallyMethod\" value=\"1\" checked>", "value=\"200\">", "value=\"20\">",
        "name=\"vynPoll_ColorCycleMethod\" value=\"1\" checked>",
        "name=\"vynPoll_IPProtection\" value=\"yes\" checked>", "value=\"7\">",
        "name=\"vynPoll_CookieProtection\" value=\"yes\" checked>", "value=\"30\">",
        "name=\"vynPoll_ColorCycle1\" value=\"3\" checked>",
        "name=\"vynPoll_ColorCycle2\" value=\"8\" checked>",
        "name=\"vynPoll_Color3\" value=\"#00ff00\"",
        // Colours not posted take their defaults.
        "name=\"vynPoll_Color1\" value=\"Red\""}) {
    EXPECT_TRUE(Contains(page, part)) << part << "\n" << page;
  }
  // Step 3 was saved as 99, which names no colour, so its choice of 3 must not show as checked.
  EXPECT_FALSE(Contains(page, "name=\"vynPoll_ColorCycle3\" value=\"3\" checked")) << page;
  // Step 4 was not posted; the check fails only if its radio with value 1 is present and checked.
  EXPECT_FALSE(Contains(page, "name=\"vynPoll_ColorCycle4\" value=\"") &&
               Contains(page, "name=\"vynPoll_ColorCycle4\" value=\"1\" checked"));
}

// Names with quotes, ampersands, angle brackets and braces show as typed, never become markup or
// host tags, and come back through the hidden fields to find the same poll.
TEST_F(PollPageTest, NamesAreEscapedWhereTheyLandAndRoundTrip) {
  // The braces form a host tag. If it were run, "HOST" would land inside an attribute, which the
  // check for HOST\"> catches.
  const std::string poll = "R&D \"x\" <3 {vynGet name=\"a\" defaultValue=\"HOST\"}";
  const std::string argument = "it's {vynDate}";
  const std::string response = "<b>bold</b>";
  MakePoll(poll, {{argument, {response}}});
  // Ampersand, quote, angle bracket and both braces are all written as entities.
  const std::string escaped_poll =
      "R&amp;D &quot;x&quot; &lt;3 &#123;vynGet name=&quot;a&quot; "
      "defaultValue=&quot;HOST&quot;&#125;";
  std::string list = Admin("").body;
  EXPECT_TRUE(Contains(list, "<td>" + escaped_poll + "</td>")) << list;
  EXPECT_TRUE(Contains(list, "value=\"" + escaped_poll + "\"")) << list;
  EXPECT_FALSE(Contains(list, "HOST\">")) << list;
  // The activation above found the poll by the name as typed: it shows "Deactivate".
  EXPECT_TRUE(Contains(list, "value=\"Deactivate\"")) << list;

  // The names come back as hidden-field values and must find the same poll and post argument.
  std::string responses =
      Admin(kEditResponses, {{"vynPoll_PollName", poll}, {"vynPoll_PostArgumentName", argument}})
          .body;
  EXPECT_TRUE(Contains(responses, "<td>&lt;b&gt;bold&lt;/b&gt;</td>")) << responses;
  // The apostrophe becomes &#39; inside the quoted value attribute.
  EXPECT_TRUE(Contains(responses, "value=\"it&#39;s &#123;vynDate&#125;\"")) << responses;

  // The graph (a poll whose name a page can write plainly).
  MakePoll("Plain", {{argument, {response}}});
  // The posted value is the response text itself; collect matches it against the poll's responses
  // ignoring case.
  Vote("Plain", {{argument, response}});
  Response graph = Tally("name=\"Plain\"");
  ASSERT_FALSE(graph.failed) << graph.body;
  // The response shows as text in the graph's name cell, and no bold tag reaches the page.
  EXPECT_TRUE(Contains(graph.body, ">&lt;b&gt;bold&lt;/b&gt;\r\n</td>")) << graph.body;
  EXPECT_FALSE(Contains(graph.body, "<b>")) << graph.body;

  // The confirmation question quotes all three names escaped.
  Response question = Admin(kAskDeleteResponse, {{"vynPoll_PollName", poll},
                                                 {"vynPoll_PostArgumentName", argument},
                                                 {"vynPoll_ResponseName", response}});
  EXPECT_TRUE(Contains(question.body,
                       "the \"&lt;b&gt;bold&lt;/b&gt;\" response of the \"it&#39;s "
                       "&#123;vynDate&#125;\" post argument"))
      << question.body;
}

// "_,_" and "_=_" separate the stored post-argument and response lists, so a name containing one
// would split into extra list entries.
TEST_F(PollPageTest, NamesHoldingListSeparatorsAreRefused) {
  MakePoll("Colours", {{"colour", {"Red"}}});
  static const struct {
    const char* action;
    const char* field;
    const char* name;
  } kCases[] = {
      {kAddPostArgument, "vynPoll_PostArgumentName", "a_,_b"},
      {kAddPostArgument, "vynPoll_PostArgumentName", "a_=_b"},
      {kAddResponse, "vynPoll_ResponseName", "x_,_y"},
      {kAddResponse, "vynPoll_ResponseName", "x_=_y"},
  };
  for (const auto& c : kCases) {
    Form names = {{"vynPoll_PollName", "Colours"}, {c.field, c.name}};
    // This compares pointers; the response rows hold kAddResponse itself, so only they get the
    // post argument their response belongs to.
    if (c.action == kAddResponse) names.push_back({"vynPoll_PostArgumentName", "colour"});
    Response r = Admin(c.action, names);
    // The refused name is echoed escaped inside the console's message.
    EXPECT_TRUE(Contains(r.body, std::string("The name &quot;") + c.name +
                                     "&quot; cannot be used: a name may not contain "
                                     "&quot;_,_&quot; or &quot;_=_&quot;."))
        << c.name << "\n"
        << r.body;
  }
  // The lists are as they were: one post argument with its one response.
  std::string page = Admin(kEditPostArguments, {{"vynPoll_PollName", "Colours"}}).body;
  EXPECT_TRUE(Contains(page, "<td>colour</td>"));
  EXPECT_FALSE(Contains(page, "<td>a</td>")) << page;
  // The existing response still has its count field and still reads 0.
  EXPECT_EQ("0", Count("Colours", "colour", "Red"));
  // "x" was never added, so its tally fails.
  EXPECT_EQ("(failed)", Count("Colours", "colour", "x"));
}

}  // namespace
}  // namespace tags::poll
