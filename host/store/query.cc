/*
 * Parses a small filter language into a Query, a tree of comparisons joined by AND, OR and NOT
 * plus an optional ORDER BY list, and writes a Query back as text. Parser is a recursive-descent
 * reader over one string_view with a single position: ParseExpression handles OR, ParseTerm AND,
 * ParseFactor NOT and parentheses, and ParseComparison a name, operator and quoted value. The
 * first error recorded is kept with its offset, and Fail turns it into a QuerySyntax status.
 * FormatQuery brackets each AND/OR group, doubles quotes inside values and marks ambiguous sort
 * keys.
 */
#include "host/store/query.h"

#include <utility>

#include "host/ascii.h"

namespace host::store {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end a field name.
bool EndsName(char c) {
  // Blanks are not in this set, so a name may hold inner blanks; ParseName trims only its ends.
  return c == '=' || c == '<' || c == '>' || c == '!' || c == '\'' || c == '(' || c == ')' ||
         c == ',';
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The filter part is optional: empty text, or text that starts with ORDER BY, gives a Query with
  // no where.
  Status Parse(Query* query) {
    SkipBlanks();
    if (!AtOrderBy()) {
      if (!AtEnd()) {
        auto where = ParseExpression(0);
        if (!where) return Fail();
        query->where = std::move(where);
      }
    }
    SkipBlanks();
    if (AtOrderBy()) {
      ConsumeOrderBy();
      if (!ParseOrderKeys(&query->order)) return Fail();
    }
    SkipBlanks();
    if (!AtEnd()) {
      // Reached when the expression stopped cleanly but text remains, such as a stray ")".
      if (error_.empty()) error_ = "unexpected text";
      return Fail();
    }
    return Status::Ok();
  }

 private:
  Status Fail() {
    if (error_.empty()) error_ = "malformed expression";
    // The offset is where Error first fired; without such a point it is the current position.
    size_t at = error_at_ ? error_at_ : pos_;
    return Status::QuerySyntax(error_ + " at offset " + std::to_string(at));
  }

  // Only the first message is kept, so the innermost failure is not overwritten as callers unwind
  // and fail too.
  void Error(const char* message) {
    if (error_.empty()) {
      error_ = message;
      error_at_ = pos_;
    }
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }

  // True when the keyword stands at pos (case-insensitive) and is followed by a blank, "(" or
  // the end (or, with quote_ok, a quote: "NOT'x'" is never a keyword, so it is not allowed).
  bool AtKeyword(std::string_view word, size_t at) const {
    if (at + word.size() > text_.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (AsciiLower(text_[at + i]) != AsciiLower(word[i])) return false;
    }
    size_t after = at + word.size();
    // The next character must be a blank, "(" or the end, so "ORDERS" or "ANDY" are not keywords
    // but "NOT(a='1')" is.
    return after == text_.size() || IsBlank(text_[after]) || text_[after] == '(';
  }

  bool AtOrderBy() const {
    if (!AtKeyword("ORDER", pos_)) return false;
    size_t at = pos_ + 5;
    if (at >= text_.size() || !IsBlank(text_[at])) return false;
    while (at < text_.size() && IsBlank(text_[at])) ++at;
    // BY must also be followed by a blank, so "ORDER BY" at the very end of the text is not taken
    // as the clause.
    return AtKeyword("BY", at) && at + 2 < text_.size() && IsBlank(text_[at + 2]);
  }

  void ConsumeOrderBy() {
    // Only valid right after AtOrderBy, which checked the two words and the blanks between them.
    pos_ += 5;
    SkipBlanks();
    pos_ += 2;
  }

  std::unique_ptr<Expr> ParseExpression(int depth) {
    auto first = ParseTerm(depth);
    if (!first) return nullptr;
    std::unique_ptr<Expr> any;
    while (true) {
      SkipBlanks();
      if (!AtKeyword("OR", pos_)) break;
      pos_ += 2;
      auto next = ParseTerm(depth);
      if (!next) return nullptr;
      // One term comes back unwrapped; the OR node is made only at the second term, so "a='1' OR
      // b='2' OR c='3'" gives one node with three children rather than a nested chain.
      if (!any) {
        any = std::make_unique<Expr>();
        any->kind = Expr::Kind::kOr;
        any->children.push_back(std::move(first));
      }
      any->children.push_back(std::move(next));
    }
    return any ? std::move(any) : std::move(first);
  }

  std::unique_ptr<Expr> ParseTerm(int depth) {
    auto first = ParseFactor(depth);
    if (!first) return nullptr;
    std::unique_ptr<Expr> all;
    while (true) {
      SkipBlanks();
      if (!AtKeyword("AND", pos_)) break;
      pos_ += 3;
      auto next = ParseFactor(depth);
      if (!next) return nullptr;
      if (!all) {
        all = std::make_unique<Expr>();
        all->kind = Expr::Kind::kAnd;
        all->children.push_back(std::move(first));
      }
      all->children.push_back(std::move(next));
    }
    return all ? std::move(all) : std::move(first);
  }

  std::unique_ptr<Expr> ParseFactor(int depth) {
    // Checked here because both NOT and "(" recurse through this function, each adding one level.
    if (depth >= kMaxQueryDepth) {
      Error("expression nested too deeply");
      return nullptr;
    }
    SkipBlanks();
    if (AtEnd()) {
      Error("expression ends early");
      return nullptr;
    }
    if (AtKeyword("NOT", pos_)) {
      pos_ += 3;
      auto inner = ParseFactor(depth + 1);
      if (!inner) return nullptr;
      auto node = std::make_unique<Expr>();
      node->kind = Expr::Kind::kNot;
      node->children.push_back(std::move(inner));
      return node;
    }
    if (text_[pos_] == '(') {
      ++pos_;
      auto inner = ParseExpression(depth + 1);
      if (!inner) return nullptr;
      SkipBlanks();
      if (AtEnd() || text_[pos_] != ')') {
        Error("missing )");
        return nullptr;
      }
      ++pos_;
      return inner;
    }
    // Comparisons are not nested, so they need no depth; they are counted instead.
    return ParseComparison();
  }

  // The field name at pos: everything up to a character that ends a name, blanks trimmed.
  bool ParseName(std::string* name) {
    SkipBlanks();
    size_t start = pos_;
    // A connective where a name should start is a misplaced keyword, not a field "OR x".
    if (AtKeyword("AND", pos_) || AtKeyword("OR", pos_) || AtOrderBy()) {
      Error("misplaced keyword");
      return false;
    }
    while (pos_ < text_.size() && !EndsName(text_[pos_])) ++pos_;
    size_t end = pos_;
    while (end > start && IsBlank(text_[end - 1])) --end;
    if (end == start) {
      Error("missing field name");
      return false;
    }
    name->assign(text_.substr(start, end - start));
    return true;
  }

  std::unique_ptr<Expr> ParseComparison() {
    // The count covers the whole text, so the limit bounds the size of the tree however the
    // comparisons are grouped.
    if (++comparisons_ > kMaxQueryComparisons) {
      Error("too many comparisons");
      return nullptr;
    }
    auto node = std::make_unique<Expr>();
    if (!ParseName(&node->field)) return nullptr;
    if (!ParseOperator(&node->op)) return nullptr;
    SkipBlanks();
    if (!ParseValue(&node->value)) return nullptr;
    return node;
  }

  bool ParseOperator(CompareOp* op) {
    auto next = [&](size_t i) { return pos_ + i < text_.size() ? text_[pos_ + i] : '\0'; };
    char c = next(0);
    char d = next(1);
    // Two-character operators are tried before a bare "<" or ">", so "<=" is not read as "<"
    // followed by "=". next returns '\0' past the end, so d can be read safely.
    if (c == '=') {
      *op = CompareOp::kEq;
      pos_ += 1;
    } else if (c == '<' && d == '>') {
      *op = CompareOp::kNe;
      pos_ += 2;
    } else if (c == '!' && d == '=') {
      *op = CompareOp::kNe;
      pos_ += 2;
    } else if (c == '<' && d == '=') {
      *op = CompareOp::kLe;
      pos_ += 2;
    } else if (c == '>' && d == '=') {
      *op = CompareOp::kGe;
      pos_ += 2;
    } else if (c == '<') {
      *op = CompareOp::kLt;
      pos_ += 1;
    } else if (c == '>') {
      *op = CompareOp::kGt;
      pos_ += 1;
    } else {
      Error("missing comparison operator");
      return false;
    }
    return true;
  }

  bool ParseValue(std::string* value) {
    if (AtEnd() || text_[pos_] != '\'') {
      Error("value must stand in single quotes");
      return false;
    }
    size_t start = pos_;
    ++pos_;
    while (true) {
      if (AtEnd()) {
        // The position goes back to the opening quote, so the reported offset points at it rather
        // than at the end.
        pos_ = start;
        Error("unterminated quote");
        return false;
      }
      char c = text_[pos_++];
      if (c != '\'') {
        value->push_back(c);
        continue;
      }
      // A doubled quote stands for one quote in the value: 'it''s' reads as it's.
      if (pos_ < text_.size() && text_[pos_] == '\'') {
        value->push_back('\'');
        ++pos_;
        continue;
      }
      return true;
    }
  }

  bool ParseOrderKeys(std::vector<OrderKey>* keys) {
    while (true) {
      if (static_cast<int>(keys->size()) >= kMaxOrderKeys) {
        Error("too many ORDER BY keys");
        return false;
      }
      OrderKey key;
      if (!ParseName(&key.field)) return false;
      // A trailing DESC or ASC word is the direction, not part of the name.
      auto strip = [&](std::string_view word) {
        const std::string& f = key.field;
        // The name must be longer than the word plus a blank: "date desc" (9 characters, word at
        // 5, blank at 4) becomes "date", while a key named just "desc" keeps its name.
        if (f.size() <= word.size() + 1) return false;
        size_t at = f.size() - word.size();
        if (!IsBlank(f[at - 1])) return false;
        for (size_t i = 0; i < word.size(); ++i) {
          if (AsciiLower(f[at + i]) != AsciiLower(word[i])) return false;
        }
        size_t end = at;
        while (end > 0 && IsBlank(f[end - 1])) --end;
        key.field.resize(end);
        return true;
      };
      if (strip("DESC")) {
        key.descending = true;
      } else {
        // Only one word is stripped: "x ASC DESC" becomes field "x ASC", descending.
        strip("ASC");
      }
      keys->push_back(std::move(key));
      // ParseName stops at the end or at a character that ends a name; anything but a comma there,
      // such as ")", is an error.
      if (AtEnd()) return true;
      if (text_[pos_] != ',') {
        Error("unexpected character in ORDER BY");
        return false;
      }
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int comparisons_ = 0;
  std::string error_;
  size_t error_at_ = 0;
};

const char* OpText(CompareOp op) {
  switch (op) {
    case CompareOp::kEq: return "=";
    case CompareOp::kNe: return "<>";
    case CompareOp::kLt: return "<";
    case CompareOp::kLe: return "<=";
    case CompareOp::kGt: return ">";
    case CompareOp::kGe: return ">=";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

void FormatExpr(const Expr& e, std::string* out) {
  switch (e.kind) {
    case Expr::Kind::kCompare:
      // No blanks are written around the operator; quotes in the value are doubled as ParseValue
      // expects.
      out->append(e.field).append(OpText(e.op)).push_back('\'');
      for (char c : e.value) {
        if (c == '\'') out->push_back('\'');
        out->push_back(c);
      }
      out->push_back('\'');
      return;
    case Expr::Kind::kNot:
      out->append("NOT ");
      FormatExpr(*e.children[0], out);
      return;
    case Expr::Kind::kAnd:
    case Expr::Kind::kOr:
      // Each AND/OR group is bracketed, so grouping survives even where the tree did not come from
      // parsing.
      out->push_back('(');
      for (size_t i = 0; i < e.children.size(); ++i) {
        if (i > 0) out->append(e.kind == Expr::Kind::kAnd ? " AND " : " OR ");
        FormatExpr(*e.children[i], out);
      }
      out->push_back(')');
      return;
  }
}

}  // namespace

Status ParseQuery(std::string_view text, Query* query) {
  Query parsed;
  // The parse fills a local Query, so *query ends as either the full result or an empty Query,
  // never half-filled.
  Status s = Parser(text).Parse(&parsed);
  if (s.ok())
    *query = std::move(parsed);
  else
    *query = Query();
  return s;
}

namespace {

// True when name ends in a blank and word (ignoring case): read back, that word would be taken
// for the key's direction.
bool EndsInDirectionWord(const std::string& name, std::string_view word) {
  if (name.size() <= word.size()) return false;
  const size_t at = name.size() - word.size();
  if (!IsBlank(name[at - 1])) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(name[at + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

}  // namespace

std::string FormatQuery(const Query& query) {
  std::string out;
  if (query.where) FormatExpr(*query.where, &out);
  if (!query.order.empty()) {
    if (!out.empty()) out.push_back(' ');
    out.append("ORDER BY ");
    for (size_t i = 0; i < query.order.size(); ++i) {
      if (i > 0) out.append(", ");
      // For example, ascending "x DESC" is written "x DESC ASC"; reading it back strips only the
      // last ASC and keeps the field "x DESC".
      const std::string& field = query.order[i].field;
      out.append(field);
      if (query.order[i].descending) {
        out.append(" DESC");
      } else if (EndsInDirectionWord(field, "ASC") || EndsInDirectionWord(field, "DESC")) {
        // Said explicitly, so that the name keeps its last word when the text is read again.
        out.append(" ASC");
      }
    }
  }
  return out;
}

}  // namespace host::store
