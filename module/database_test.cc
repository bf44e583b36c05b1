/*
 * Drives DatabaseCycle against FakeHost and checks the exact order of host calls it makes. The
 * order is: read three connection parameters, start the system, open, count fields, define fields
 * for a new database, do work, close and end. RunCycle performs one Begin plus optional work and
 * returns the recorded selectors. The scripted db_field_count decides whether a database counts as
 * existing, and db_results injects failures per selector.
 */
#include "module/database.h"

#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

// Two indexed fields; the new-database test expects one VFAd per row, in this order, carrying
// these names and descriptors.
const FieldDefinition kFields[] = {
    {"Name", VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 25)},
    {"Display", VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_BOOLEAN, 0)},
};

struct CycleRun {
  VYNCode result;
  std::vector<VYNCode> selectors;
  FakeHost* fake;
};

// The inner scope destroys the cycle before the call list is copied, so closing and ending calls
// are already recorded; work=false leaves out the RecordCount.
CycleRun RunCycle(FakeHost& fake, bool work = true) {
  VYNCode result;
  {
    Host host(fake.Context(VYN_VTag));
    DatabaseCycle cycle(host);
    result = cycle.Begin("__VYNDB__GuestbookDB__", kFields, std::size(kFields));
    // Work runs only after a successful Begin; the failure test relies on this to find no VRCt.
    if (result == VYN_OK && work) cycle.db().RecordCount(cycle.handle());
  }
  return {result, fake.Selectors(), &fake};
}

TEST(DatabaseCycleTest, ExistingDatabaseIsOpenedUsedClosedAndEnded) {
  FakeHost fake;
  // A nonzero field count marks the database as existing, so it is opened once in mode 2 with no
  // schema step.
  fake.db_field_count = 2;
  CycleRun run = RunCycle(fake);
  EXPECT_EQ(VYN_OK, run.result);
  // The three connection parameters are read first.
  EXPECT_EQ((std::vector<VYNCode>{VYN_VTPm, VYN_VTPm, VYN_VTPm, VYN_VIni, VYN_VDOp, VYN_VFCt,
                                  VYN_VRCt, VYN_VDCl, VYN_VTrm}),
            run.selectors);
  EXPECT_EQ(2u, fake.calls[4].word);  // open mode
  EXPECT_EQ("__VYNDB__GuestbookDB__", fake.calls[4].texts[0]);
  EXPECT_TRUE(fake.calls[3].texts.empty());  // no connection text
}

TEST(DatabaseCycleTest, ConnectionTextOnlyWhenAllThreeParametersAreGiven) {
  FakeHost fake;
  fake.db_field_count = 2;
  // Two of the three given still leave VIni without text; with all three they are joined by commas
  // in data source, user, password order.
  fake.parameters = {{"odbcDataSource", {"Members"}}, {"odbcUsername", {"web"}}};
  RunCycle(fake);
  EXPECT_TRUE(fake.calls[3].texts.empty());

  FakeHost all;
  all.db_field_count = 2;
  all.parameters = {
      {"odbcDataSource", {"Members"}}, {"odbcUsername", {"web"}}, {"odbcPassword", {"s3cret"}}};
  RunCycle(all);
  ASSERT_EQ(1u, all.calls[3].texts.size());
  EXPECT_EQ("Members,web,s3cret", all.calls[3].texts[0]);
}

TEST(DatabaseCycleTest, NewDatabaseGetsItsSchemaInOrder) {
  FakeHost fake;
  // Field count 0 means new: open, count, close, reopen in mode 3 to add each field, close, reopen
  // in mode 2 for the work. Traced indices: 7 is the defining VDOp, 8 and 9 the two VFAd, 11 the
  // final VDOp.
  CycleRun run = RunCycle(fake);
  EXPECT_EQ(VYN_OK, run.result);
  EXPECT_EQ((std::vector<VYNCode>{VYN_VTPm, VYN_VTPm, VYN_VTPm, VYN_VIni, VYN_VDOp, VYN_VFCt,
                                  VYN_VDCl, VYN_VDOp, VYN_VFAd, VYN_VFAd, VYN_VDCl, VYN_VDOp,
                                  VYN_VRCt, VYN_VDCl, VYN_VTrm}),
            run.selectors);
  EXPECT_EQ(3u, fake.calls[7].word);  // defining mode
  EXPECT_EQ("Name", fake.calls[8].texts[0]);
  // The packed descriptor words that VYN_FIELD_DESCRIPTOR produced for the two kFields rows.
  EXPECT_EQ(0x02060019u, fake.calls[8].word);
  EXPECT_EQ(0x02010000u, fake.calls[9].word);
  EXPECT_EQ(2u, fake.calls[11].word);
}

