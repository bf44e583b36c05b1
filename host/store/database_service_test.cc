#include "host/store/database_service.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/store/store_test_util.h"

namespace host::store {
namespace {

using testing::Client;
using testing::TempFolder;
using Kind = Status::Kind;

constexpr uint32_t kIndexedText25 = 0x02060019;
constexpr uint32_t kUniqueText50 = 0x06060032;
constexpr uint32_t kIndexedBoolean = 0x02010000;
constexpr uint32_t kInteger = 0x00020000;
constexpr uint32_t kUinteger = 0x00030000;
constexpr uint32_t kFloat = 0x00040000;
constexpr uint32_t kDecimal = 0x00050004;
constexpr uint32_t kText = 0x00060000;
constexpr uint32_t kLongText = 0x00070000;

// A failed search's kind as the search table writes it.
std::string KindName(const Status& s) {
  if (s.kind() == Kind::kQuerySyntax) return "syntax";
  if (s.kind() == Kind::kQueryField) return "field";
  return s.ToString();
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    StoreConfig config;
    config.data_folder = folder_.path() / "data";
    config.data_sources = {{"Other", "sqlite", "other.sqlite3"},
                           {"Server", "postgresql", "host=localhost"},
                           {"Broken", "sqlite", "/nonexistent/folder/store.sqlite3"}};
    config.log = [this](const std::string& text) { log_.push_back(text); };
    service_ = DatabaseService::Open(config, &error);
    ASSERT_NE(nullptr, service_) << error;
    Renew();
  }

  // Ends this message's databases (an open session is rolled back) and starts the next message.
  void Renew() {
    databases_.reset();
    databases_ = service_->NewDatabases(SessionKind::kRead);
    db_ = Client(databases_.get());
  }

  // The module's cycle for a new database: open, close, open to define the fields, open again.
  uint32_t OpenDefined(const std::string& name,
                       const std::vector<std::pair<std::string, uint32_t>>& fields) {
    uint32_t h = 0;
    EXPECT_STORE_OK(db_->Open(name, &h));
    if (db_.FieldCount(h) == 0) {
      EXPECT_STORE_OK(db_->Close(h));
      EXPECT_STORE_OK(db_->Open(name, &h));
      for (const auto& [field, descriptor] : fields) {
        EXPECT_STORE_OK(db_->AddField(h, field, descriptor)) << field;
      }
      EXPECT_STORE_OK(db_->Close(h));
      EXPECT_STORE_OK(db_->Open(name, &h));
    }
    return h;
  }

  void AddPerson(uint32_t h, const std::string& name, int32_t votes, const char* display = "1") {
    ASSERT_STORE_OK(db_->NewRecord(h));
    ASSERT_STORE_OK(db_.SetText(h, "Name", name));
    ASSERT_STORE_OK(db_.SetSigned(h, "Votes", votes));
    ASSERT_STORE_OK(db_.SetText(h, "Display", display));
    ASSERT_STORE_OK(db_->AddRecord(h)) << name;
  }

  uint32_t OpenPeople() {
    return OpenDefined("__VYNDB__People__", {{"Name", kIndexedText25},
                                             {"Votes", kInteger},
                                             {"Display", kIndexedBoolean},
                                             {"Price", kDecimal},
                                             {"Email Address", kText}});
  }

  // The names of the records a search finds, in order ("!" + the message when the search fails).
  std::string Found(uint32_t h, const std::string& expression) {
    Status s = db_->Search(h, expression);
    if (!s.ok()) return "!" + KindName(s);
    std::string names;
    for (s = db_.First(h); s.ok(); s = db_.Next(h)) {
      if (!names.empty()) names += ",";
      names += db_.Text(h, "Name");
    }
    return names;
  }

