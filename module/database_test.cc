#include "module/database.h"

#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

const FieldDefinition kFields[] = {
    {"Name", VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 25)},
    {"Display", VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_BOOLEAN, 0)},
};

struct CycleRun {
  VYNCode result;
  std::vector<VYNCode> selectors;
  FakeHost* fake;
};

CycleRun RunCycle(FakeHost& fake, bool work = true) {
  VYNCode result;
  {
    Host host(fake.Context(VYN_VTag));
    DatabaseCycle cycle(host);
    result = cycle.Begin("__VYNDB__GuestbookDB__", kFields, std::size(kFields));
    if (result == VYN_OK && work) cycle.db().RecordCount(cycle.handle());
  }
  return {result, fake.Selectors(), &fake};
}

TEST(DatabaseCycleTest, ExistingDatabaseIsOpenedUsedClosedAndEnded) {
  FakeHost fake;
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
  fake.parameters = {{"odbcDataSource", {"Members"}}, {"odbcUsername", {"web"}}};
  RunCycle(fake);
  EXPECT_TRUE(fake.calls[3].texts.empty());

  FakeHost all;
  all.db_field_count = 2;
  all.parameters = {{"odbcDataSource", {"Members"}}, {"odbcUsername", {"web"}},
                    {"odbcPassword", {"s3cret"}}};
  RunCycle(all);
  ASSERT_EQ(1u, all.calls[3].texts.size());
  EXPECT_EQ("Members,web,s3cret", all.calls[3].texts[0]);
}

TEST(DatabaseCycleTest, NewDatabaseGetsItsSchemaInOrder) {
  FakeHost fake;
  CycleRun run = RunCycle(fake);
  EXPECT_EQ(VYN_OK, run.result);
  EXPECT_EQ((std::vector<VYNCode>{VYN_VTPm, VYN_VTPm, VYN_VTPm, VYN_VIni, VYN_VDOp, VYN_VFCt,
                                  VYN_VDCl, VYN_VDOp, VYN_VFAd, VYN_VFAd, VYN_VDCl, VYN_VDOp,
                                  VYN_VRCt, VYN_VDCl, VYN_VTrm}),
            run.selectors);
  EXPECT_EQ(3u, fake.calls[7].word);  // defining mode
  EXPECT_EQ("Name", fake.calls[8].texts[0]);
  EXPECT_EQ(0x02060019u, fake.calls[8].word);
  EXPECT_EQ(0x02010000u, fake.calls[9].word);
  EXPECT_EQ(2u, fake.calls[11].word);
}

TEST(DatabaseCycleTest, FailuresAreReportedOnceWithTheSharedTexts) {
  static const struct {
    VYNCode failing;
    const char* message;  // "" when nothing is reported
    VYNCode result;
    bool end_called;
  } kCases[] = {
      {VYN_VIni, "The database system could not be initialized.", VYN_VGen, false},
      {VYN_VDOp, "The database could not be opened.", VYN_VGen, true},
      {VYN_VFAd, "The database could not be created.", VYN_VGen, true},
  };
  for (const auto& c : kCases) {
    FakeHost fake;
    fake.db_results[c.failing] = {VYN_VUnk};
    CycleRun run = RunCycle(fake);
    EXPECT_EQ(c.result, run.result) << c.message;
    ASSERT_EQ(1u, fake.errors.size()) << c.message;
    EXPECT_EQ(c.message, fake.errors[0].first);
    EXPECT_EQ("Please contact the webmaster to report this problem.", fake.errors[0].second);
    EXPECT_EQ(c.end_called, fake.CountOf(VYN_VTrm) == 1) << c.message;
    EXPECT_EQ(0u, fake.CountOf(VYN_VRCt)) << "work skipped: " << c.message;
  }
}

TEST(DatabaseCycleTest, SchemaReopenFailureIsTheTagResult) {
  FakeHost fake;
  fake.db_results[VYN_VDOp] = {VYN_OK, VYN_OK, VYN_VNtF};
  CycleRun run = RunCycle(fake);
  EXPECT_EQ(VYN_VNtF, run.result);
  EXPECT_TRUE(fake.errors.empty());
  EXPECT_EQ(VYN_VTrm, run.selectors.back());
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
  e.Equals("PollName", "Bob's Poll").Equals("Username", "jo").FlagEquals("Display", true);
  e.OrderBy("VYNIDFIELD", true);
  EXPECT_STREQ("PollName='Bob''s Poll' AND Username='jo' AND Display='1' ORDER BY VYNIDFIELD DESC",
               e.Text().CString());
  SearchExpression console;
  console.SpacedEquals("Username", "a'b", false).SpacedEquals("Groups", "x", true);
  EXPECT_STREQ("Username = 'a''b' AND  NOT Groups = 'x'", console.Text().CString());
}

}  // namespace
}  // namespace module
