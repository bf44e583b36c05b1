// The guest book handler against the scripted host: what the page processor cannot easily make
// happen (a store that refuses the entry) and the exact bytes of its messages.
#include "tags/guestbook/guestbook_tag.h"

#include <string>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace tags::guestbook {
namespace {

using module::Host;
using module::testing::CodeText;
using module::testing::FakeHost;

class GuestbookTagTest : public ::testing::Test {
 protected:
  GuestbookTagTest() {
    fake_.tag_name = "vynGuestbookDB";
    fake_.parameters["name"] = {"Visitors"};
    fake_.body = "hello";
    fake_.db_field_count = 4;  // the database exists
  }
  VYNCode Run(const char* mode) {
    fake_.parameters["mode"] = {mode};
    return HandleGuestbookTag(Host(fake_.Context(VYN_VTag)), &output_);
  }

  FakeHost fake_;
  VYNString output_;
};

// A store that refuses the entry is the tag's result in both modes that store; submitAndDisplay
// must not answer with the display's success.
TEST_F(GuestbookTagTest, AStoreFailureIsTheResultOfEveryModeThatStores) {
  static const struct {
    const char* mode;
    VYNCode failing;
    VYNCode code;
  } kCases[] = {
      {"submit", VYN_VRAd, VYN_VUnk},
      {"submitAndDisplay", VYN_VRAd, VYN_VUnk},
      {"submitAndDisplay", VYN_VRCr, VYN_VGen},
      {"submitAndDisplay", VYN_VFSV, VYN_VNtF},
  };
  for (const auto& c : kCases) {
    // One entry to display, so that a display that does run ends.
    fake_.db_results = {{c.failing, {c.code}}, {VYN_VMNR, {VYN_VEOF}}};
    fake_.calls.clear();
    fake_.errors.clear();
    EXPECT_EQ(c.code, Run(c.mode)) << c.mode << " failing at " << CodeText(c.failing);
    EXPECT_TRUE(fake_.errors.empty()) << c.mode;  // the host's code, without a message
    EXPECT_EQ(1u, fake_.CountOf(VYN_VTrm)) << c.mode;
  }
  fake_.db_results = {{VYN_VMNR, {VYN_VEOF}}};
  EXPECT_EQ(VYN_OK, Run("submitAndDisplay"));
}

TEST_F(GuestbookTagTest, AnInvalidModeIsShownEscapedInItsMessage) {
  EXPECT_EQ(VYN_VIMd, Run("<b>{vynInclude file='x'}</b>&\""));
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ(
      "The value \"&lt;b&gt;&#123;vynInclude file=&#39;x&#39;&#125;&lt;/b&gt;&amp;&quot;\" "
      "is an invalid vynGuestbookDB mode value.",
      fake_.errors[0].first);
  EXPECT_EQ(
      "Please set the \"mode\" parameter equal to a valid mode value.  Valid modes include "
      "\"submit\", \"display\", and \"submitAndDisplay\".  The default mode is \"display\".",
      fake_.errors[0].second);
  EXPECT_EQ(0u, output_.Length());
}

}  // namespace
}  // namespace tags::guestbook
