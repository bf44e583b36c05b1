// The tag's dispatch against a scripted host: the schema of a new user database, the open mode of
// the console's import, mode selection and the invalid-mode report.
#include "tags/authenticate/authenticate_tag.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace tags::authenticate {
namespace {

using module::Host;
using module::testing::FakeHost;

// Each test starts from a host named vynAuthenticateDB whose database already has eight fields,
// with a visitor address and a script name set; tests adjust fake_ before calling Run.
class AuthenticateTagTest : public ::testing::Test {
 protected:
  AuthenticateTagTest() {
    fake_.tag_name = "vynAuthenticateDB";
    fake_.db_field_count = 8;
    fake_.cgi = {{"REMOTE_ADDR", "10.0.0.1"}, {"SCRIPT_NAME", "/p.html"}};
  }
  // Builds a Host on a VYN_VTag context and collects the tag's HTML in output_.
  VYNCode Run() {
    Host host(fake_.Context(VYN_VTag));
    return HandleAuthenticateTag(host, &output_);
  }
  // Keeps the recorded host calls for one selector in their original order, so a test can check a
  // sequence such as the field additions.
  std::vector<FakeHost::Call> Calls(VYNCode selector) const {
    std::vector<FakeHost::Call> out;
    for (const auto& c : fake_.calls) {
      if (c.selector == selector) out.push_back(c);
    }
    return out;
  }
  FakeHost fake_;
  VYNString output_;
};

// A field count of 0 makes the database look new, so the handler must add the schema.
TEST_F(AuthenticateTagTest, ANewDatabaseGetsTheEightFieldsInOrder) {
  fake_.db_field_count = 0;
  fake_.parameters["mode"] = {"authenticateIPOnly"};
  EXPECT_EQ(VYN_OK, Run());
  const auto adds = Calls(VYN_VFAd);
  static const struct {
    const char* name;
    uint32_t descriptor;
  } kWant[] = {
      {"Username", 0x06060032},   {"Password", 0x0206005A},   {"Email Address", 0x02060082},
      {"Groups", 0x020600FA},     {"Start Date", 0x00020000}, {"End Date", 0x00020000},
      {"Start Time", 0x00020000}, {"End Time", 0x00020000},
  };
  // The size is asserted first so the loop cannot read past kWant.
  ASSERT_EQ(std::size(kWant), adds.size());
  for (size_t i = 0; i < adds.size(); ++i) {
    EXPECT_EQ(kWant[i].name, adds[i].texts[0]) << i;
    EXPECT_EQ(kWant[i].descriptor, adds[i].word) << i;
  }
  const auto opens = Calls(VYN_VDOp);
  ASSERT_EQ(3u, opens.size());
  EXPECT_EQ("__VYNDB__Authentication__", opens[0].texts[0]);
  // The first open uses the normal mode, 2.
  EXPECT_EQ(2u, opens[0].word);
  EXPECT_EQ(3u, opens[1].word);  // the fields are defined in mode 3
  EXPECT_EQ(1u, fake_.CountOf(VYN_VTrm));
}

// With eight fields already present, one open and one close are enough and no field is added.
TEST_F(AuthenticateTagTest, AnExistingDatabaseGetsNoFields) {
  fake_.parameters["mode"] = {"authenticateIPOnly"};
  EXPECT_EQ(VYN_OK, Run());
  EXPECT_EQ(0u, fake_.CountOf(VYN_VFAd));
  EXPECT_EQ(1u, fake_.CountOf(VYN_VDOp));
  EXPECT_EQ(1u, fake_.CountOf(VYN_VDCl));
}

// Each case gets its own FakeHost so call logs do not carry over between cases. The match ignores
// case but not missing words.
TEST_F(AuthenticateTagTest, ImportNowInAnyCaseOpensInModeThree) {
  static const struct {
    const char* action;  // nullptr: not posted
    uint32_t mode;
  } kCases[] = {{nullptr, 2}, {"Import Now", 3}, {"import now", 3}, {"Import", 2}};
  for (const auto& c : kCases) {
    FakeHost fake;
    fake.tag_name = "vynAuthenticateDB";
    fake.db_field_count = 8;
    fake.parameters["mode"] = {"admin"};
    if (c.action != nullptr) fake.form["vynAuthenticateDB_Action"] = c.action;
    VYNString output;
    // Only the open mode matters here; the console's pages are tested against the real store.
    HandleAuthenticateTag(Host(fake.Context(VYN_VTag)), &output);
    for (const auto& call : fake.calls) {
      if (call.selector == VYN_VDOp) {
        EXPECT_EQ(c.mode, call.word) << (c.action ? c.action : "-");
      }
    }
  }
}

TEST_F(AuthenticateTagTest, ModesAreMatchedWithoutRegardToCase) {
  // addUser in capitals: its first act is to ask for "username".
  fake_.parameters["mode"] = {"ADDUSER"};
  // VYN_VMRP with the missing-username message shows that addUser ran, which happens only if the
  // capitalised mode matched.
  EXPECT_EQ(VYN_VMRP, Run());
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ(
      "An &lt;vynAuthenticateDB&gt; tag was found but it is missing its &quot;username&quot; "
      "parameter.",
      fake_.errors[0].first);
}

// With no mode and no credentials, the default authenticate mode answers with a 401 status.
TEST_F(AuthenticateTagTest, NoModeMeansAuthenticate) {
  EXPECT_EQ(VYN_VNAu, Run());  // no credentials: the challenge
  EXPECT_EQ("401", fake_.status_digits);
}

TEST_F(AuthenticateTagTest, AnInvalidModeIsReportedAfterTheDatabaseIsOpened) {
  fake_.db_field_count = 0;
  fake_.parameters["mode"] = {"Logout"};
  EXPECT_EQ(VYN_VIMd, Run());
  // Eight field additions despite the bad mode show the database is built before the mode is
  // checked.
  EXPECT_EQ(8u, fake_.CountOf(VYN_VFAd));
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ("The value &quot;Logout&quot; is an invalid vynAuthenticateDB mode value.",
            fake_.errors[0].first);
  EXPECT_EQ(
      "Please set the <b>mode</b> parameter equal to a valid mode value.  Valid modes include "
      "&quot;authenticate&quot;, &quot;authenticateIPOnly&quot;, &quot;admin&quot;, "
      "&quot;addUser&quot;, &quot;deleteUser&quot;, &quot;queryUser&quot;, "
      "&quot;changePassword&quot;,  and &quot;sendPassword&quot;.  The default mode is "
      "&quot;authenticate&quot;.",
      fake_.errors[0].second);
  // The tag's last host call is VTrm.
  EXPECT_EQ(VYN_VTrm, fake_.calls.back().selector);
}

TEST_F(AuthenticateTagTest, AnInvalidModeIsShownEscaped) {
  // Angle brackets and braces must all come out as entities.
  fake_.parameters["mode"] = {"<b>{x}</b>"};
  EXPECT_EQ(VYN_VIMd, Run());
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ(
      "The value &quot;&lt;b&gt;&#123;x&#125;&lt;/b&gt;&quot; is an invalid "
      "vynAuthenticateDB mode value.",
      fake_.errors[0].first);
}

// Initialisation fails before anything is open, so no VTrm is expected there, while a failed open
// still ends the tag.
TEST_F(AuthenticateTagTest, DatabaseFailuresEndTheTagEvenForAnInvalidMode) {
  static const struct {
    VYNCode failing;
    const char* message;
    bool ended;  // VTrm was called
  } kCases[] = {
      {VYN_VIni, "The database system could not be initialized.", false},
      {VYN_VDOp, "The database could not be opened.", true},
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    fake.tag_name = "vynAuthenticateDB";
    fake.parameters["mode"] = {"nonsense"};
    // Scripts the chosen selector's first call to return VYN_VGen.
    fake.db_results[c.failing] = {VYN_VGen};
    VYNString output;
    EXPECT_EQ(VYN_VGen, HandleAuthenticateTag(Host(fake.Context(VYN_VTag)), &output));
    ASSERT_EQ(1u, fake.errors.size()) << c.message;
    EXPECT_EQ(c.message, fake.errors[0].first);
    EXPECT_EQ("Please contact the webmaster to report this problem.", fake.errors[0].second);
    EXPECT_EQ(c.ended ? 1u : 0u, fake.CountOf(VYN_VTrm)) << c.message;
  }
}

TEST_F(AuthenticateTagTest, AFieldThatCannotBeCreatedIsReported) {
  fake_.db_field_count = 0;
  // The first two field additions succeed and the third fails.
  fake_.db_results[VYN_VFAd] = {VYN_OK, VYN_OK, VYN_VGen};
  EXPECT_EQ(VYN_VGen, Run());
  EXPECT_EQ(3u, fake_.CountOf(VYN_VFAd));  // stops at the first failure
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ("The database could not be created.", fake_.errors[0].first);
  // No VSEc call is made after the failed addition.
  EXPECT_EQ(0u, fake_.CountOf(VYN_VSEc));
}

// The real store cannot be made to refuse a deletion, so the scripted host does: a failed
// "delete all" must end the tag with the store's code and say so, never pass for done.
TEST_F(AuthenticateTagTest, AFailedDeleteAllIsReportedNotPassedOver) {
  // DeleteAllRecords with the Yes confirmation goes straight to the delete-all action, skipping
  // the question page.
  fake_.parameters["mode"] = {"admin"};
  fake_.form = {{"vynAuthenticateDB_Action", "DeleteAllRecords"},
                {"vynAuthenticateDB_Confirmation", "Yes"}};
  fake_.db_results[VYN_VRDA] = {VYN_VGen};
  EXPECT_EQ(VYN_VGen, Run());
  EXPECT_EQ(1u, fake_.CountOf(VYN_VRDA));
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ(
      "The database system was unable to delete all records from the "
      "&quot;__VYNDB__Authentication__&quot; database.",
      fake_.errors[0].first);
}

}  // namespace
}  // namespace tags::authenticate
