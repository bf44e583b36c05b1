/*
 * Turns a parsed query tree into an SQL condition, its bound parameters and its ORDER BY keys for
 * one field list. CompileQuery drives a Compiler over the expression, which resolves each
 * comparison's field with FindField and types its value by the field's storage, then resolves the
 * order keys the same way and ends with a cache key. Only text from SqlOperator, the connectives
 * and column expressions reaches the SQL; every value goes into params, in the order of its "?".
 */
#include "host/store/query_sql.h"

#include <cstdio>

namespace host::store {
namespace {

// Each operator text carries its own placeholder, so CompileComparison appends exactly one "?" for
// each parameter it pushes.
const char* SqlOperator(CompareOp op) {
  switch (op) {
    case CompareOp::kEq: return " = ?";
    case CompareOp::kNe: return " <> ?";
    case CompareOp::kLt: return " < ?";
    case CompareOp::kLe: return " <= ?";
    case CompareOp::kGt: return " > ?";
    case CompareOp::kGe: return " >= ?";
  }
  // Reached only for a value outside the enumeration.
  return " = ?";
}

// -2: unknown; -1: the record identity; otherwise the field's index.
int FindField(const std::vector<Field>& fields, const std::string& name) {
  // The identity name is checked first, ignoring ASCII case; after it, the first field whose name
  // matches wins.
  if (EqualsIgnoreCase(name, kIdFieldName)) return -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (EqualsIgnoreCase(fields[i].name, name)) return static_cast<int>(i);
  }
  return -2;
}

class Compiler {
 public:
  explicit Compiler(const std::vector<Field>& fields) : fields_(fields) {}

  // Appends to out->where depth first; a failed child stops the walk, and CompileQuery then drops
  // the partial output.
  Status Compile(const Expr& e, CompiledQuery* out) {
    switch (e.kind) {
      case Expr::Kind::kCompare: return CompileComparison(e, out);
      case Expr::Kind::kNot: {
        out->where.append("NOT (");
        Status s = Compile(*e.children[0], out);
        out->where.push_back(')');
        return s;
      }
      case Expr::Kind::kAnd:
      case Expr::Kind::kOr:
        out->where.push_back('(');
        for (size_t i = 0; i < e.children.size(); ++i) {
          if (i > 0) out->where.append(e.kind == Expr::Kind::kAnd ? " AND " : " OR ");
          Status s = Compile(*e.children[i], out);
          if (!s.ok()) return s;
        }
        out->where.push_back(')');
        return Status::Ok();
    }
    return Status::QuerySyntax("bad expression node");
  }

 private:
  Status CompileComparison(const Expr& e, CompiledQuery* out) {
    int index = FindField(fields_, e.field);
    if (index == -2) return Status::QueryField("unknown field \"" + e.field + "\"");
    // The record identity keeps these defaults: an integer, never a boolean, so comparing it with
    // 'x' is refused as no number.
    Storage storage = Storage::kInteger;
    std::string column;
    bool boolean = false;
    if (index == -1) {
      column = std::string("\"") + kIdColumn + "\"";
    } else {
      const Field& f = fields_[index];
      storage = StorageOf(f.descriptor);
      boolean = VYN_FIELD_TYPE(f.descriptor) == VYN_FIELD_BOOLEAN;
      column = ColumnExpression(f);
    }
    Value param;
    switch (storage) {
      case Storage::kInteger: {
        int64_t n;
        double d;
        if (boolean) {
          // Any whole integer counts as a boolean: '5' binds 1 and '0' binds 0.
          if (ParseWholeInteger(e.value, &n)) {
            param = int64_t{n != 0};
          } else if (EqualsIgnoreCase(e.value, "true")) {
            param = int64_t{1};
          } else if (EqualsIgnoreCase(e.value, "false")) {
            param = int64_t{0};
          } else {
            return Status::QuerySyntax("\"" + e.field + "\" compares with 1 or 0");
          }
        } else if (ParseWholeInteger(e.value, &n)) {
          param = n;
        } else if (ParseWholeFloat(e.value, &d)) {
          param = d;
        } else {
          return Status::QuerySyntax("\"" + e.field + "\" compares with a number");
        }
        break;
      }
      case Storage::kFloat:
      case Storage::kDecimal: {
        double d;
        if (!ParseWholeFloat(e.value, &d)) {
          return Status::QuerySyntax("\"" + e.field + "\" compares with a number");
        }
        param = d;
        break;
      }
      // Text binds as written; matching it case-insensitively is left to the column's collation.
      case Storage::kText: param = e.value; break;
    }
    out->where.append(column).append(SqlOperator(e.op));
    out->params.push_back(std::move(param));
    return Status::Ok();
  }

  const std::vector<Field>& fields_;
};

void AppendCacheParam(const Value& v, std::string* key) {
  // Length-prefixed, so that no value can imitate a boundary.
  std::string text = ValueToText(v);
  // 32 bytes hold the pipe, up to 20 digits of a 64-bit size, two colons and the tag. For example,
  // the text "ab" appends |2:t:ab.
  char head[32];
  std::snprintf(head, sizeof head, "|%zu:%c:", text.size(),
                v.index() == 0 ? 'i' : (v.index() == 1 ? 'f' : 't'));
  key->append(head).append(text);
}

}  // namespace

// Decimal columns hold text, so the CAST makes comparison and sorting numeric; AddFieldSteps
// builds indexes on this same expression, so searches can use them.
std::string ColumnExpression(const Field& field) {
  std::string quoted = "\"" + field.column + "\"";
  if (StorageOf(field.descriptor) == Storage::kDecimal) return "CAST(" + quoted + " AS REAL)";
  return quoted;
}

Status CompileQuery(const Query& query, const std::vector<Field>& fields, CompiledQuery* out) {
  // Built locally so that *out stays untouched on any failure.
  CompiledQuery compiled;
  if (query.where) {
    Compiler compiler(fields);
    Status s = compiler.Compile(*query.where, &compiled);
    if (!s.ok()) return s;
  }
  bool has_id = false;
  for (const OrderKey& key : query.order) {
    int index = FindField(fields, key.field);
    if (index == -2) return Status::QueryField("unknown field \"" + key.field + "\"");
    CompiledOrderKey k;
    k.descending = key.descending;
    k.field = index;
    k.expression =
        index == -1 ? std::string("\"") + kIdColumn + "\"" : ColumnExpression(fields[index]);
    compiled.order.push_back(std::move(k));
    // The identity is unique: keys after it never decide anything.
    if (index == -1) {
      has_id = true;
      break;
    }
  }
  if (!has_id) {
    // Records that sort equal keep their insertion order.
    CompiledOrderKey k;
    k.expression = std::string("\"") + kIdColumn + "\"";
    compiled.order.push_back(std::move(k));
  }
  // The key is the condition's SQL followed by each typed, length-prefixed parameter, so equal
  // keys mean the same condition with the same bindings.
  compiled.cache_key = compiled.where;
  for (const Value& v : compiled.params) AppendCacheParam(v, &compiled.cache_key);
  *out = std::move(compiled);
  return Status::Ok();
}

}  // namespace host::store
