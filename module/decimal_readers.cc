#include "module/decimal_readers.h"

namespace module {

VYNDecimal DecimalParameter(const Host& host, const VYNIdentifier& name, uint32_t option,
                            const VYNDecimal& default_value) {
  VYNString text;
  if (!host.TagParameter(name, option, &text)) return default_value;
  VYNDecimal value(default_value.Precision(), default_value.Scale());
  value.Parse(text);
  return value;
}

VYNDecimal DecimalField(const DatabaseHost& database, DatabaseHandle* handle,
                        const VYNString& field, int32_t precision, int32_t scale) {
  // A failed read gives the empty text, which reads as no value.
  VYNDecimal value(precision, scale);
  value.Parse(database.GetText(handle, field, kFieldNumberTextOutCapacity));
  return value;
}

}  // namespace module
