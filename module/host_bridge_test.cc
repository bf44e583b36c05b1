#include "module/host_bridge.h"

#include <string>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

class HostBridgeTest : public ::testing::Test {
 protected:
  Host host() { return Host(fake_.Context(VYN_VTag)); }
  FakeHost fake_;
};

TEST_F(HostBridgeTest, LongValuesTakeASecondCallOfExactlyTheNeededSize) {
  const std::string long_value(100, 'v');
  fake_.parameters["mode"] = {long_value};
  VYNString value;
  ASSERT_TRUE(host().TagParameter("mode", 0, &value));
  EXPECT_EQ(long_value, value.CString());
  ASSERT_EQ(2u, fake_.calls.size());
  EXPECT_EQ(32u, fake_.calls[0].sizes[1]);   // first try: the default capacity
  EXPECT_EQ(100u, fake_.calls[1].sizes[1]);  // second: what the host asked for
  EXPECT_EQ(5u, fake_.calls[0].sizes[0]);    // "mode" + NUL
}

TEST_F(HostBridgeTest, InitialCapacitiesDifferByService) {
  host().TagBody();
  host().ModuleFilesFolder();
  host().TagName();
  EXPECT_EQ(63u, fake_.calls[0].sizes[0]);
  EXPECT_EQ(256u, fake_.calls[1].sizes[0]);
  EXPECT_EQ(32u, fake_.calls[2].sizes[0]);
}

TEST_F(HostBridgeTest, ASecondTooSmallAnswerFailsTheReadAndTheDefaultIsUsed) {
  fake_.always_too_small = true;
  fake_.parameters["name"] = {"Colours"};
  EXPECT_EQ("fallback", std::string(host().TextParameter("name", 0, "fallback").CString()));
  EXPECT_EQ(2u, fake_.calls.size());
  EXPECT_TRUE(host().TagBody().IsEmpty());
}

TEST_F(HostBridgeTest, ExactFitNeedsOneCall) {
  fake_.tag_name = std::string(32, 't');
  EXPECT_EQ(32u, host().TagName().Name().Length());
  EXPECT_EQ(1u, fake_.calls.size());
}

TEST_F(HostBridgeTest, TypedParameterReaders) {
  fake_.parameters = {{"n", {" 1,234 "}}, {"neg", {"-7"}}, {"flag", {"On"}}, {"off", {"2"}},
                      {"ip", {"1.2.3.4", "10.*"}}};
  Host h = host();
  EXPECT_EQ(1234u, h.UnsignedParameter("n", 0, 9));
  EXPECT_EQ(-7, h.SignedParameter("neg", 0, 9));
  EXPECT_EQ(9, h.SignedParameter("absent", 0, 9));
  EXPECT_TRUE(h.FlagParameter("flag", 0, false));
  EXPECT_FALSE(h.FlagParameter("off", 0, true));
  EXPECT_TRUE(h.FlagParameter("absent", 0, true));
  // The option word selects a repeated parameter's occurrence.
  EXPECT_EQ(std::string("10.*"), h.TextParameter("ip", 1, "").CString());
  EXPECT_EQ(std::string("none"), h.TextParameter("ip", 2, "none").CString());
  EXPECT_EQ(VYNIdentifier("SUBMIT").Hash(), h.IdentifierParameter("mode", 0, "submit").Hash());
}

TEST_F(HostBridgeTest, MissingRequiredParameterIsReportedWithTheTagName) {
  fake_.tag_name = "vynGuestbookDB";
  VYNString value;
  EXPECT_FALSE(host().RequiredParameter("name", &value));
  ASSERT_EQ(1u, fake_.errors.size());
  EXPECT_EQ(
      "An &lt;vynGuestbookDB&gt; tag was found but it is missing its &quot;name&quot; parameter.",
      fake_.errors[0].first);
  EXPECT_EQ(
      "Check the &lt;vynGuestbookDB&gt; tag to see if the &quot;name&quot; parameter is missing "
      "or misspelled.",
      fake_.errors[0].second);

  fake_.parameters["name"] = {"Visitors"};
  EXPECT_TRUE(host().RequiredParameter("name", &value));
  EXPECT_EQ(1u, fake_.errors.size());
}

TEST_F(HostBridgeTest, StatusNumbersMapToTheFourDigitTexts) {
  static const struct {
    uint32_t status;
    const char* digits;
  } kCases[] = {{302, "302"}, {401, "401"}, {404, "404"}, {500, "200"}, {200, "200"}, {0, "200"}};
  for (const auto& c : kCases) {
    ASSERT_TRUE(host().SetHttpStatus(c.status, "Status")) << c.status;
    EXPECT_EQ(c.digits, fake_.status_digits) << c.status;
    EXPECT_EQ(16u, fake_.calls.back().sizes[0]);
  }
}

TEST_F(HostBridgeTest, FormArgumentsByNameAndPosition) {
  fake_.form["vynPoll_PollName"] = "Bob's Poll";
  fake_.positional_form = {{"colour", std::string(40, 'r')}, {"size", "L"}};
  Host h = host();
  EXPECT_EQ(std::string("Bob's Poll"), h.FormArgument("vynPoll_PollName", 0, "").CString());
  VYNString name, value;
  ASSERT_TRUE(h.FormArgumentAt(0, &name, &value));
  EXPECT_EQ(std::string("colour"), name.CString());
  EXPECT_EQ(40u, value.Length());
  ASSERT_TRUE(h.FormArgumentAt(1, &name, &value));
  EXPECT_EQ(std::string("L"), value.CString());
  EXPECT_FALSE(h.FormArgumentAt(2, &name, &value));
}

TEST_F(HostBridgeTest, AbsentRequestValuesAreEmpty) {
  fake_.cgi["REMOTE_ADDR"] = "192.168.0.1";
  EXPECT_EQ(std::string("192.168.0.1"), host().CgiVariable("REMOTE_ADDR").CString());
  EXPECT_TRUE(host().CgiVariable("REMOTE_HOST").IsEmpty());
  EXPECT_TRUE(host().Cookie("vynPoll").IsEmpty());
  EXPECT_EQ(4242u, host().HostNumber());
}

}  // namespace
}  // namespace module
