#include "module/dispatch.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

// Handlers that record which one ran and append a fixed text.
std::vector<std::string>* g_ran = nullptr;
VYNString g_append;
VYNCode g_result = VYN_OK;

template <int kIndex>
VYNCode Recording(const Host&, VYNString* output) {
  static const char* kNames[] = {"auth", "guestbook", "poll", "quiz", "action"};
  if (g_ran != nullptr) g_ran->push_back(kNames[kIndex]);
  output->Append(g_append);
  return g_result;
}

// The module's own rows (names, flags, order) with the recording handlers in place of the tags'.
class RecordingTable {
 public:
  RecordingTable() : rows_(ModuleTagTable().tags, ModuleTagTable().tags + kTagRows) {
    static const Handler kHandlers[kTagRows] = {&Recording<0>, &Recording<1>, &Recording<2>,
                                                &Recording<3>};
    for (uint32_t i = 0; i < kTagRows; ++i) rows_[i].handler = kHandlers[i];
    table_ = {rows_.data(), kTagRows, {ModuleTagTable().action.name, &Recording<4>}};
  }
  const TagTable& table() const { return table_; }

 private:
  static constexpr uint32_t kTagRows = 4;
  std::vector<TagRow> rows_;
  TagTable table_;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ran = &ran_;
    g_append = "";
    g_result = VYN_OK;
  }
  void TearDown() override {
    g_ran = nullptr;
    VYNSetAllocationHooks(nullptr, nullptr);
  }
  VYNCode Send(VYNCode message) { return Dispatch(host_.Context(message), recording_.table()); }

  RecordingTable recording_;
  FakeHost host_;
  std::vector<std::string> ran_;
};

TEST_F(DispatchTest, InitialiseRegistersInOrderWithExactTexts) {
  EXPECT_EQ(VYN_OK, Send(VYN_VIni));
  EXPECT_EQ((std::vector<VYNCode>{VYN_VRMN, VYN_VRMV, VYN_VRMA, VYN_VRVt, VYN_VRfT, VYN_VRfT,
                                  VYN_VRfT, VYN_VRfT, VYN_VRfA}),
            host_.Selectors());
  EXPECT_EQ("Annex Module", host_.registered["VRMN"]);
  EXPECT_EQ("2.1.4", host_.registered["VRMV"]);
  EXPECT_FALSE(host_.registered["VRMA"].empty());
  EXPECT_FALSE(host_.registered["VRVt"].empty());
  EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{"vynAuthenticateDB", 0x20},
                                                           {"vynGuestbookDB", 0x10},
                                                           {"vynPoll", 0x20},
                                                           {"vynQuiz", 0x20}}),
            host_.tags);
  // Every in-text size counts the NUL; the action travels in a buffer of at least 32 bytes.
  for (const auto& call : host_.calls) {
    if (call.selector == VYN_VRfA) {
      EXPECT_EQ(32u, call.sizes[0]);
      EXPECT_EQ("Quiz", call.texts[0]);
      continue;
    }
    ASSERT_EQ(1u, call.texts.size());
    EXPECT_EQ(call.texts[0].size() + 1, call.sizes[0]) << call.texts[0];
  }
  EXPECT_TRUE(host_.output.empty());
}

TEST_F(DispatchTest, FailedRegistrationDoesNotStopTheOthers) {
  host_.fail_selector = VYN_VRMV;
  EXPECT_EQ(VYN_VUnk, Send(VYN_VIni));
  EXPECT_EQ(9u, host_.calls.size());
  EXPECT_EQ(4u, host_.tags.size());
}

TEST_F(DispatchTest, ActionRoutesByTheNameTheHostWroteBack) {
  host_.rewritten_action = "/_vyn/action/Quiz";
  ASSERT_EQ(VYN_OK, Send(VYN_VIni));
  host_.action_name = "Quiz";
  EXPECT_EQ(VYN_OK, Send(VYN_VAct));
  EXPECT_TRUE(ran_.empty());
  host_.action_name = "/_VYN/action/quiz";  // compared by case-insensitive hash
  Send(VYN_VAct);
  EXPECT_EQ(std::vector<std::string>{"action"}, ran_);
  // The action name buffer starts at 64 bytes.
  EXPECT_EQ(64u, host_.calls.back().sizes[0]);

  // A written-back name longer than the buffer is fetched with one retry of the size asked for.
  host_.rewritten_action = "/a/much/longer/reserved/prefix/for/actions/Quiz";
  ASSERT_EQ(VYN_OK, Send(VYN_VIni));
  EXPECT_EQ(48u, host_.calls.back().sizes[0]);
  host_.action_name = host_.rewritten_action;
  ran_.clear();
  Send(VYN_VAct);
  EXPECT_EQ(std::vector<std::string>{"action"}, ran_);
}