  TempFolder folder_;
  std::unique_ptr<DatabaseService> service_;
  std::unique_ptr<Databases> databases_;
  Client db_{nullptr};
  std::vector<std::string> log_;
};

TEST_F(ServiceTest, DefinesFieldsAndKeepsDescriptorsExactly) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = 0;
  ASSERT_STORE_OK(db_->Open("__VYNDB__Quiz__", &h));
  EXPECT_EQ(0u, db_.FieldCount(h));      // a missing database is made empty
  const std::string long_name(40, 'L');  // longer than the 32-byte first buffer
  const std::vector<std::pair<std::string, uint32_t>> fields = {
      {"Username", kUniqueText50}, {"Email Address", 0x02060082}, {long_name, kDecimal},
      {"Score", 0x02020000},       {"Notes", kLongText},          {"Odd", 0x7F0912AB}};
  for (const auto& [name, descriptor] : fields) ASSERT_STORE_OK(db_->AddField(h, name, descriptor));
  EXPECT_EQ(Kind::kExists, db_->AddField(h, "USERNAME", kText).kind());
  EXPECT_EQ(Kind::kExists, db_->AddField(h, "vynidfield", kText).kind());
  EXPECT_EQ(Kind::kInvalid, db_->AddField(h, "", kText).kind());
  ASSERT_STORE_OK(db_->End());

  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  ASSERT_STORE_OK(db_->Open("__vyndb__quiz__", &h));  // database names ignore ASCII case
  std::string name;
  ASSERT_STORE_OK(db_->DatabaseName(h, &name));
  EXPECT_EQ("__VYNDB__Quiz__", name);
  ASSERT_EQ(fields.size(), db_.FieldCount(h));
  for (uint32_t i = 0; i < fields.size(); ++i) {
    uint32_t descriptor = 0;
    ASSERT_STORE_OK(db_->FieldInfo(h, i, &name, &descriptor)) << i;
    EXPECT_EQ(fields[i].first, name);
    EXPECT_EQ(fields[i].second, descriptor) << fields[i].first;
    uint32_t index = 99;
    ASSERT_STORE_OK(db_->FieldIndex(h, fields[i].first, &index));
    EXPECT_EQ(i, index);
  }
  uint32_t index = 99;
  EXPECT_STORE_OK(db_->FieldIndex(h, "email ADDRESS", &index));
  EXPECT_EQ(1u, index);
  EXPECT_EQ(Kind::kNotFound, db_->FieldIndex(h, "Missing", &index).kind());
  EXPECT_EQ(0u, index);
  uint32_t descriptor = 0;
  EXPECT_EQ(Kind::kNotFound,
            db_->FieldInfo(h, static_cast<uint32_t>(fields.size()), &name, &descriptor).kind());

  // Deleting a field keeps the others and their values.
  ASSERT_STORE_OK(db_->NewRecord(h));
  ASSERT_STORE_OK(db_.SetText(h, "Username", "ann"));
  ASSERT_STORE_OK(db_.SetText(h, "Notes", "kept"));
  ASSERT_STORE_OK(db_->AddRecord(h));
  ASSERT_STORE_OK(db_.First(h));  // current, with nothing read yet
  ASSERT_STORE_OK(db_->DeleteField(h, "email address"));
  EXPECT_EQ("kept", db_.Text(h, "Notes"));  // the current record keeps its values
  EXPECT_EQ(Kind::kNotFound, db_->DeleteField(h, "email address").kind());
  EXPECT_EQ(fields.size() - 1, db_.FieldCount(h));
  ASSERT_STORE_OK(db_->FieldIndex(h, "Notes", &index));
  EXPECT_EQ(3u, index);
  ASSERT_STORE_OK(db_.First(h));
  EXPECT_EQ("kept", db_.Text(h, "Notes"));
  EXPECT_EQ("ann", db_.Text(h, "Username"));
  // A field added to a database with records gives them its empty value.
  ASSERT_STORE_OK(db_->AddField(h, "Later", kInteger));
  ASSERT_STORE_OK(db_.First(h));
  EXPECT_EQ(0, db_.Signed(h, "Later"));
  EXPECT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, RecordsAreAddedUpdatedDeletedAndCounted) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  AddPerson(h, "ann", 1);
  AddPerson(h, "bob", 2);
  AddPerson(h, "cy", 3);
  EXPECT_EQ(3u, db_.RecordCount(h));
  // The record just added is current, with its identity.
  EXPECT_EQ(3, db_.Signed(h, "VYNIDFIELD"));

  ASSERT_STORE_OK(db_->Search(h, "Name='bob'"));
  ASSERT_STORE_OK(db_.First(h));
  ASSERT_STORE_OK(db_.SetSigned(h, "Votes", 20));
  EXPECT_EQ(20, db_.Signed(h, "Votes"));  // read back before it is stored
  ASSERT_STORE_OK(db_->UpdateRecord(h));
  ASSERT_STORE_OK(db_->DeleteRecord(h, 1));
  EXPECT_EQ(Kind::kNotFound, db_->DeleteRecord(h, 1).kind());
  ASSERT_STORE_OK(db_->Close(h));
  ASSERT_STORE_OK(db_->End());

  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  EXPECT_EQ("bob,cy", Found(h, ""));
  ASSERT_STORE_OK(db_->Search(h, "Name='BOB'"));
  ASSERT_STORE_OK(db_.First(h));
  EXPECT_EQ(20, db_.Signed(h, "Votes"));
  ASSERT_STORE_OK(db_->DeleteAll(h));
  EXPECT_EQ(0u, db_.RecordCount(h));
  // Identities only grow: a new record after deleting all gets a new number.
  AddPerson(h, "dee", 4);
  EXPECT_EQ(4, db_.Signed(h, "VYNIDFIELD"));
  // A new record starts from empty values, whatever record was current before.
  ASSERT_STORE_OK(db_->ClearSearch(h));
  ASSERT_STORE_OK(db_.First(h));
  ASSERT_STORE_OK(db_->NewRecord(h));
  EXPECT_EQ("", db_.Text(h, "Name"));
  EXPECT_EQ(0, db_.Signed(h, "Votes"));
  EXPECT_EQ(0, db_.Signed(h, "VYNIDFIELD"));
  EXPECT_STORE_OK(db_->End());
}

