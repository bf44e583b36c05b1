// Vote collection and the tally's bar markup through the page processor against the embedded
// store, on a three-response poll made in the console.
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "host/testing/tag_page_test.h"

namespace tags::poll {
namespace {

using host::bridge::NamedValue;
using host::bridge::Request;
using host::bridge::Response;
using host::testing::Form;
using host::testing::WithChanges;

class PollVotesTest : public host::testing::TagPageTest {
 protected:
  void SetUp() override {
    TagPageTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture: "Colours" with the post argument "colour" (Red, Blue, Green), active.
    Admin("S5FXHE", {});
    Admin("SF2WCN", {{"vynPoll_PostArgumentName", "colour"}});
    for (const char* r : {"Red", "Blue", "Green"}) {
      Admin("W11U17", {{"vynPoll_PostArgumentName", "colour"}, {"vynPoll_ResponseName", r}});
    }
    Admin("S57G3Z", {});
  }

  void Admin(const std::string& action, Form names) {
    Form form = {{"1vynPollAction=" + action, "pressed"}, {"vynPoll_PollName", "Colours"}};
    for (auto& n : names) form.push_back(n);
    Response r = Render("<vynPoll mode=\"admin\">", form);
    ASSERT_FALSE(r.failed) << action << r.body;
  }

  void Options(Form overrides) {
    const Form form = {{"vynPoll_TallyMethod", "0"},        {"vynPoll_MaxBarGraphLength", "500"},
                       {"vynPoll_BarGraphWidth", "15"},     {"vynPoll_ColorCycleMethod", "0"},
                       {"vynPoll_MaximumIPsRetained", "0"}, {"vynPoll_CookieExpiration", "0"}};
    Admin("S51XLA", WithChanges(form, overrides));
  }

  Response Vote(Form form, const std::string& address = "10.0.0.1",
                std::vector<NamedValue> cookies = {}) {
    Response r = Render("<vynPoll name=\"Colours\">", std::move(form), address, std::move(cookies));
    EXPECT_FALSE(r.failed) << r.body;
    EXPECT_EQ("", r.body);
    return r;
  }

