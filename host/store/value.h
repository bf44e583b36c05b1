// Fields and values of a module database, and the conversions between the value forms.
//
// A module database is a list of fields, each a name, the descriptor exactly as the module gave it
// (flags << 24 | type << 16 | length) and the internal column that holds it. Stored values have one
// of three shapes: integers (boolean, integer, uinteger, the record identity), floats, and text
// (text, long text, and decimal numbers kept as their exact decimal text). The module may write or
// read any field in any value form; the conversions here say what it gets, as a person would
// expect: an integer read as text is its decimal text, a text read as a number is the number it
// starts with (0 when it starts with none), a decimal read as a signed number drops its fraction.
//
// Everything here is a pure function; thread-safe.
#ifndef VYN_HOST_STORE_VALUE_H_
#define VYN_HOST_STORE_VALUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "host/ascii.h"
#include "vyn/abi.h"

namespace host::store {

// The record identity every record carries; usable in searches and as a record number.
inline constexpr std::string_view kIdFieldName = "VYNIDFIELD";

struct Field {
  std::string name;     // as the module wrote it at VFAd
  uint32_t descriptor;  // kept exactly
  std::string column;   // internal column name ("c1", "c2", ...): never derived from name
};

// How a field's values are stored and compared.
enum class Storage { kInteger, kFloat, kDecimal, kText };
Storage StorageOf(uint32_t descriptor);

// A stored value.
using Value = std::variant<int64_t, double, std::string>;

// The value a new record holds in a field it was not given: 0, 0.0, "0" or "".
Value DefaultValue(uint32_t descriptor);

// Converts any value to what a field of the given descriptor stores.
Value ToStorage(const Value& value, uint32_t descriptor);

// Conversions used for reading values in the module's forms.
std::string ValueToText(const Value& value);
int64_t ValueToInteger(const Value& value);  // truncates toward zero; text: leading number
double ValueToFloat(const Value& value);

// The number a text starts with, after blanks: optional sign, digits, optional fraction.
// Returns false when the text has no digits there (*out is then 0).
bool ParseLeadingInteger(std::string_view text, int64_t* out);
bool ParseLeadingFloat(std::string_view text, double* out);
// The whole text (blanks around allowed) is exactly one number; used for search values.
bool ParseWholeInteger(std::string_view text, int64_t* out);
bool ParseWholeFloat(std::string_view text, double* out);
// The decimal text a text starts with, normalised ("+1.50" -> "1.50", "abc" -> "0").
std::string LeadingDecimalText(std::string_view text);

// Field names compare ignoring ASCII case, and so do text values.
using host::EqualsIgnoreCase;

}  // namespace host::store

#endif  // VYN_HOST_STORE_VALUE_H_