// Any value form can be read from any field type.
TEST_F(ServiceTest, ValueFormsConvertBetweenFieldTypes) {
  static const struct {
    uint32_t descriptor;
    ValueForm form;    // the form written
    const char* text;  // written as text, or the number for the other forms
    const char* as_text;
    int32_t as_signed;
    uint32_t as_unsigned;
    double as_float;
  } kCases[] = {
      {kInteger, ValueForm::kSigned, "-42", "-42", -42, 4294967254u, -42},
      {kInteger, ValueForm::kText, " 17 apples", "17", 17, 17, 17},
      {kInteger, ValueForm::kText, "none", "0", 0, 0, 0},
      {kUinteger, ValueForm::kUnsigned, "4000000000", "4000000000", 2147483647, 4000000000u, 4e9},
      {kIndexedBoolean, ValueForm::kSigned, "5", "1", 1, 1, 1},
      {kIndexedBoolean, ValueForm::kText, "true", "1", 1, 1, 1},
      {kIndexedBoolean, ValueForm::kText, "0", "0", 0, 0, 0},
      {kFloat, ValueForm::kFloat, "2.5", "2.5", 2, 2, 2.5},
      {kFloat, ValueForm::kText, "-0.125", "-0.125", 0, 0, -0.125},
      {kFloat, ValueForm::kFloat, "nan", "0", 0, 0, 0},  // no NaN is stored
      {kFloat, ValueForm::kText, "1e-400", "0", 0, 0, 0},
      {kText, ValueForm::kText, "2.5e3 m", "2.5e3 m", 2500, 2500, 2500},
      {kText, ValueForm::kText, "-1e999", "-1e999", -2147483647 - 1, 2147483648u,
       -std::numeric_limits<double>::infinity()},
      {kDecimal, ValueForm::kText, "12.50", "12.50", 12, 12, 12.5},
      {kDecimal, ValueForm::kText, "+007.10x", "007.10", 7, 7, 7.1},
      {kDecimal, ValueForm::kSigned, "-3", "-3", -3, 4294967293u, -3},
      {kText, ValueForm::kText, "  42.9 kg", "  42.9 kg", 42, 42, 42.9},
      {kText, ValueForm::kSigned, "7", "7", 7, 7, 7},
      {kText, ValueForm::kFloat, "0.1", "0.1", 0, 0, 0.1},
      {kLongText, ValueForm::kText, "", "", 0, 0, 0},
  };
  ASSERT_STORE_OK(db_->Start(""));
  int row = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE("row " + std::to_string(row) + " \"" + c.text + "\"");
    uint32_t h = 0;
    std::string name = "__VYNDB__Form" + std::to_string(row++) + "__";
    ASSERT_STORE_OK(db_->Open(name, &h));
    ASSERT_STORE_OK(db_->AddField(h, "F", c.descriptor));
    ASSERT_STORE_OK(db_->NewRecord(h));
    switch (c.form) {
      case ValueForm::kText: ASSERT_STORE_OK(db_.SetText(h, "F", c.text)); break;
      case ValueForm::kSigned:
        ASSERT_STORE_OK(db_.SetSigned(h, "F", static_cast<int32_t>(std::stol(c.text))));
        break;
      case ValueForm::kUnsigned:
        ASSERT_STORE_OK(db_.SetUnsigned(h, "F", static_cast<uint32_t>(std::stoul(c.text))));
        break;
      case ValueForm::kFloat: ASSERT_STORE_OK(db_.SetFloat(h, "F", std::stod(c.text))); break;
    }
    ASSERT_STORE_OK(db_->AddRecord(h));
    ASSERT_STORE_OK(db_.First(h));  // read what was stored, not what was set
    EXPECT_EQ(c.as_text, db_.Text(h, "f"));
    EXPECT_EQ(c.as_signed, db_.Signed(h, "F"));
    EXPECT_EQ(c.as_unsigned, db_.Unsigned(h, "F"));
    EXPECT_DOUBLE_EQ(c.as_float, db_.Float(h, "F"));
    ASSERT_STORE_OK(db_->Close(h));
  }
  EXPECT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, UniqueFieldsRefuseDuplicatesIgnoringCase) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenDefined("__VYNDB__Users__", {{"Username", kUniqueText50}, {"Age", kInteger}});
  ASSERT_STORE_OK(db_->NewRecord(h));
  ASSERT_STORE_OK(db_.SetText(h, "Username", "Jo"));
  ASSERT_STORE_OK(db_->AddRecord(h));
  ASSERT_STORE_OK(db_->NewRecord(h));
  ASSERT_STORE_OK(db_.SetText(h, "Username", "JO"));
  EXPECT_EQ(Kind::kUnique, db_->AddRecord(h).kind());
  ASSERT_STORE_OK(db_.SetText(h, "Username", "Al"));
  ASSERT_STORE_OK(db_->AddRecord(h));  // the refused record can be fixed and stored
  // An update into a clash is refused too.
  ASSERT_STORE_OK(db_.SetText(h, "Username", "jo"));
  EXPECT_EQ(Kind::kUnique, db_->UpdateRecord(h).kind());
  ASSERT_STORE_OK(db_->End());  // the session survives the refusals and commits

  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  ASSERT_STORE_OK(db_->Open("__VYNDB__Users__", &h));
  EXPECT_EQ("Jo,Al", [&] {
    std::string names;
    for (Status c = db_.First(h); c.ok(); c = db_.Next(h)) {
      names += (names.empty() ? "" : ",") + db_.Text(h, "Username");
    }
    return names;
  }());
  EXPECT_STORE_OK(db_->End());
}