// The host rewrites the action's name into its route; initialising again must register the
// action's own name, not the route the host gave last time.
TEST_F(DispatchTest, EveryInitialiseRegistersTheActionAsQuiz) {
  host_.rewritten_action = "/_vyn/action/Quiz";
  ASSERT_EQ(VYN_OK, Send(VYN_VIni));
  ASSERT_EQ(VYN_OK, Send(VYN_VIni));
  std::vector<std::string> registered;
  for (const auto& call : host_.calls) {
    if (call.selector == VYN_VRfA) registered.push_back(call.texts[0]);
  }
  EXPECT_EQ((std::vector<std::string>{"Quiz", "Quiz"}), registered);
  EXPECT_EQ(8u, host_.tags.size());
  // Requests still arrive under the route the host wrote back.
  host_.action_name = "/_vyn/action/Quiz";
  Send(VYN_VAct);
  EXPECT_EQ(std::vector<std::string>{"action"}, ran_);
}

TEST_F(DispatchTest, TagsRouteByCaseInsensitiveName) {
  static const struct {
    const char* name;
    const char* handler;  // "" when no handler runs
  } kCases[] = {
      {"vynAuthenticateDB", "auth"},
      {"VYNGUESTBOOKDB", "guestbook"},
      {"vynpoll", "poll"},
      {"VynQuiz", "quiz"},
      {"vynQuizz", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    ran_.clear();
    host_.tag_name = c.name;
    EXPECT_EQ(VYN_OK, Send(VYN_VTag)) << c.name;
    EXPECT_EQ(c.handler, ran_.empty() ? std::string() : ran_[0]) << c.name;
  }
}

TEST_F(DispatchTest, OnlyExactlyNoDisablesATag) {
  static const struct {
    const char* preference;  // nullptr: none stored
    bool runs;
  } kCases[] = {{nullptr, true}, {"no", false}, {"No", true},
                {"NO", true},    {"yes", true}, {"", true}};
  host_.tag_name = "VYNPOLL";
  g_append = "x";
  for (const auto& c : kCases) {
    ran_.clear();
    host_.output.clear();
    host_.preferences.clear();
    // The preference is read by the name as the page wrote it.
    if (c.preference != nullptr) host_.preferences["VYNPOLL"] = c.preference;
    EXPECT_EQ(VYN_OK, Send(VYN_VTag));
    EXPECT_EQ(c.runs, !ran_.empty()) << (c.preference ? c.preference : "(none)");
    EXPECT_EQ(c.runs ? "x" : "", host_.output);
  }
}

TEST_F(DispatchTest, OutputIsWrittenOnceWithItsLengthAndNeverWhenEmpty) {
  host_.tag_name = "vynQuiz";
  g_append = "<b>hello</b>";
  g_result = VYN_VGen;
  EXPECT_EQ(VYN_VGen, Send(VYN_VTag));  // the handler's code goes back unchanged
  ASSERT_EQ(1u, host_.CountOf(VYN_VWtS));
  EXPECT_EQ("<b>hello</b>", host_.output);
  EXPECT_EQ(12u, host_.calls.back().sizes[0]);  // no NUL counted

  host_.calls.clear();
  g_append = "";
  g_result = VYN_OK;
  EXPECT_EQ(VYN_OK, Send(VYN_VTag));
  EXPECT_EQ(0u, host_.CountOf(VYN_VWtS));
}

TEST_F(DispatchTest, TerminateAndUnknownMessagesCallNothing) {
  EXPECT_EQ(VYN_OK, Send(VYN_VTrm));
  EXPECT_EQ(VYN_VUnF, Send(VYN_CODE('V', 'X', 'y', 'z')));
  EXPECT_EQ(VYN_VUnF, Send(0));
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(DispatchTest, AfterInitialiseBlocksComeFromTheHost) {
  ASSERT_EQ(VYN_OK, Send(VYN_VIni));
  int64_t before = FakeHost::LiveBlocks();
  {
    VYNString s("a string long enough to need its own block");
    EXPECT_GT(FakeHost::LiveBlocks(), before);
  }
  EXPECT_EQ(before, FakeHost::LiveBlocks());
}

// The shared object exports the entry, and a host that loads it sees the same registrations.
TEST(AnnexSharedObjectTest, LoadsAndRegisters) {
  void* handle = dlopen(VYN_ANNEX_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, handle) << dlerror();
  auto entry = reinterpret_cast<VYNProcessRequest>(dlsym(handle, VYN_ENTRY_NAME));
  ASSERT_NE(nullptr, entry);
  {
    FakeHost host;
    EXPECT_EQ(VYN_OK, entry(host.Context(VYN_VIni)));
    EXPECT_EQ("Annex Module", host.registered["VRMN"]);
    EXPECT_EQ(4u, host.tags.size());

    host.tag_name = "vynUnknown";
    EXPECT_EQ(VYN_OK, entry(host.Context(VYN_VTag)));
    EXPECT_TRUE(host.output.empty());

    EXPECT_EQ(VYN_OK, entry(host.Context(VYN_VGPr)));
    EXPECT_NE(std::string::npos, host.output.find("name=\"vynQuiz\""));
    EXPECT_EQ(VYN_OK, entry(host.Context(VYN_VTrm)));
    EXPECT_EQ(VYN_VUnF, entry(host.Context(VYN_CODE('N', 'o', 'p', 'e'))));
  }
  dlclose(handle);
}

}  // namespace
}  // namespace module
