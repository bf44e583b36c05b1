/*
 * Checks the query language end to end: parsing to a canonical form and back, refusal of malformed
 * text, the depth and size bounds, compilation to SQL whose values all travel as typed parameters,
 * and the identity key that closes every ORDER BY. Each table-driven compile test parses first, so
 * it never sees a query the parser refused.
 */
#include "host/store/query.h"

#include <gtest/gtest.h>

#include <string>

#include "host/store/query_sql.h"

namespace host::store {
namespace {

// Each row: the expression and its canonical form ("" when it is every record in insertion
// order), or nullptr when it must be refused.
TEST(QueryTest, ParsesTheLanguage) {
  // want also serves as input: every canonical form is parsed again in the loop below.
  static const struct {
    const char* text;
    const char* want;
  } kCases[] = {
      {"", ""},
      {"   ", ""},
      {"Name='x'", "Name='x'"},
      {"Name = 'x'", "Name='x'"},
      {"PollName='Bob''s Poll' AND Username='jo'", "(PollName='Bob''s Poll' AND Username='jo')"},
      {"Email Address = 'a@b'", "Email Address='a@b'"},
      {"  Last Name  <>'O''Brien'", "Last Name<>'O''Brien'"},
      {"a<'1' OR b<='2' OR c>'3' OR d>='4' OR e!='5'",
       "(a<'1' OR b<='2' OR c>'3' OR d>='4' OR e<>'5')"},
      {"a='1' OR b='2' AND c='3'", "(a='1' OR (b='2' AND c='3'))"},
      {"(a='1' OR b='2') AND c='3'", "((a='1' OR b='2') AND c='3')"},
      {" NOT Username = 'x'", "NOT Username='x'"},
      {"a='1' AND  NOT NOT b='2'", "(a='1' AND NOT NOT b='2')"},
      {"not(a='1')and b='2'", "(NOT a='1' AND b='2')"},
      {"Notes='n'", "Notes='n'"},  // a name that starts with "Not" is a name
      {"a=''", "a=''"},
      {"a=''''", "a=''''"},
      {"Name='x' ORDER BY VYNIDFIELD DESC", "Name='x' ORDER BY VYNIDFIELD DESC"},
      {"Name='x' order by Last Name desc, First Name ASC",
       "Name='x' ORDER BY Last Name DESC, First Name"},
      {"ORDER BY Name", "ORDER BY Name"},
      // A name whose last word is a direction keeps it when the text is read again.
      {"ORDER BY x desc\tAsc, y asc asc, z asc desc", "ORDER BY x desc ASC, y asc ASC, z asc DESC"},
      {"a='AND b=''1'' OR x'", "a='AND b=''1'' OR x'"},
      {"Order='1'", "Order='1'"},  // a field may be called Order
  };
  // FormatQuery must be a fixed point: reparsing the canonical text and formatting it again gives
  // the same text.
  for (const auto& c : kCases) {
    Query q;
    Status s = ParseQuery(c.text, &q);
    ASSERT_TRUE(s.ok()) << "\"" << c.text << "\": " << s.message();
    EXPECT_EQ(c.want, FormatQuery(q)) << "\"" << c.text << "\"";
    Query again;
    ASSERT_TRUE(ParseQuery(c.want, &again).ok()) << c.want;
    EXPECT_EQ(c.want, FormatQuery(again)) << "read again: \"" << c.want << "\"";
  }
}

TEST(QueryTest, RefusesMalformedExpressions) {
  // Every entry must fail as QuerySyntax and leave where null; the injection-shaped entries show
  // that a closing quote ends the value and nothing after it becomes SQL or a condition of its
  // own.
  static const char* const kErrors[] = {
      "Name",
      "Name=",
      "Name='x",             // unterminated quote
      "Name='x''",           // the doubled quote leaves it open
      "Name=x",              // values stand in quotes
      "='x'",                // no field
      "Name='x' Other='y'",  // no connective
      "Name='x' AND",
      "Name='x' OR OR b='1'",
      "(Name='x'",
      "Name='x')",
      "NOT",
      "Name=='x'",
      "'1'='1'",
      "Username='x' OR '1'='1'",  // an unescaped value does not make a condition of its own
      "Name='x' ORDER BY",
      "Name='x' ORDER BY a,",
      "Name='x' ORDER BY a b'",
      "ORDER BY",
      "Name='Bob's book'",
      "a='1';DROP TABLE x",
  };
  for (const char* text : kErrors) {
    Query q;
    Status s = ParseQuery(text, &q);
    EXPECT_EQ(Status::Kind::kQuerySyntax, s.kind()) << "\"" << text << "\"";
    EXPECT_EQ(nullptr, q.where) << text;
  }
}

TEST(QueryTest, BoundsNestingAndSize) {
  // 65 opening parentheses, one past kMaxQueryDepth, around a single comparison.
  std::string deep(kMaxQueryDepth + 1, '(');
  deep += "a='1'" + std::string(kMaxQueryDepth + 1, ')');
  Query q;
  EXPECT_FALSE(ParseQuery(deep, &q).ok());

  std::string nots;
  // Ten thousand NOTs nest far past kMaxQueryDepth, so the depth limit has to count NOTs as well
  // as parentheses.
  for (int i = 0; i < 10000; ++i) nots += "NOT ";
  EXPECT_FALSE(ParseQuery(nots + "a='1'", &q).ok());

  std::string many = "a='1'";
  // One comparison plus kMaxQueryComparisons more gives 257, one past the limit.
  for (int i = 0; i < kMaxQueryComparisons; ++i) many += " AND a='1'";
  EXPECT_FALSE(ParseQuery(many, &q).ok());

  // A long value is fine.
  std::string big = "a='" + std::string(100 * 1024, 'v') + "'";
  ASSERT_TRUE(ParseQuery(big, &q).ok());
  EXPECT_EQ(100u * 1024, q.where->value.size());
}

std::vector<Field> Fields() {
  // Columns c1 to c6 in field order; the descriptor numbers set each field's storage, and the
  // expectations below show how each field compiles.
  return {
      {"Name", 0x02060019, "c1"},  {"Display", 0x02010000, "c2"},       {"Votes", 0x00020000, "c3"},
      {"Price", 0x00050004, "c4"}, {"Email Address", 0x02060082, "c5"}, {"Ratio", 0x00040000, "c6"},
  };
}

// Compiling: the SQL never carries a value, and values are typed by their field.
TEST(QueryTest, CompilesWithBoundTypedValues) {
  static const struct {
    const char* text;
    const char* where;
    const char* params;  // ValueToText of each parameter, "|"-separated
  } kCases[] = {
      {"name='x'' OR ''1''=''1'", "\"c1\" = ?", "x' OR '1'='1"},
      {"DISPLAY='1' AND Votes>='10'", "(\"c2\" = ? AND \"c3\" >= ?)", "1|10"},
      {"Display='true' OR display='0'", "(\"c2\" = ? OR \"c2\" = ?)", "1|0"},
      {"Price<'12.50'", "CAST(\"c4\" AS REAL) < ?", "12.5"},
      {"email address='A@B'", "\"c5\" = ?", "A@B"},
      {"VYNIDFIELD>'3'", "\"id\" > ?", "3"},
      {"Votes='2.5'", "\"c3\" = ?", "2.5"},
      {"Ratio<' 1e3 '", "\"c6\" < ?", "1000"},
      {"NOT Name='a'", "NOT (\"c1\" = ?)", "a"},
  };
  // Each case must compile to exactly the expected condition, with names matched regardless of
  // case (name, DISPLAY, email address); the first case shows undoubled quotes that look like SQL
  // staying inside one text parameter.
  for (const auto& c : kCases) {
    Query q;
    ASSERT_TRUE(ParseQuery(c.text, &q).ok()) << c.text;
    CompiledQuery out;
    Status s = CompileQuery(q, Fields(), &out);
    ASSERT_TRUE(s.ok()) << c.text << ": " << s.message();
    EXPECT_EQ(c.where, out.where) << c.text;
    std::string params;
    // Parameters are joined with "|" through ValueToText, so '12.50' reads back as 12.5 and ' 1e3
    // ' as 1000.
    for (size_t i = 0; i < out.params.size(); ++i) {
      if (i > 0) params += "|";
      params += ValueToText(out.params[i]);
    }
    EXPECT_EQ(c.params, params) << c.text;
  }
}

TEST(QueryTest, CompileRefusesUnknownFieldsAndBadNumbers) {
  static const struct {
    const char* text;
    Status::Kind kind;
  } kCases[] = {
      {"Nme='x'", Status::Kind::kQueryField},
      {"Name='x' ORDER BY Missing", Status::Kind::kQueryField},
      {"EmailAddress='x'", Status::Kind::kQueryField},
      {"Votes='ten'", Status::Kind::kQuerySyntax},
      {"Votes=''", Status::Kind::kQuerySyntax},
      {"Display='maybe'", Status::Kind::kQuerySyntax},
      {"Price='12a'", Status::Kind::kQuerySyntax},
      {"VYNIDFIELD='x'", Status::Kind::kQuerySyntax},
  };
  // All of these parse; the errors come only from compiling. EmailAddress is unknown because names
  // ignore only ASCII case, not blanks, and Votes='' fails because an empty value is no number.
  for (const auto& c : kCases) {
    Query q;
    ASSERT_TRUE(ParseQuery(c.text, &q).ok()) << c.text;
    CompiledQuery out;
    EXPECT_EQ(c.kind, CompileQuery(q, Fields(), &out).kind()) << c.text;
  }
}

TEST(QueryTest, OrderAlwaysEndsWithTheIdentity) {
  static const struct {
    const char* text;
    const char* keys;
  } kCases[] = {
      {"", "\"id\""},
      {"ORDER BY Name DESC", "\"c1\" DESC,\"id\""},
      {"ORDER BY VYNIDFIELD DESC, Name", "\"id\" DESC"},  // keys after the identity never count
      {"ORDER BY Price", "CAST(\"c4\" AS REAL),\"id\""},
  };
  // Without ORDER BY the identity alone sorts; after field keys it is appended ascending, and a
  // leading identity key cuts off every key after it.
  for (const auto& c : kCases) {
    Query q;
    ASSERT_TRUE(ParseQuery(c.text, &q).ok()) << c.text;
    CompiledQuery out;
    ASSERT_TRUE(CompileQuery(q, Fields(), &out).ok()) << c.text;
    std::string keys;
    // Expressions are joined by commas, with " DESC" added to descending keys.
    for (const auto& k : out.order) {
      if (!keys.empty()) keys += ",";
      keys += k.expression + (k.descending ? " DESC" : "");
    }
    EXPECT_EQ(c.keys, keys) << c.text;
  }
}

}  // namespace
}  // namespace host::store