// A session whose only inserts were refused added nothing: its count is the one it found, not
// that count plus the whole table again.
TEST_F(ServiceTest, ASessionOfRefusedInsertsCountsWhatIsThere) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenDefined("__VYNDB__Users__", {{"Username", kUniqueText50}, {"Age", kInteger}});
  for (const char* name : {"Jo", "Al"}) {
    ASSERT_STORE_OK(db_->NewRecord(h));
    ASSERT_STORE_OK(db_.SetText(h, "Username", name));
    ASSERT_STORE_OK(db_->AddRecord(h));
  }
  EXPECT_EQ(2u, db_.RecordCount(h));  // cached for the next session
  ASSERT_STORE_OK(db_->End());

  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  ASSERT_STORE_OK(db_->Open("__VYNDB__Users__", &h));
  EXPECT_EQ(2u, db_.RecordCount(h));
  ASSERT_STORE_OK(db_->NewRecord(h));
  ASSERT_STORE_OK(db_.SetText(h, "Username", "jo"));
  EXPECT_EQ(Kind::kUnique, db_->AddRecord(h).kind());
  EXPECT_EQ(2u, db_.RecordCount(h));
  ASSERT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, SearchesCompareByFieldType) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  AddPerson(h, "O'Brien", 10);
  AddPerson(h, "ann", 9, "0");
  AddPerson(h, "Bob", 100);
  AddPerson(h, "bob", 2, "0");
  AddPerson(h, "x' OR '1'='1", 5);
  const std::string big(100 * 1024, 'b');
  AddPerson(h, big, 1);
  const std::string big_name = "<" + std::to_string(big.size()) + ">";
  ASSERT_STORE_OK(db_->Search(h, "Name='ann'"));
  ASSERT_STORE_OK(db_.First(h));
  ASSERT_STORE_OK(db_.SetText(h, "Price", "12.50"));
  ASSERT_STORE_OK(db_.SetText(h, "Email Address", "Ann@Example.org"));
  ASSERT_STORE_OK(db_->UpdateRecord(h));

  static const struct {
    const char* expression;
    const char* want;  // names in order, or "!" + code
  } kCases[] = {
      {"", "O'Brien,ann,Bob,bob,x' OR '1'='1,<big>"},
      {"Name='O''Brien'", "O'Brien"},
      {"Name='x'' OR ''1''=''1'", "x' OR '1'='1"},  // the quoted value is one value
      {"Name='x' OR '1'='1'", "!syntax"},           // unquoted, it is refused, not run
      {"Name='BOB'", "Bob,bob"},
      {"name = 'bob' AND display='1'", "Bob"},
      {"Votes>'9'", "O'Brien,Bob"},  // numerically: "100" > "9"
      {"Votes<='9' AND NOT Name='ann'", "bob,x' OR '1'='1,<big>"},
      // Each comparison at equality, by type: the bound is in for <= and >=, out for < and >.
      {"Votes<='9'", "ann,bob,x' OR '1'='1,<big>"},
      {"Votes<'9'", "bob,x' OR '1'='1,<big>"},
      {"Votes>='9'", "O'Brien,ann,Bob"},
      {"Price<='12.5'", "O'Brien,ann,Bob,bob,x' OR '1'='1,<big>"},
      {"Price<'12.5'", "O'Brien,Bob,bob,x' OR '1'='1,<big>"},
      {"Price>='12.50'", "ann"},
      {"Price>'12.50'", ""},
      {"Name<='bob'", "ann,Bob,bob,<big>"},
      {"Name<'BOB'", "ann,<big>"},
      {"Name>='BOB'", "O'Brien,Bob,bob,x' OR '1'='1"},
      {"Name>'bob'", "O'Brien,x' OR '1'='1"},
      {"VYNIDFIELD<='2'", "O'Brien,ann"},
      {"VYNIDFIELD<'2'", "O'Brien"},
      {"VYNIDFIELD>'5'", "<big>"},
      {" NOT Votes<'10'", "O'Brien,Bob"},
      {"(Name='ann' OR Name='bob') AND Display='0'", "ann,bob"},
      {"Display='0' ORDER BY Votes", "bob,ann"},
      {"Votes>'1' ORDER BY Display DESC, Votes DESC", "Bob,O'Brien,x' OR '1'='1,ann,bob"},
      {"ORDER BY VYNIDFIELD DESC", "<big>,x' OR '1'='1,bob,Bob,ann,O'Brien"},
      {"Name>='b' AND Name<'c' ORDER BY Name DESC", "Bob,bob,<big>"},  // equal: insertion order
      {"Price>'12.4'", "ann"},
      {"Price='12.5'", "ann"},
      {"Email Address='ann@EXAMPLE.org'", "ann"},
      {"EMAIL ADDRESS<>''", "ann"},
      {"VYNIDFIELD>='5'", "x' OR '1'='1,<big>"},
      {"Name=''", ""},
      {"Nme='ann'", "!field"},
      {"Name='ann' ORDER BY Nope", "!field"},
      {"Votes='many'", "!syntax"},
      {"Name='ann", "!syntax"},
      {"Name=ann", "!syntax"},
  };
  for (const auto& c : kCases) {
    std::string want = c.want;
    size_t at = want.find("<big>");
    if (at != std::string::npos) want.replace(at, 5, big_name);
    std::string found = Found(h, c.expression);
    at = found.find(big);
    if (at != std::string::npos) found.replace(at, big.size(), big_name);
    EXPECT_EQ(want, found) << c.expression;
  }
  // A 100 KB value searched for.
  EXPECT_EQ(big_name, [&] {
    std::string f = Found(h, "Name='" + big + "'");
    return f == big ? big_name : f;
  }());
  // After a failed search nothing matches, so a loop that ignores the failure touches nothing.
  EXPECT_EQ(Kind::kQuerySyntax, db_->Search(h, "Name='").kind());
  EXPECT_EQ(Kind::kNotFound, db_.First(h).kind());
  EXPECT_EQ(0u, db_.SearchCount(h));
  EXPECT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, CursorMovesAndReportsTheEnds) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  for (int i = 1; i <= 6; ++i) AddPerson(h, "p" + std::to_string(i), i, i % 2 ? "1" : "0");
  ASSERT_STORE_OK(db_->Search(h, "Display='1' ORDER BY VYNIDFIELD DESC"));  // p5, p3, p1
  EXPECT_EQ(3u, db_.SearchCount(h));
  EXPECT_STORE_OK(db_.Next(h));  // unpositioned: the next is the first
  EXPECT_EQ("p5", db_.Text(h, "Name"));
  EXPECT_EQ(Kind::kNotFound, db_.Previous(h).kind());
  EXPECT_EQ("p5", db_.Text(h, "Name"));  // a failed move stays
  EXPECT_STORE_OK(db_.Next(h));
  EXPECT_STORE_OK(db_.Next(h));
  EXPECT_EQ(Kind::kNotFound, db_.Next(h).kind());
  EXPECT_EQ("p1", db_.Text(h, "Name"));  // read after the search ran out
  EXPECT_EQ(1, db_.Signed(h, "Votes"));
  EXPECT_STORE_OK(db_.Previous(h));
  EXPECT_EQ("p3", db_.Text(h, "Name"));
  EXPECT_STORE_OK(db_.Last(h));
  EXPECT_EQ("p1", db_.Text(h, "Name"));
  EXPECT_STORE_OK(db_.Previous(h));
  EXPECT_EQ("p3", db_.Text(h, "Name"));
  // A value changed through another handle reads as stored now.
  uint32_t other = 0;
  ASSERT_STORE_OK(db_->Open("__VYNDB__People__", &other));
  ASSERT_STORE_OK(db_->MoveTo(other, 3));
  ASSERT_STORE_OK(db_.SetSigned(other, "Votes", 33));
  ASSERT_STORE_OK(db_->UpdateRecord(other));
  EXPECT_EQ(33, db_.Signed(h, "Votes"));
  // Skips count from the current record.
  EXPECT_STORE_OK(db_.First(h));
  EXPECT_STORE_OK(db_->Skip(h, 2));
  EXPECT_EQ("p1", db_.Text(h, "Name"));
  EXPECT_STORE_OK(db_.First(h));
  EXPECT_EQ(Kind::kNotFound, db_->Skip(h, 3).kind());
  EXPECT_EQ("p5", db_.Text(h, "Name"));
  EXPECT_STORE_OK(db_->Skip(h, 0));
  EXPECT_EQ("p5", db_.Text(h, "Name"));
  // Moving to a number stays inside the search.
  EXPECT_STORE_OK(db_->MoveTo(h, 3));
  EXPECT_EQ("p3", db_.Text(h, "Name"));
  EXPECT_STORE_OK(db_.Next(h));
  EXPECT_EQ("p1", db_.Text(h, "Name"));
  EXPECT_EQ(Kind::kNotFound, db_->MoveTo(h, 4).kind());
  EXPECT_EQ(Kind::kNotFound, db_->MoveTo(h, -1).kind());
  // Clearing the search ranges over every record again.
  ASSERT_STORE_OK(db_->ClearSearch(h));
  EXPECT_EQ(6u, db_.SearchCount(h));
  EXPECT_STORE_OK(db_->MoveTo(h, 4));
  EXPECT_EQ("p4", db_.Text(h, "Name"));
  // An empty result has no first and no last record.
  ASSERT_STORE_OK(db_->Search(h, "Name='none'"));
  EXPECT_EQ(Kind::kNotFound, db_.First(h).kind());
  EXPECT_EQ(Kind::kNotFound, db_.Last(h).kind());
  EXPECT_EQ(Kind::kNoRecord, db_.GetText(h, "Name").kind());
  EXPECT_STORE_OK(db_->End());
}

