/*
 * Runs Host against FakeHost, which serves prepared values and records, for each host call, its
 * selector and the size words it carried. The tests check the out-text protocol: the first buffer
 * of each service has its own capacity, a too-small answer brings exactly one retry at the size
 * the host asked for, and a second too-small answer fails. They also cover typed parameter
 * parsing, occurrence selection by the option word, the missing-parameter report, the status-code
 * mapping and positional form arguments. Each case reads fake_.calls in order, so the number and
 * order of host calls a method makes is part of what is tested.
 */
#include "module/host_bridge.h"

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/decimal_readers.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

class HostBridgeTest : public ::testing::Test {
 protected:
  // A Host keeps only the context pointer, so each call builds a fresh one over the same fake_,
  // and recorded calls accumulate across them.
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
  // For a named read the name's size is word 0 and the out-buffer capacity is word 1.
  EXPECT_EQ(32u, fake_.calls[0].sizes[1]);   // first try: the default capacity
  EXPECT_EQ(100u, fake_.calls[1].sizes[1]);  // second: what the host asked for
  EXPECT_EQ(5u, fake_.calls[0].sizes[0]);    // "mode" + NUL
}

// Every reader of an out-text, given a value longer than its first buffer: the host answers VBtS
// with the size it needs, and the second call must carry a buffer of exactly that size and bring
// back the whole value, byte for byte.
TEST_F(HostBridgeTest, EveryReaderRetriesWithTheSizeTheHostAskedFor) {
  // 300 bytes: longer than every first buffer (the largest is 256), and no two neighbours alike,
  // so a value cut short or shifted shows.
  std::string long_text;
  // Step 7 modulo 90 keeps bytes between '!' and 'z', and neighbours always differ, so a one-byte
  // shift changes the result.
  for (int i = 0; i < 300; ++i) long_text.push_back(static_cast<char>('!' + (i * 7) % 90));
  // A number whose text is longer than the 32 bytes the numeric readers start with.
  const std::string long_number = std::string(60, '0') + "1234";
  using Reader = std::function<std::string(FakeHost&, Host&, const std::string&)>;
  // Built from the counted length rather than stopping at a NUL, so a value cut short or padded
  // shows up in the comparison.
  auto str = [](const VYNString& s) { return std::string(s.CString(), s.Length()); };
  // Passed by address to the database readers, shared by every case.
  DatabaseHandle handle = 7;

  const struct {
    const char* reader;
    VYNCode selector;
    size_t out_slot;  // which size word of the call is the out-text's capacity
    uint32_t first;   // the first buffer's capacity
    bool number;      // the value is long_number and the reader gives back "1234"
    uint32_t nul;     // 1 when the host asks for room for a NUL as well (VRfA)
    Reader read;
  } kCases[] = {
      {"TagName", VYN_VTag, 0, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.tag_name = v;
         return str(h.TagName().Name());
       }},
      {"TagBody", VYN_VTBd, 0, 63, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.body = v;
         return str(h.TagBody());
       }},
      {"ActionName", VYN_VAct, 0, 64, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.action_name = v;
         return str(h.ActionName().Name());
       }},
      {"TagParameter", VYN_VTPm, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         // Option 1 selects the second occurrence, so the long text must come back instead of
         // "first".
         f.parameters["p"] = {"first", v};
         VYNString value;
         return h.TagParameter("p", 1, &value) ? str(value) : "(absent)";
       }},
      {"TextParameter", VYN_VTPm, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["p"] = {v};
         return str(h.TextParameter("p", 0, "(default)"));
       }},
      {"IdentifierParameter", VYN_VTPm, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["mode"] = {v};
         return str(h.IdentifierParameter("mode", 0, "(default)").Name());
       }},
      {"RequiredParameter", VYN_VTPm, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["name"] = {v};
         VYNString value;
         return h.RequiredParameter("name", &value) ? str(value) : "(missing)";
       }},
      {"UnsignedParameter", VYN_VTPm, 1, 32, true, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["n"] = {v};
         return std::to_string(h.UnsignedParameter("n", 0, 9));
       }},
      {"SignedParameter", VYN_VTPm, 1, 32, true, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["n"] = {v};
         return std::to_string(h.SignedParameter("n", 0, 9));
       }},
      {"DecimalParameter", VYN_VTPm, 1, 32, true, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.parameters["n"] = {v};
         // The default differs from "1234", so falling back to it fails the case.
         return str(DecimalParameter(h, "n", 0, VYNDecimal(38, 2, "9")).ToText());
       }},
      {"FormArgument", VYN_VFAr, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.form["a"] = v;
         VYNString value;
         return h.FormArgument("a", 0, &value) ? str(value) : "(absent)";
       }},
      {"FormArgument with a default", VYN_VFAr, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.form["a"] = v;
         return str(h.FormArgument("a", 0, "(default)"));
       }},
      {"FormArgumentAt: the name", VYN_VFAI, 0, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         // Only the name is too long here; the short value must survive the retry in which both
         // buffers grow.
         f.positional_form = {{v, "short"}};
         VYNString name, value;
         if (!h.FormArgumentAt(0, &name, &value)) return std::string("(absent)");
         return str(value) == "short" ? str(name) : "(value lost: " + str(value) + ")";
       }},
      {"FormArgumentAt: the value", VYN_VFAI, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         // The mirror case: the value overflows while the name stays short.
         f.positional_form = {{"short", v}};
         VYNString name, value;
         if (!h.FormArgumentAt(0, &name, &value)) return std::string("(absent)");
         return str(name) == "short" ? str(value) : "(name lost: " + str(name) + ")";
       }},
      {"ActionArgument", VYN_VPAr, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.form["a"] = v;
         VYNString value;
         return h.ActionArgument("a", 0, &value) ? str(value) : "(absent)";
       }},
      {"ActionArgument with a default", VYN_VPAr, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.form["a"] = v;
         return str(h.ActionArgument("a", 0, "(default)"));
       }},
      {"CgiVariable", VYN_VCGI, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.cgi["HTTP_USER_AGENT"] = v;
         return str(h.CgiVariable("HTTP_USER_AGENT"));
       }},
      {"Cookie", VYN_VGCk, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.cookies["vynPoll"] = v;
         return str(h.Cookie("vynPoll"));
       }},
      {"PageVariable", VYN_VGPV, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.page_vars["x"] = v;
         VYNString value;
         return h.PageVariable("x", &value) ? str(value) : "(absent)";
       }},
      {"PageVariable with a default", VYN_VGPV, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.page_vars["x"] = v;
         return str(h.PageVariable("x", "(default)"));
       }},
      {"Preference", VYN_VGPr, 1, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.preferences["vynPoll"] = v;
         return str(h.Preference("vynPoll", "(default)"));
       }},
      {"VirtualHostName", VYN_VVrH, 0, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.virtual_host = v;
         return str(h.VirtualHostName());
       }},
      {"ModuleFilesFolder", VYN_VUPF, 0, 256, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.files_folder = v;
         return str(h.ModuleFilesFolder());
       }},
      {"RegisterAction", VYN_VRfA, 0, 32, false, 1,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         // The host writes back a name of its own; with nul set to 1 the retry must ask for 301
         // bytes.
         f.rewritten_action = v;
         VYNString name = "Quiz";
         return h.RegisterAction(&name) ? str(name) : "(refused)";
       }},
      {"ResolvePath", VYN_VRCP, 0, 9, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.resolved_path = v;
         VYNString path = "quiz.htm";
         return h.ResolvePath(&path) ? str(path) : "(refused)";
       }},
      {"Database Name", VYN_VDNm, 0, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.db_name = v;
         return str(h.Database().Name(&handle));
       }},
      {"Database FieldAt", VYN_VFII, 0, 32, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         // The long name belongs to the field at index 1; its descriptor must come back unchanged
         // through the retry.
         f.db_fields = {{"Username", 0x06060032u}, {v, 0x00070000u}};
         VYNString name;
         uint32_t descriptor = 0;
         if (h.Database().FieldAt(&handle, 1, &name, &descriptor) != VYN_OK) return "(failed)";
         return descriptor == 0x00070000u ? str(name) : "(descriptor lost)";
       }},
      {"Database GetText", VYN_VFGV, 1, 64, false, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.db_texts["Entry"] = v;
         return str(h.Database().GetText(&handle, "Entry"));
       }},
      {"DecimalField", VYN_VFGV, 1, 32, true, 0,
       [&](FakeHost& f, Host& h, const std::string& v) -> std::string {
         f.db_texts["Points"] = v;
         return str(DecimalField(h.Database(), &handle, "Points").ToText());
       }},
  };
  for (const auto& c : kCases) {
    // A fresh FakeHost per case keeps each case's recorded calls separate.
    FakeHost fake;
    Host h(fake.Context(VYN_VTag));
    const std::string& value = c.number ? long_number : long_text;
    EXPECT_EQ(c.number ? "1234" : value, c.read(fake, h, value)) << c.reader;
    std::vector<const FakeHost::Call*> calls;
    // Only calls with the case's selector are counted, so other services a reader touches do not
    // disturb the count of two.
    for (const auto& call : fake.calls) {
      if (call.selector == c.selector) calls.push_back(&call);
    }
    ASSERT_EQ(2u, calls.size()) << c.reader;
    // Guards the index before sizes is read, so a wrong out_slot fails the assertion instead of
    // reading past the end.
    ASSERT_LT(c.out_slot, calls[0]->sizes.size()) << c.reader;
    ASSERT_LT(c.out_slot, calls[1]->sizes.size()) << c.reader;
    EXPECT_EQ(c.first, calls[0]->sizes[c.out_slot]) << c.reader;
    // The retry must carry exactly the size the host asked for: 300 for text, 64 for the number,
    // 301 for VRfA.
    EXPECT_EQ(value.size() + c.nul, calls[1]->sizes[c.out_slot]) << c.reader;
  }
}

