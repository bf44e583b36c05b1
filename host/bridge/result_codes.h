// The host's own result codes of the database services, besides those the module tests by value
// (VNtF, VUnq, VBOF, VEOF, VBtS). Each is a four-character code, non-zero, and names what went
// wrong; the module passes any of them on as a failure. database_calls.cc turns a store Status
// into one of these (or a code the module knows) in one place.
#ifndef VYN_HOST_BRIDGE_RESULT_CODES_H_
#define VYN_HOST_BRIDGE_RESULT_CODES_H_

#include "vyn/abi.h"

namespace host::bridge {

// A database service other than VIni was called with no database session started (VIni), or
// VTrm came without VIni.
inline constexpr VYNCode kCodeNoSession = VYN_CODE('V', 'N', 'S', 's');
// The handle slot is null or holds no handle open in this message.
inline constexpr VYNCode kCodeBadHandle = VYN_CODE('V', 'B', 'H', 'd');
// A slot is unusable: a null pointer where one is needed, an in-text size of 0 or beyond
// kMaxInTextBytes (text_io.h), a value size too small for its type, an unknown value type tag or
// open mode, an empty name, or a write of the record identity.
inline constexpr VYNCode kCodeBadArgument = VYN_CODE('V', 'B', 'A', 'r');
// The search expression does not parse, or a value does not fit its field's type.
inline constexpr VYNCode kCodeQuerySyntax = VYN_CODE('V', 'Q', 'S', 'x');
// The search expression names a field the database does not have.
inline constexpr VYNCode kCodeQueryField = VYN_CODE('V', 'Q', 'F', 'd');
// VFGV, VFSV, VRUp or VRAd without a current (or new) record.
inline constexpr VYNCode kCodeNoRecord = VYN_CODE('V', 'N', 'o', 'R');
// VFAd of a name the database already has (ASCII case ignored), VYNIDFIELD included.
inline constexpr VYNCode kCodeFieldExists = VYN_CODE('V', 'F', 'E', 'x');
// VIni named a data source the configuration does not have.
inline constexpr VYNCode kCodeUnknownDataSource = VYN_CODE('V', 'D', 'S', 'n');
// VIni named a data source of a kind this host cannot open (yet).
inline constexpr VYNCode kCodeUnsupportedSource = VYN_CODE('V', 'D', 'S', 'k');
// The storage engine failed: I/O, a lock not obtained in time, a full disk, a failed commit.
inline constexpr VYNCode kCodeStoreFailure = VYN_CODE('V', 'S', 't', 'F');

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_RESULT_CODES_H_