// The poll trims its oldest addresses this way: move, read the number, delete, move on.
TEST_F(ServiceTest, CursorContinuesPastChangesMadeWhileWalking) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  for (int i = 1; i <= 5; ++i) AddPerson(h, "p" + std::to_string(i), i);
  ASSERT_STORE_OK(db_->Search(h, ""));
  ASSERT_STORE_OK(db_.First(h));
  std::string seen;
  while (db_.Next(h).ok()) {
    seen += db_.Text(h, "Name");
    int32_t id = db_.Signed(h, "VYNIDFIELD");
    if (id % 2 == 0) {
      ASSERT_STORE_OK(db_->DeleteRecord(h, id));
      EXPECT_EQ(Kind::kNoRecord, db_.GetText(h, "Name").kind());  // it is gone
    } else {
      ASSERT_STORE_OK(db_.SetSigned(h, "Votes", 100 + id));
      ASSERT_STORE_OK(db_->UpdateRecord(h));
    }
  }
  EXPECT_EQ("p2p3p4p5", seen);
  EXPECT_EQ("p1,p3,p5", Found(h, ""));
  EXPECT_EQ("p3,p5", Found(h, "Votes>'100'"));
  // A second handle on the same database sees the session's changes and keeps its own place.
  uint32_t other = 0;
  ASSERT_STORE_OK(db_->Open("__VYNDB__People__", &other));
  ASSERT_STORE_OK(db_.First(other));
  ASSERT_STORE_OK(db_.First(h));
  AddPerson(h, "p6", 6);
  ASSERT_STORE_OK(db_.Next(other));
  EXPECT_EQ("p3", db_.Text(other, "Name"));
  EXPECT_EQ(4u, db_.SearchCount(other));
  EXPECT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, DeletingADatabaseDropsItsFieldsAndRecords) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  AddPerson(h, "ann", 1);
  uint32_t other = OpenDefined("__VYNDB__Other__", {{"Name", kText}});
  ASSERT_STORE_OK(db_.First(h));  // a running cursor does not block the drop
  ASSERT_STORE_OK(db_->DropDatabase("__VYNDB__people__"));
  EXPECT_EQ(Kind::kBadHandle, db_.First(h).kind());
  EXPECT_STORE_OK(db_->Close(h));
  EXPECT_EQ(Kind::kNotFound, db_->DropDatabase("__VYNDB__People__").kind());
  ASSERT_STORE_OK(db_->Open("__VYNDB__People__", &h));
  EXPECT_EQ(0u, db_.FieldCount(h));
  EXPECT_EQ(0u, db_.RecordCount(h));
  EXPECT_EQ(1u, db_.FieldCount(other));
  EXPECT_STORE_OK(db_->End());
}

