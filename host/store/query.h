// The host's query language: the search expressions of VSEc, parsed to a tree.
//
//   query      := [expression] [ORDER BY key {, key}]
//   expression := term {OR term}
//   term       := factor {AND factor}
//   factor     := NOT factor | ( expression ) | comparison
//   comparison := field-name operator 'value'
//   operator   := = | <> | != | < | <= | > | >=
//   key        := field-name [ASC | DESC]
//
// Keywords are case-insensitive. A field name is the text before the operator, blanks around it
// dropped, so it may hold blanks ("Email Address"); it may not hold quotes, parentheses, commas or
// operator characters. A leading word "NOT" is the keyword; a name may not start with "AND", "OR"
// or "ORDER BY". A value stands in single quotes, with "''" for a quote inside it. The empty
// expression matches every record; records come in insertion order unless ORDER BY says
// otherwise.
//
// The tree names fields by their text; matching them to a database's fields (ignoring ASCII case)
// and typing the values happens when the query is compiled for a backend (query_sql.h). Parsing is
// bounded: nesting depth and the number of comparisons have limits, so no input can exhaust the
// stack or make an unbounded statement. Pure functions; thread-safe.
#ifndef VYN_HOST_STORE_QUERY_H_
#define VYN_HOST_STORE_QUERY_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"

namespace host::store {

// Limits that keep a parsed query small enough to run (the SQL engine refuses very deep trees).
inline constexpr int kMaxQueryDepth = 64;         // nested parentheses and NOTs
inline constexpr int kMaxQueryComparisons = 256;  // comparisons in one expression
inline constexpr int kMaxOrderKeys = 8;

enum class CompareOp { kEq, kNe, kLt, kLe, kGt, kGe };

struct Expr {
  enum class Kind { kCompare, kAnd, kOr, kNot };
  Kind kind = Kind::kCompare;
  // kCompare:
  std::string field;
  CompareOp op = CompareOp::kEq;
  std::string value;  // quotes undoubled
  // kAnd, kOr (two or more), kNot (one):
  std::vector<std::unique_ptr<Expr>> children;
};

struct OrderKey {
  std::string field;
  bool descending = false;
};

struct Query {
  std::unique_ptr<Expr> where;  // null: every record
  std::vector<OrderKey> order;  // empty: insertion order
};

// Parses text into *query. On failure returns QuerySyntax with the offending position and leaves
// *query empty.
Status ParseQuery(std::string_view text, Query* query);

// The query written back in a canonical form (for tests and logs; values re-quoted).
std::string FormatQuery(const Query& query);

}  // namespace host::store

#endif  // VYN_HOST_STORE_QUERY_H_
