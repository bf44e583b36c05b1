/*
 * Checks the preferences form's exact bytes, and how ApplyPreferencesForm maps posted values onto
 * stored preferences, through the fake host's maps and its recorded selectors.
 */
#include "module/preferences.h"

#include <string>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

std::string Cell(const char* tag, bool checked) {
  return std::string("<input type=\"checkbox\" name=\"") + tag + "\" value=\"yes\"" +
         (checked ? " CHECKED" : "") + ">" + tag;
}

TEST(PreferencesFormTest, MatchesTheFormByteForByte) {
  FakeHost fake;
  // vynAuthenticateDB has no preference, so it is ticked. vynPoll's "YES" fails the case-sensitive
  // match and stays unticked.
  fake.preferences = {{"vynGuestbookDB", "no"}, {"vynPoll", "YES"}, {"vynQuiz", "yes"}};
  VYNString form = BuildPreferencesForm(Host(fake.Context(VYN_VGPr)), ModuleTagTable());
  const std::string want =
      "<table width=\"100%\" border=\"2\" cellspacing=\"1\" cellpadding=\"4\" align=\"center\">"
      "\r\n<tr>\r\n<td>"
      "\r\n<table width=\"95%\" border=\"0\" cellspacing=\"0\" cellpadding=\"1\" align=\"center\">"
      "\r\n<tr><td colspan=\"3\">Deselect any VYN tags that should be disabled for this region."
      "<br><br></td></tr>"
      "\r\n<tr><td width=\"33%\">" +
      Cell("vynAuthenticateDB", true) + "</td><td width=\"33%\">" + Cell("vynGuestbookDB", false) +
      "</td><td width=\"33%\">" + Cell("vynPoll", false) +
      "</td></tr>"
      "\r\n<tr><td width=\"33%\">" +
      Cell("vynQuiz", true) +
      "</td><td width=\"33%\">&nbsp;</td><td width=\"33%\">&nbsp;</td></tr>"
      "\r\n</table>\r\n</td>\r\n</tr>\r\n</table>";
  EXPECT_EQ(want, std::string(form.CString(), form.Length()));
}

TEST(PreferencesFormTest, ApplyStoresNoForUntickedAndClearsTicked) {
  FakeHost fake;
  fake.preferences = {{"vynAuthenticateDB", "no"}, {"vynPoll", "no"}};
  // vynPoll is absent from the form, so it reads as "no" and keeps its stored "no". vynQuiz's "on"
  // is not "no", so it counts as ticked.
  fake.form = {{"vynAuthenticateDB", "yes"}, {"vynGuestbookDB", ""}, {"vynQuiz", "on"}};
  ApplyPreferencesForm(Host(fake.Context(VYN_VSPr)), ModuleTagTable());
  // Ticked boxes clear the preference rather than storing "yes"; an empty value counts as absent.
  EXPECT_EQ((std::map<std::string, std::string>{{"vynGuestbookDB", "no"}, {"vynPoll", "no"}}),
            fake.preferences);
  // Four pairs, one per tag in table order. The second selector of each pair is VRPr for the
  // ticked tags (first and last) and VSPr for the two unticked ones.
  EXPECT_EQ((std::vector<VYNCode>{VYN_VFAr, VYN_VRPr, VYN_VFAr, VYN_VSPr, VYN_VFAr, VYN_VSPr,
                                  VYN_VFAr, VYN_VRPr}),
            fake.Selectors());
}

TEST(PreferencesFormTest, NothingTickedDisablesEveryTag) {
  FakeHost fake;
  // An empty form makes every read return the default "no", so each of the table's four tags gets
  // "no".
  ApplyPreferencesForm(Host(fake.Context(VYN_VSPr)), ModuleTagTable());
  EXPECT_EQ(4u, fake.preferences.size());
  for (const auto& [name, value] : fake.preferences) EXPECT_EQ("no", value) << name;
}

}  // namespace
}  // namespace module