TEST_F(ServiceTest, SessionCommitsAtEndAndRollsBackWhenLeftOpen) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  AddPerson(h, "kept", 1);
  ASSERT_STORE_OK(db_->End());
  ASSERT_STORE_OK(db_->Start(""));  // a second session in the same message
  h = OpenPeople();
  AddPerson(h, "lost", 2);
  ASSERT_STORE_OK(db_->Start(""));  // nested start joins the session
  ASSERT_STORE_OK(db_->End());
  ASSERT_STORE_OK(db_->Open("__VYNDB__New__", &h));
  Renew();  // the message ends without VTrm

  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  EXPECT_EQ("kept", Found(h, ""));
  uint32_t count = 0;
  ASSERT_STORE_OK(db_->Open("__VYNDB__New__", &h));  // made again: the first one was rolled back
  EXPECT_STORE_OK(db_->FieldCount(h, &count));
  EXPECT_STORE_OK(db_->End());
}

// The count of a search is cached; any committed or own change makes it count again.
TEST_F(ServiceTest, SearchCountFollowsChanges) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  AddPerson(h, "a", 1);
  ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
  EXPECT_EQ(1u, db_.SearchCount(h));
  AddPerson(h, "b", 2);
  EXPECT_EQ(2u, db_.SearchCount(h));
  ASSERT_STORE_OK(db_->End());
  for (int round = 0; round < 3; ++round) {
    Renew();
    ASSERT_STORE_OK(db_->Start(""));
    h = OpenPeople();
    ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
    EXPECT_EQ(2u + round, db_.SearchCount(h));  // cached from the second round on
    ASSERT_STORE_OK(db_->End());
    Renew();
    ASSERT_STORE_OK(db_->Start(""));
    h = OpenPeople();
    AddPerson(h, "r" + std::to_string(round), round);
    ASSERT_STORE_OK(db_->End());
  }
  // A rolled-back change leaves the committed count.
  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  AddPerson(h, "gone", 9);
  ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
  EXPECT_EQ(6u, db_.SearchCount(h));
  Renew();
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
  EXPECT_EQ(5u, db_.SearchCount(h));
  EXPECT_EQ(5u, db_.RecordCount(h));
  EXPECT_STORE_OK(db_->End());
}

