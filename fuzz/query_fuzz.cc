// The query language on arbitrary bytes: parsing never crashes, a parsed query prints back to a
// text that parses to the same query, and its compiled SQL always prepares and runs against a
// table of the layout the SQLite store uses, with every value bound.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/store/query.h"
#include "host/store/query_sql.h"

namespace {

using host::store::CompiledQuery;
using host::store::Field;
using host::store::Query;
using host::store::Value;

// The field table handed to CompileQuery; the third member of each entry names the column of d1
// that Database creates, c1 through c7.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"Name", 0x02060019, "c1"},  {"Display", 0x02010000, "c2"},       {"Votes", 0x00020000, "c3"},
      {"Price", 0x00050004, "c4"}, {"Email Address", 0x02060082, "c5"}, {"Ratio", 0x00040000, "c6"},
      {"a", 0x00060000, "c7"},
  };
  return fields;
}

sqlite3* Database() {
  // Opened once and kept for the whole process. The table has the store's layout, with NOCASE text
  // columns, and two rows are inserted, one of them holding a quote, so queries run against real
  // data.
  static sqlite3* db = [] {
    sqlite3* opened = nullptr;
    sqlite3_open(":memory:", &opened);
    sqlite3_exec(opened,
                 "CREATE TABLE d1(\"id\" INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " c1 TEXT NOT NULL DEFAULT '' COLLATE NOCASE, c2 INTEGER NOT NULL DEFAULT 0,"
                 " c3 INTEGER NOT NULL DEFAULT 0, c4 TEXT NOT NULL DEFAULT '0',"
                 " c5 TEXT NOT NULL DEFAULT '' COLLATE NOCASE, c6 REAL NOT NULL DEFAULT 0,"
                 " c7 TEXT NOT NULL DEFAULT '' COLLATE NOCASE);"
                 "INSERT INTO d1(c1, c3) VALUES('x', 1), ('O''Brien', 2);",
                 nullptr, nullptr, nullptr);
    return opened;
  }();
  return db;
}

void RunCompiled(const CompiledQuery& compiled) {
  // count(*) yields exactly one row whatever the WHERE clause selects, so the step below must
  // return SQLITE_ROW.
  std::string sql = "SELECT count(*) FROM d1";
  if (!compiled.where.empty()) sql += " WHERE " + compiled.where;
  // ORDER BY is always appended, so CompileQuery's output must carry at least one order term; an
  // empty list leaves a bare ORDER BY that fails to prepare and aborts.
  sql += " ORDER BY ";
  for (size_t i = 0; i < compiled.order.size(); ++i) {
    if (i > 0) sql += ",";
    sql += compiled.order[i].expression + (compiled.order[i].descending ? " DESC" : "");
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Database(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::abort();  // generated SQL must always be valid
  }
  // Every placeholder in the compiled SQL must have exactly one param, and no param may be left
  // over.
  if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(compiled.params.size())) std::abort();
  for (size_t i = 0; i < compiled.params.size(); ++i) {
    const Value& v = compiled.params[i];
    // SQLite parameter indexes are 1-based, so params[0] binds to ?1.
    int index = static_cast<int>(i + 1);
    if (const auto* n = std::get_if<int64_t>(&v)) {
      sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
      sqlite3_bind_double(stmt, index, *d);
    } else {
      const std::string& s = std::get<std::string>(v);
      // SQLITE_STATIC is enough because s lives in compiled.params until after the statement is
      // stepped and finalized.
      sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  if (sqlite3_step(stmt) != SQLITE_ROW) std::abort();
  sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Query query;
  // Inputs that do not parse are skipped; only parsed queries are checked.
  if (!host::store::ParseQuery(text, &query).ok()) return 0;
  std::string printed = host::store::FormatQuery(query);
  Query again;
  // The printed text must parse again and print to exactly the same text, so FormatQuery reaches a
  // fixed point after one pass.
  if (!host::store::ParseQuery(printed, &again).ok()) std::abort();
  if (host::store::FormatQuery(again) != printed) std::abort();
  CompiledQuery compiled;
  // Compilation may still refuse a parsed query; only compiled queries are run.
  if (host::store::CompileQuery(query, Fields(), &compiled).ok()) RunCompiled(compiled);
  return 0;
}