  // The numbers of the post-argument graph, "Red Blue Green" then "No Response" when shown.
  std::string Counts() {
    Response r = Render("<vynPoll mode=\"tally\" name=\"Colours\" postArgumentName=\"colour\">");
    std::string out;
    for (size_t at = r.body.find("</td><td>"); at != std::string::npos;
         at = r.body.find("</td><td>", at + 1)) {
      const size_t start = at + 9;
      if (!out.empty()) out += " ";
      out += r.body.substr(start, r.body.find("\r\n", start) - start);
    }
    return out;
  }
};

TEST_F(PollVotesTest, CountsPostedValuesAgainstTheResponses) {
  static const struct {
    Form form;
    const char* counts;  // Red Blue Green [No Response] after this vote
  } kCases[] = {
      {{{"colour", "Red"}}, "1 0 0"},
      // Letter case does not matter.
      {{{"COLOUR", "bLUE"}}, "1 1 0"},
      // A checkbox group: both counted, the submission once.
      {{{"colour", "Red, Green"}}, "2 1 1"},
      {{{"colour", " Blue ,\tGreen\r\n"}}, "2 2 2"},
      // Nothing matches: no submission counted.
      {{{"colour", "Purple"}, {"other", "Red"}}, "2 2 2"},
      // A voter who ticks nothing but posts another field answered nothing; nothing counted.
      {{{"submit", "Vote"}}, "2 2 2"},
  };
  for (const auto& c : kCases) {
    Vote(c.form);
    EXPECT_EQ(c.counts, Counts()) << c.form[0].name << "=" << c.form[0].value;
  }
}

TEST_F(PollVotesTest, AResponseNamedWithACommaIsCountedWhole) {
  Admin("W11U17", {{"vynPoll_PostArgumentName", "colour"}, {"vynPoll_ResponseName", "Red, Blue"}});
  Vote({{"colour", "red, blue"}});
  EXPECT_EQ("0 0 0 1", Counts());
}

TEST_F(PollVotesTest, InactivePollsRefuseVotes) {
  Admin("TT3PLC", {});
  Response r = Render("<vynPoll name=\"Colours\">", {{"colour", "Red"}});
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(VYN_VGen, r.fail_code);
  ASSERT_EQ(1u, r.errors.size());
  EXPECT_EQ("This poll has not been activated.", r.errors[0].message);
  EXPECT_EQ("Please wait for poll activation before submitting your responses.",
            r.errors[0].explanation);
  Admin("S57G3Z", {});
  EXPECT_EQ("0 0 0", Counts());
}

// With IP protection the first voter's address record is stored before the definition record
// exists. The tally and the vote count must still find the counts by the definition record's
// address, not by position.
TEST_F(PollVotesTest, IpProtectedCountsSurviveTheFirstVotersAddressRecord) {
  Options({{"vynPoll_IPProtection", "yes"}});
  Vote({{"colour", "Red"}}, "10.0.0.1");
  Vote({{"colour", "Blue"}}, "10.0.0.2");
  Vote({{"colour", "Blue"}}, "10.0.0.1");  // a repeat: refused silently
  EXPECT_EQ("1 1 0", Counts());
}

TEST_F(PollVotesTest, AddressRetentionDropsOnlyTheOldestAddresses) {
  static const struct {
    const char* retained;
    std::vector<std::string> may_vote_again;  // after four voters 1-4 (in order)
    std::vector<std::string> refused;
  } kCases[] = {
      // Three earlier voters and a limit of 2: the fourth voter removes the two oldest.
      {"2", {"10.0.0.1", "10.0.0.2"}, {"10.0.0.3", "10.0.0.4"}},
      // A limit of 1 keeps the last voter only; the counts stay where they are.
      {"1", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, {"10.0.0.4"}},
      // 0: never removed.
      {"0", {}, {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}},
  };
  for (const auto& c : kCases) {
    Admin("TSO9C4", {});  // a fresh poll for every row
    SetUp();
    Options({{"vynPoll_IPProtection", "yes"}, {"vynPoll_MaximumIPsRetained", c.retained}});
    for (const char* a : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}) {
      Vote({{"colour", "Red"}}, a);
    }
    ASSERT_EQ("4 0 0", Counts()) << c.retained;
    int expected = 4;
    // The refused ones first: a vote accepted now would itself push older addresses out.
    for (const auto& a : c.refused) {
      Vote({{"colour", "Green"}}, a);
      EXPECT_EQ("4 0 0", Counts()) << c.retained << " " << a;
    }
    for (const auto& a : c.may_vote_again) {
      Vote({{"colour", "Blue"}}, a);
      EXPECT_EQ("4 " + std::to_string(++expected - 4) + " 0", Counts()) << c.retained << " " << a;
    }
  }
}

// An address is a value in the search like any other: a quote in it is doubled.
TEST_F(PollVotesTest, AddressesWithQuotesAreSearchedSafely) {
  Options({{"vynPoll_IPProtection", "yes"}});
  Vote({{"colour", "Red"}}, "1.2.3.4' OR IPAddress<>'x");
  Vote({{"colour", "Red"}}, "1.2.3.4' OR IPAddress<>'x");
  Vote({{"colour", "Red"}}, "10.0.0.9");
  EXPECT_EQ("2 0 0", Counts());
}

TEST_F(PollVotesTest, CookieProtection) {
  Options({{"vynPoll_CookieProtection", "yes"}});
  Response first = Vote({{"colour", "Red"}});
  const std::string* cookie = first.Header("Set-Cookie");
  ASSERT_NE(nullptr, cookie);
  // No lifetime: no expiry.
  EXPECT_EQ(0u, cookie->find("Colours_VYN_Admin=I Voted; path=/; domain=localhost;")) << *cookie;
  EXPECT_EQ(std::string::npos, cookie->find("expires")) << *cookie;
  Response again = Vote({{"colour", "Red"}}, "10.0.0.1", {{"Colours_VYN_Admin", "I Voted"}});
  EXPECT_EQ(nullptr, again.Header("Set-Cookie"));
  EXPECT_EQ("1 0 0", Counts());

  Options({{"vynPoll_CookieProtection", "yes"}, {"vynPoll_CookieExpiration", "30"}});
  Response lasting = Vote({{"colour", "Blue"}});
  cookie = lasting.Header("Set-Cookie");
  ASSERT_NE(nullptr, cookie);
  EXPECT_NE(std::string::npos, cookie->find("; domain=localhost; expires=")) << *cookie;
  EXPECT_EQ("1 1 0", Counts());
}

TEST_F(PollVotesTest, WithBothProtectionsACookieSkipsTheAddressCheck) {
  Options({{"vynPoll_CookieProtection", "yes"}, {"vynPoll_IPProtection", "yes"}});
  // The cookie holder's address is not remembered, so a later cookie-less vote from it counts.
  Vote({{"colour", "Red"}}, "10.0.0.5", {{"Colours_VYN_Admin", "I Voted"}});
  Vote({{"colour", "Green"}}, "10.0.0.5");
  Vote({{"colour", "Green"}}, "10.0.0.5");
  EXPECT_EQ("0 0 1", Counts());
}

TEST_F(PollVotesTest, ConcurrentVotersLoseNoVote) {
  constexpr int kVoters = 64;
  std::vector<std::thread> threads;
  for (int i = 0; i < kVoters; ++i) {
    threads.emplace_back([this, i] {
      Request request;
      request.path = "/page.html";
      request.method = "POST";
      request.form = {{"colour", i % 2 == 0 ? "Red" : "Blue, Green"}};
      host_.Render("<vynPoll name=\"Colours\">", request);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ("32 32 32", Counts());
  // Every submission counted once: a single-choice bar of "No Response" is 64 - 96 < 1, absent;
  // the percentage view divides by the vote count.
  Options({{"vynPoll_TallyMethod", "1"}});
  EXPECT_EQ("50.0% 50.0% 50.0%", Counts());
}

// ---- the tally's markup

// One bar as the graphs write it.
std::string Bar(const std::string& width, const std::string& height, const std::string& color) {
  return "\r\n<table><tr><td width=\"" + width + "\" height=\"" + height + "\" bgcolor=\"" + color +
         "\"><table><tr><td></td></tr></table></td></tr></table>";
}

std::string HorizontalEntry(const std::string& name, const std::string& bar,
                            const std::string& number, const std::string& cell = "125") {
  return "\r\n<tr>\r\n<td width=\"" + cell + "\">" + name + "\r\n</td>\r\n<td>\r\n<table><tr><td>" +
         bar + "\r\n</td><td>" + number + "\r\n</td></tr></table>\r\n</td>\r\n</tr>";
}

std::string VerticalEntry(const std::string& name, const std::string& bar,
                          const std::string& number) {
  return "\r\n<td valign=\"bottom\">\r\n<table width=\"125\">\r\n<tr>\r\n<td align=\"center\">"
         "\r\n<table><tr><td align=\"center\">" +
         number + "\r\n</td></tr>\r\n<tr><td align=\"center\">" + bar +
         "\r\n</td></tr></table>\r\n</td>\r\n</tr>\r\n<tr>\r\n<td align=\"center\">" + name +
         "\r\n</td>\r\n</tr>\r\n</table>\r\n</td>";
}

TEST_F(PollVotesTest, GraphMarkupIsExact) {
  // A second post argument for the whole-poll graph; 3 submissions: Red+Small, Red, Blue.
  Admin("SF2WCN", {{"vynPoll_PostArgumentName", "size"}});
  Admin("W11U17", {{"vynPoll_PostArgumentName", "size"}, {"vynPoll_ResponseName", "Small"}});
  Vote({{"colour", "Red"}, {"size", "Small"}});
  Vote({{"colour", "Red"}});
  Vote({{"colour", "Blue"}});

  // Horizontal, Total Votes: the highest count (2) is the full 200 pixels. Colours per post
  // argument, the cycle Color1, Color2.
  Options({{"vynPoll_MaxBarGraphLength", "200"},
           {"vynPoll_BarGraphWidth", "20"},
           {"vynPoll_ColorCycle1", "1"},
           {"vynPoll_ColorCycle2", "2"}});
  const std::string h_colour = HorizontalEntry("Red", Bar("200", "20", "Red"), "2") +
                               HorizontalEntry("Blue", Bar("100", "20", "Red"), "1") +
                               HorizontalEntry("Green", Bar("0", "20", "Red"), "0");
  struct Case {
    const char* attributes;
    std::string want;
  };
  std::vector<Case> horizontal = {
      {"postArgumentName=\"colour\"", "<table>" + h_colour + "\r\n</table>"},
      // The whole poll: the colour advances per post argument; a separator row between them; the
      // two submissions that named no size are "No Response".
      {"", "<table>" + h_colour + "<tr><td colspan=\"2\">&nbsp;</td></tr>" +
               HorizontalEntry("Small", Bar("100", "20", "Blue"), "1") +
               HorizontalEntry("No Response", Bar("200", "20", "Blue"), "2") + "\r\n</table>"},
      {"postArgumentName=\"size\" responseName=\"no response\"",
       "\r\n<table>\r\n\t<tr>\r\n\t\t<td>\r\n\t\t\t<table>\r\n\t\t\t\t<tr>\r\n\t\t\t\t\t"
       "<td width=\"200\" height=\"20\" bgcolor=\"Red\"><table><tr><td></td></tr></table>"
       "\r\n\t\t\t\t\t</td>\r\n\t\t\t\t</tr>\r\n\t\t\t</table>\r\n\t\t</td>\r\n\t\t<td>\r\n\t\t\t2"
       "\r\n\t\t</td>\r\n\t</tr>\r\n</table>"},
      // The colour parameter colours every bar (escaped like any attribute value).
      {"postArgumentName=\"size\" color=\"#0000ff\" responseNameCellWidth=\"90\"",
       "<table>" + HorizontalEntry("Small", Bar("100", "20", "#0000ff"), "1", "90") +
           HorizontalEntry("No Response", Bar("200", "20", "#0000ff"), "2", "90") + "\r\n</table>"},
  };
  for (const auto& c : horizontal) {
    Response r =
        Render(std::string("<vynPoll mode=\"tally\" name=\"Colours\" ") + c.attributes + ">");
    ASSERT_FALSE(r.failed) << c.attributes << r.body;
    EXPECT_EQ(c.want, r.body) << c.attributes;
  }

  // Vertical (width above length), percentages, colour cycle 0x21 per response.
  Options({{"vynPoll_MaxBarGraphLength", "20"},
           {"vynPoll_BarGraphWidth", "200"},
           {"vynPoll_TallyMethod", "1"},
           {"vynPoll_ColorCycleMethod", "1"},
           {"vynPoll_ColorCycle1", "1"},
           {"vynPoll_ColorCycle2", "2"}});
  std::vector<Case> vertical = {
      {"postArgumentName=\"colour\"",
       "<table><tr>" + VerticalEntry("Red", Bar("20", "133.333334", "Red"), "66.7%") +
           VerticalEntry("Blue", Bar("20", "66.666666", "Blue"), "33.3%") +
           VerticalEntry("Green", Bar("20", "0", "Red"), "0.0%") + "</tr>\r\n</table>"},
      {"postArgumentName=\"colour\" responseName=\"BLUE\"",
       "\r\n<table>\r\n<tr>\r\n<td align=\"center\">\r\n<table><tr><td align=\"center\">33.3%"
       "\r\n</td></tr>\r\n<tr><td align=\"center\">" +
           Bar("20", "66.666666", "Red") + "\r\n</td></tr></table>\r\n</td>\r\n</tr>\r\n</table>"},
  };
  for (const auto& c : vertical) {
    Response r =
        Render(std::string("<vynPoll mode=\"tally\" name=\"Colours\" ") + c.attributes + ">");
    ASSERT_FALSE(r.failed) << c.attributes << r.body;
    EXPECT_EQ(c.want, r.body) << c.attributes;
  }
  Response whole = Render("<vynPoll mode=\"tally\" name=\"Colours\">");
  EXPECT_NE(std::string::npos, whole.body.find("</td><td width=\"35\">&nbsp;</td>\r\n<td valign"))
      << whole.body;
}

TEST_F(PollVotesTest, NoResponseOfASingleChoiceQuestion) {
  for (int i = 0; i < 7; ++i) Vote({{"colour", i < 4 ? "Red" : "Blue"}});
  Admin("SF2WCN", {{"vynPoll_PostArgumentName", "size"}});
  Admin("W11U17", {{"vynPoll_PostArgumentName", "size"}, {"vynPoll_ResponseName", "Small"}});
  for (int i = 0; i < 3; ++i) Vote({{"size", "Small"}});
  // 10 submissions, 7 answered colour: "No Response" 3 follows the responses.
  EXPECT_EQ("4 3 0 3", Counts());
}

TEST_F(PollVotesTest, SingleResponseErrors) {
  static const char* const kMissing[] = {
      "postArgumentName=\"colour\" responseName=\"Purple\"",
      "postArgumentName=\"shape\" responseName=\"Red\"",
  };
  for (const char* attributes : kMissing) {
    Response r =
        Render(std::string("<vynPoll mode=\"tally\" name=\"Colours\" ") + attributes + ">");
    ASSERT_TRUE(r.failed) << attributes;
    EXPECT_EQ(VYN_VGen, r.fail_code);
    ASSERT_EQ(1u, r.errors.size());
    EXPECT_EQ("Please verify that both values are spelled properly.", r.errors[0].explanation);
  }
  // The names are shown escaped inside the message.
  Response r = Render(
      "<vynPoll mode=\"tally\" name=\"Colours\" postArgumentName='s&' "
      "responseName='R\"'>");
  ASSERT_EQ(1u, r.errors.size());
  EXPECT_EQ(
      "The &quot;R&quot;&quot; response of the &quot;s&amp;&quot; post argument could not "
      "be found.",
      r.errors[0].message);
}

}  // namespace
}  // namespace tags::poll