// A session that adds records and counts a search in the same session (a guest book's
// "submitAndDisplay") reuses the count cached before it; whatever happens around it, every count
// stays exact.
TEST_F(ServiceTest, CountsAfterTheSessionsOwnInsertsStayExact) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  for (int i = 0; i < 5; ++i) AddPerson(h, "p" + std::to_string(i), i, i % 2 ? "1" : "0");
  ASSERT_STORE_OK(db_->End());
  uint32_t shown = 2;  // p1, p3

  static const struct {
    const char* step;     // what the session does
    const char* display;  // of the records it adds
  } kSteps[] = {
      {"count", ""},
      {"add-count", "1"},
      {"add-count", "0"},
      {"add-count-add", "1"},  // the count taken between the adds is not the final one
      {"add-add-count", "1"},
      {"count-add", "1"},
      {"count", ""},
      {"add-count-rollback", "1"},
      {"count", ""},
      {"add-update-count", "1"},
      {"add-count", "1"},
      {"count", ""},
  };
  int serial = 0;
  for (const auto& c : kSteps) {
    Renew();
    ASSERT_STORE_OK(db_->Start(""));
    h = OpenPeople();
    std::string step = c.step;
    for (size_t at = 0; at <= step.size();) {
      size_t end = step.find('-', at);
      std::string part = step.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? step.size() + 1 : end + 1;
      if (part == "add") {
        AddPerson(h, "n" + std::to_string(serial++), 0, c.display);
        if (std::string(c.display) == "1" && step.find("rollback") == std::string::npos) ++shown;
      } else if (part == "update") {
        // Hides the first shown record: p1.
        ASSERT_STORE_OK(db_->Search(h, "Name='p1'"));
        ASSERT_STORE_OK(db_.First(h));
        ASSERT_STORE_OK(db_.SetText(h, "Display", "0"));
        ASSERT_STORE_OK(db_->UpdateRecord(h));
        --shown;
      } else if (part == "count") {
        ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
        uint32_t in_session = shown;
        if (step.find("rollback") != std::string::npos) ++in_session;
        EXPECT_EQ(in_session, db_.SearchCount(h)) << c.step;
      }
    }
    if (step.find("rollback") == std::string::npos) {
      ASSERT_STORE_OK(db_->End());
    }
    Renew();  // a session left open is rolled back
    ASSERT_STORE_OK(db_->Start(""));
    h = OpenPeople();
    ASSERT_STORE_OK(db_->Search(h, "Display='1'"));
    EXPECT_EQ(shown, db_.SearchCount(h)) << "after " << c.step;
    ASSERT_STORE_OK(db_->End());
  }
}

