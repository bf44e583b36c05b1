// Compiling a parsed query for one database: fields resolved, values typed, SQL with parameters.
//
// The output is an SQL condition and ORDER BY keys over the internal column names, with every
// value of the expression a bound parameter: no byte of the expression ever becomes SQL text
// except through the fixed operator and keyword table below. Values compare by the field's type:
// integers, uintegers and floats numerically, decimal numbers numerically through their stored
// text, booleans as 1/0 (so '1', '0', 'true', 'false'), text ignoring ASCII case (the text
// columns carry that collation, see sqlite_store.cc). A value that is no number for a numeric
// field, or a field the database lacks, is an error.
//
// The generated SQL is plain SQL-92 apart from the "?" placeholders. Pure functions; thread-safe.
#ifndef VYN_HOST_STORE_QUERY_SQL_H_
#define VYN_HOST_STORE_QUERY_SQL_H_

#include <string>
#include <vector>

#include "host/status.h"
#include "host/store/query.h"
#include "host/store/value.h"

namespace host::store {

// The internal name of the record identity column; must match the table layout of the backend.
inline constexpr char kIdColumn[] = "id";

struct CompiledOrderKey {
  std::string expression;  // SQL of the sort value, e.g. "c3" or CAST("c4" AS REAL)
  bool descending = false;
  int field = -1;  // index into the field list; -1 is the record identity
};

struct CompiledQuery {
  std::string where;                    // "" when every record matches; else SQL with "?"
  std::vector<Value> params;            // one per "?", in order
  std::vector<CompiledOrderKey> order;  // never empty: always ends with (or is cut at) the id
  std::string cache_key;                // where, order and parameters in one text
};

// The SQL sort/compare expression of a field (its quoted column, or CAST for decimals).
std::string ColumnExpression(const Field& field);

// Compiles query against fields. On failure returns QueryField (unknown field) or QuerySyntax
// (a value that does not fit its field's type).
Status CompileQuery(const Query& query, const std::vector<Field>& fields, CompiledQuery* out);

}  // namespace host::store

#endif  // VYN_HOST_STORE_QUERY_SQL_H_