TEST_F(HostBridgeTest, InitialCapacitiesDifferByService) {
  // The fake holds empty values, so each read takes one call, and the calls appear in this order.
  host().TagBody();
  host().ModuleFilesFolder();
  host().TagName();
  EXPECT_EQ(63u, fake_.calls[0].sizes[0]);
  EXPECT_EQ(256u, fake_.calls[1].sizes[0]);
  EXPECT_EQ(32u, fake_.calls[2].sizes[0]);
}

TEST_F(HostBridgeTest, ASecondTooSmallAnswerFailsTheReadAndTheDefaultIsUsed) {
  // The fake answers too small every time, so the read stops after the first try and one retry.
  fake_.always_too_small = true;
  fake_.parameters["name"] = {"Colours"};
  EXPECT_EQ("fallback", std::string(host().TextParameter("name", 0, "fallback").CString()));
  EXPECT_EQ(2u, fake_.calls.size());
  // A failed out-text read without a default leaves the result empty.
  EXPECT_TRUE(host().TagBody().IsEmpty());
}

TEST_F(HostBridgeTest, ExactFitNeedsOneCall) {
  // 32 bytes fill a 32-byte buffer exactly; the out-text needs no room for a NUL, so no retry
  // follows.
  fake_.tag_name = std::string(32, 't');
  EXPECT_EQ(32u, host().TagName().Name().Length());
  EXPECT_EQ(1u, fake_.calls.size());
}