TEST_F(ServiceTest, DataSourcesComeFromTheConfiguration) {
  EXPECT_EQ(Kind::kNotFound, db_->Start("Nowhere").kind());
  EXPECT_EQ(Kind::kNoSession, db_->End().kind());
  EXPECT_EQ(Kind::kUnsupported, db_->Start("Server").kind());
  EXPECT_EQ(Kind::kNotFound, db_->Start("other").kind());  // names match exactly
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Kind::kIoError, db_->Start("Broken").kind());
  ASSERT_EQ(1u, log_.size());  // the engine's reason goes to the host's log, not the module
  EXPECT_NE(std::string::npos, log_[0].find("Broken")) << log_[0];
  ASSERT_STORE_OK(db_->Start("Other"));
  uint32_t h = OpenPeople();
  AddPerson(h, "elsewhere", 1);
  ASSERT_STORE_OK(db_->End());
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "data" / "other.sqlite3"));
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  EXPECT_EQ("", Found(h, ""));  // the embedded store is another store
  ASSERT_STORE_OK(db_->End());
}

// A few records by name among many: once the database has grown, the planner must know that
// the name narrows a search more than the indexed boolean does, or page 1 walks every record.
TEST_F(ServiceTest, GathersPlannerStatisticsAsTheDatabaseGrows) {
  ASSERT_STORE_OK(db_->Start(""));
  uint32_t h = OpenPeople();
  for (int i = 0; i < 1500; ++i) AddPerson(h, i % 100 == 0 ? "rare" : "common", i);
  ASSERT_STORE_OK(db_->End());
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  EXPECT_EQ(15u, [&] {
    db_->Search(h, "Name='rare' AND Display='1' ORDER BY VYNIDFIELD DESC");
    return db_.SearchCount(h);
  }());
  ASSERT_STORE_OK(db_->End());

  // The people database is the store's first: table d1, Name in c1, Display in c3.
  sqlite3* raw = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((folder_.path() / "data" / "store.sqlite3").c_str(), &raw));
  sqlite3_stmt* plan = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(raw,
                                          "EXPLAIN QUERY PLAN SELECT \"id\" FROM d1 WHERE "
                                          "c1=? AND c3=? ORDER BY \"id\" DESC",
                                          -1, &plan, nullptr));
  std::string steps;
  while (sqlite3_step(plan) == SQLITE_ROW) {
    steps += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    steps += ";";
  }
  sqlite3_finalize(plan);
  sqlite3_close(raw);
  EXPECT_NE(std::string::npos, steps.find("d1_c1")) << steps;
}

TEST(DatabaseServiceTest, OpenNeedsAUsableDataFolder) {
  std::string error;
  EXPECT_EQ(nullptr, DatabaseService::Open(StoreConfig{}, &error));
  EXPECT_FALSE(error.empty());
  TempFolder folder;
  StoreConfig config;
  config.data_folder = folder.path() / "file";
  { std::ofstream(config.data_folder) << "not a folder"; }
  error.clear();
  EXPECT_EQ(nullptr, DatabaseService::Open(config, &error));
  EXPECT_FALSE(error.empty());
}

// Misuse gets a code, never a crash, and nothing is read or written past the sizes given.
TEST_F(ServiceTest, MisuseIsRefusedByKind) {
  uint32_t h = 1;
  EXPECT_EQ(Kind::kNoSession, db_->Open("__VYNDB__X__", &h).kind());
  EXPECT_EQ(Kind::kNoSession, db_.First(h).kind());
  EXPECT_EQ(Kind::kNoSession, db_->CheckHandle(h).kind());
  EXPECT_EQ(Kind::kNoSession, db_->End().kind());
  ASSERT_STORE_OK(db_->Start(""));
  h = OpenPeople();
  uint32_t bad = h + 100;
  EXPECT_EQ(Kind::kBadHandle, db_.First(bad).kind());
  EXPECT_EQ(Kind::kBadHandle, db_->CheckHandle(0).kind());  // 0 is never a handle
  EXPECT_EQ(Kind::kInvalid, db_->Open("", &bad).kind());
  EXPECT_EQ(Kind::kInvalid, db_->DropDatabase("").kind());
  EXPECT_EQ(Kind::kNoRecord, db_->AddRecord(h).kind());
  EXPECT_EQ(Kind::kNoRecord, db_->UpdateRecord(h).kind());
  EXPECT_EQ(Kind::kNoRecord, db_.SetText(h, "Name", "x").kind());
  EXPECT_EQ(Kind::kNoRecord, db_.GetText(h, "Name").kind());
  ASSERT_STORE_OK(db_->NewRecord(h));
  EXPECT_EQ(Kind::kNotFound, db_.SetText(h, "Nope", "x").kind());
  EXPECT_EQ(Kind::kInvalid, db_.SetText(h, "VYNIDFIELD", "7").kind());
  EXPECT_EQ(Kind::kNoRecord, db_->UpdateRecord(h).kind());  // new, not yet stored
  // A closed handle is gone.
  ASSERT_STORE_OK(db_->Close(h));
  EXPECT_EQ(Kind::kBadHandle, db_->Close(h).kind());
  EXPECT_STORE_OK(db_->End());
  EXPECT_EQ(Kind::kNoSession, db_->End().kind());
}

}  // namespace
}  // namespace host::store