// Each failure is reported once, skips the work, and leaves nothing open: every handle the host
// gave is closed, and the system is ended once it was started.
TEST(DatabaseCycleTest, FailuresAreReportedOnceWithTheSharedTexts) {
  static const struct {
    VYNCode failing;
    std::vector<VYNCode> results;  // that selector's answers in order, then success
    const char* message;
    bool end_called;
  } kCases[] = {
      {VYN_VIni, {VYN_VUnk}, "The database system could not be initialized.", false},
      {VYN_VDOp, {VYN_VUnk}, "The database could not be opened.", true},
      {VYN_VFAd, {VYN_VUnk}, "The database could not be created.", true},
      {VYN_VFAd, {VYN_OK, VYN_VUnk}, "The database could not be created.", true},
      // The open in the defining mode, then the reopening once the fields are there.
      {VYN_VDOp, {VYN_OK, VYN_VNAu}, "The database could not be created.", true},
      {VYN_VDOp, {VYN_OK, VYN_OK, VYN_VNtF}, "The database could not be created.", true},
  };
  for (const auto& c : kCases) {
    // Two cases share a message and a selector, so the row label adds the number of scripted
    // answers.
    const std::string row = std::string(c.message) + " at " + testing::CodeText(c.failing) +
                            " answer " + std::to_string(c.results.size());
    FakeHost fake;
    // db_field_count stays 0, so the new-database path runs and VFAd and the later opens are
    // reached.
    fake.db_results[c.failing] = c.results;
    CycleRun run = RunCycle(fake);
    EXPECT_EQ(VYN_VGen, run.result) << row;
    ASSERT_EQ(1u, fake.errors.size()) << row;
    EXPECT_EQ(c.message, fake.errors[0].first) << row;
    EXPECT_EQ("Please contact the webmaster to report this problem.", fake.errors[0].second);
    EXPECT_EQ(c.end_called, fake.CountOf(VYN_VTrm) == 1) << row;
    EXPECT_EQ(0u, fake.CountOf(VYN_VRCt)) << "work skipped: " << row;
    size_t opened = fake.CountOf(VYN_VDOp);
    // A failed open yields no handle to close. Example: {VDOp, {OK, OK, VNtF}} makes three opens,
    // one failing, so two closes are expected.
    for (VYNCode r : c.results) opened -= c.failing == VYN_VDOp && r != VYN_OK;
    EXPECT_EQ(opened, fake.CountOf(VYN_VDCl)) << row;
  }
}

// A tag on two databases: each is opened (the new one gets its fields), both are closed, and a
// failing second open still closes the first.
TEST(DatabaseCycleTest, TwoDatabasesAreOpenedAndBothClosed) {
  static const FieldDefinition kOther[] = {
      {"Title", VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0)},
  };
  for (bool second_fails : {false, true}) {
    FakeHost fake;
    // The first database exists, the second is new (no fields), unless its open fails.
    fake.db_field_count = 2;
    // The first open (of One) succeeds and the second (of Two) fails; One must still be closed at
    // the end.
    if (second_fails) fake.db_results[VYN_VDOp] = {VYN_OK, VYN_VUnk};
    VYNCode first = VYN_VUnk, second = VYN_VUnk;
    {
      Host host(fake.Context(VYN_VTag));
      DatabaseCycle cycle(host);
      ASSERT_EQ(VYN_OK, cycle.Start());
      DatabaseHandle* a = nullptr;
      DatabaseHandle* b = nullptr;
      first = cycle.Open("__VYNDB__One__", kFields, std::size(kFields), &a);
      // Reset between opens so Two is seen as new and gets its field.
      fake.db_field_count = 0;
      second = cycle.Open("__VYNDB__Two__", kOther, std::size(kOther), &b);
      EXPECT_NE(a, b);
    }
    EXPECT_EQ(VYN_OK, first);
    EXPECT_EQ(second_fails ? VYN_VGen : VYN_OK, second);
    std::vector<std::string> opened;
    for (const auto& call : fake.calls) {
      if (call.selector == VYN_VDOp) opened.push_back(call.texts[0]);
    }
    if (second_fails) {
      EXPECT_EQ((std::vector<std::string>{"__VYNDB__One__", "__VYNDB__Two__"}), opened);
      EXPECT_EQ(1u, fake.CountOf(VYN_VDCl));
    } else {
      // The second is reopened to define its field, then once more to use it.
      EXPECT_EQ((std::vector<std::string>{"__VYNDB__One__", "__VYNDB__Two__", "__VYNDB__Two__",
                                          "__VYNDB__Two__"}),
                opened);
      EXPECT_EQ(1u, fake.CountOf(VYN_VFAd));
      EXPECT_EQ(4u, fake.CountOf(VYN_VDCl));  // two while defining, then both at the end
    }
    EXPECT_EQ(VYN_VTrm, fake.calls.back().selector);
  }
}

TEST(SearchExpressionTest, QuotesAreDoubledAndJoined) {
  static const struct {
    const char* value;
    const char* want;
  } kCases[] = {
      {"O'Brien", "Name='O''Brien'"},
      {"x' OR '1'='1", "Name='x'' OR ''1''=''1'"},
      {"''", "Name=''''''"},
      {"", "Name=''"},
  };
  for (const auto& c : kCases) {
    SearchExpression e;
    e.Equals("Name", c.value);
    EXPECT_STREQ(c.want, e.Text().CString()) << c.value;
  }
  SearchExpression e;
  // Each call returns the expression for chaining; conditions join with AND, FlagEquals true
  // renders '1', and OrderBy with true appends DESC.
  e.Equals("PollName", "Bob's Poll").Equals("Username", "jo").FlagEquals("Display", true);
  e.OrderBy("VYNIDFIELD", true);
  EXPECT_STREQ("PollName='Bob''s Poll' AND Username='jo' AND Display='1' ORDER BY VYNIDFIELD DESC",
               e.Text().CString());
  SearchExpression range;
  range.Equals("Username", "jo").AtMost("Difficulty", "11").AtLeast("Difficulty", "-3");
  EXPECT_STREQ("Username='jo' AND Difficulty<='11' AND Difficulty>='-3'", range.Text().CString());
  SearchExpression console;
  // SpacedEquals puts spaces around '=', and true prefixes NOT, which leaves two spaces after AND.
  console.SpacedEquals("Username", "a'b", false).SpacedEquals("Groups", "x", true);
  EXPECT_STREQ("Username = 'a''b' AND  NOT Groups = 'x'", console.Text().CString());
}

}  // namespace
}  // namespace module
