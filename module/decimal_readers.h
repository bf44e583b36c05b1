// Readers of host values as exact decimals: a tag parameter (VTPm) and a field of the current
// database record (VFGV in the text form). Both parse the host's text as VYNDecimal::Parse does,
// so bad text becomes no value or zero as described there; neither reports an error.
//
// Thread safety: like Host and DatabaseHost, no state besides the context they wrap.
#ifndef VYN_MODULE_DECIMAL_READERS_H_
#define VYN_MODULE_DECIMAL_READERS_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/decimal.h"
#include "foundation/values.h"
#include "module/database_bridge.h"
#include "module/host_bridge.h"

namespace module {

// The parameter's text read under default_value's precision and scale; default_value itself
// when the host reports the parameter absent. option is the occurrence of a repeated parameter.
VYNDecimal DecimalParameter(const Host& host, const VYNIdentifier& name, uint32_t option,
                            const VYNDecimal& default_value);

// The field's text (first buffer 32 bytes, one retry at the size the host asks for) read under
// the given precision and scale; no value when the read fails.
VYNDecimal DecimalField(const DatabaseHost& database, DatabaseHandle* handle,
                        const VYNString& field, int32_t precision = VYNDecimal::kDefaultPrecision,
                        int32_t scale = VYNDecimal::kDefaultScale);

}  // namespace module

#endif  // VYN_MODULE_DECIMAL_READERS_H_