TEST_F(HostBridgeTest, TypedParameterReaders) {
  fake_.parameters = {{"n", {" 1,234 "}},
                      {"neg", {"-7"}},
                      {"flag", {"On"}},
                      {"off", {"2"}},
                      {"ip", {"1.2.3.4", "10.*"}}};
  Host h = host();
  EXPECT_EQ(1234u, h.UnsignedParameter("n", 0, 9));
  EXPECT_EQ(-7, h.SignedParameter("neg", 0, 9));
  // An absent parameter yields the default, not 0.
  EXPECT_EQ(9, h.SignedParameter("absent", 0, 9));
  EXPECT_TRUE(h.FlagParameter("flag", 0, false));
  EXPECT_FALSE(h.FlagParameter("off", 0, true));
  EXPECT_TRUE(h.FlagParameter("absent", 0, true));
  // The option word selects a repeated parameter's occurrence.
  EXPECT_EQ(std::string("10.*"), h.TextParameter("ip", 1, "").CString());
  // Index 2 is past the two occurrences, so the default applies.
  EXPECT_EQ(std::string("none"), h.TextParameter("ip", 2, "none").CString());
  // "mode" is absent, so the default "submit" is used, and the test expects its hash to equal that
  // of "SUBMIT".
  EXPECT_EQ(VYNIdentifier("SUBMIT").Hash(), h.IdentifierParameter("mode", 0, "submit").Hash());
}

TEST_F(HostBridgeTest, MissingRequiredParameterIsReportedWithTheTagName) {
  fake_.tag_name = "vynGuestbookDB";
  VYNString value;
  EXPECT_FALSE(host().RequiredParameter("name", &value));
  // The report names the tag through a separate VTag read of the fake's tag_name.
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
  // With the parameter present, no further error is reported.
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
    // The size word is the whole 16-byte digit array, not the length of the code.
    EXPECT_EQ(16u, fake_.calls.back().sizes[0]);
  }
}

TEST_F(HostBridgeTest, FormArgumentsByNameAndPosition) {
  fake_.form["vynPoll_PollName"] = "Bob's Poll";
  // The 40-byte value is longer than the first 32-byte buffer, so FormArgumentAt has to retry.
  fake_.positional_form = {{"colour", std::string(40, 'r')}, {"size", "L"}};
  Host h = host();
  EXPECT_EQ(std::string("Bob's Poll"), h.FormArgument("vynPoll_PollName", 0, "").CString());
  VYNString name, value;
  ASSERT_TRUE(h.FormArgumentAt(0, &name, &value));
  EXPECT_EQ(std::string("colour"), name.CString());
  EXPECT_EQ(40u, value.Length());
  ASSERT_TRUE(h.FormArgumentAt(1, &name, &value));
  EXPECT_EQ(std::string("L"), value.CString());
  // Position 2 lies past the two arguments, so the read fails.
  EXPECT_FALSE(h.FormArgumentAt(2, &name, &value));
}

TEST_F(HostBridgeTest, AbsentRequestValuesAreEmpty) {
  fake_.cgi["REMOTE_ADDR"] = "192.168.0.1";
  EXPECT_EQ(std::string("192.168.0.1"), host().CgiVariable("REMOTE_ADDR").CString());
  EXPECT_TRUE(host().CgiVariable("REMOTE_HOST").IsEmpty());
  EXPECT_TRUE(host().Cookie("vynPoll").IsEmpty());
  // 4242 is the number the fake writes into the a5 word.
  EXPECT_EQ(4242u, host().HostNumber());
}

}  // namespace
}  // namespace module
