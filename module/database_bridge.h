// The module's side of the database callback: one typed wrapper per database service.
//
// A DatabaseHost wraps the request context of one message. Handles are 32-bit values the host
// hands out at Open and every later call passes their address. Wrappers that return a code pass
// the host's result through unchanged (VNtF, VUnq, VBOF, VEOF, ...); readers return the value or
// the documented default (empty text, 0, false) on failure. Text reads follow the out-text rule:
// initial capacity 64 (32 when the text is converted to a number), one VBtS retry.
//
// Thread safety: no state besides the context pointer.
#ifndef VYN_MODULE_DATABASE_BRIDGE_H_
#define VYN_MODULE_DATABASE_BRIDGE_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "vyn/abi.h"

namespace module {

inline constexpr uint32_t kFieldTextOutCapacity = 64;
inline constexpr uint32_t kFieldNumberTextOutCapacity = 32;

using DatabaseHandle = uint32_t;

class DatabaseHost {
 public:
  explicit DatabaseHost(const VYNRequestContext* context) : context_(context) {}

  // ---- database system
  VYNCode Start(const VYNString& connection) const;  // VIni; an empty text sends no text
  VYNCode End() const;                               // VTrm

  // ---- databases
  VYNCode Open(const VYNString& name, uint32_t mode, DatabaseHandle* handle) const;  // VDOp
  VYNCode Close(DatabaseHandle* handle) const;                                       // VDCl
  VYNString Name(DatabaseHandle* handle) const;  // VDNm; empty on failure
  VYNCode Delete(const VYNString& name) const;   // VDDl

  // ---- fields
  VYNCode AddField(DatabaseHandle* handle, const VYNString& name, uint32_t descriptor) const;
  VYNCode DeleteField(DatabaseHandle* handle, const VYNString& name) const;
  uint32_t FieldCount(DatabaseHandle* handle) const;  // VFCt; 0 on failure
  // VFFI: VNtF when the field does not exist; *index is 0 on failure.
  VYNCode FieldIndex(DatabaseHandle* handle, const VYNString& name, uint32_t* index) const;
  // VFII: name and descriptor of the field at index.
  VYNCode FieldAt(DatabaseHandle* handle, uint32_t index, VYNString* name,
                  uint32_t* descriptor) const;

  // ---- records
  VYNCode CreateRecord(DatabaseHandle* handle) const;  // VRCr
  VYNCode AddRecord(DatabaseHandle* handle) const;     // VRAd; VUnq on a unique clash
  VYNCode UpdateRecord(DatabaseHandle* handle) const;  // VRUp
  VYNCode DeleteRecord(DatabaseHandle* handle, int32_t number) const;  // VRDl
  VYNCode DeleteAllRecords(DatabaseHandle* handle) const;              // VRDA
  uint32_t RecordCount(DatabaseHandle* handle) const;                  // VRCt; 0 on failure

  // ---- field values of the current record (VFSV / VFGV)
  VYNCode SetText(DatabaseHandle* handle, const VYNString& field, const VYNString& value) const;
  VYNCode SetSigned(DatabaseHandle* handle, const VYNString& field, int32_t value) const;
  VYNCode SetUnsigned(DatabaseHandle* handle, const VYNString& field, uint32_t value) const;
  VYNCode SetFlag(DatabaseHandle* handle, const VYNString& field, bool value) const;
  VYNString GetText(DatabaseHandle* handle, const VYNString& field,
                    uint32_t capacity = kFieldTextOutCapacity) const;
  bool GetFlag(DatabaseHandle* handle, const VYNString& field) const;
  int32_t GetSigned(DatabaseHandle* handle, const VYNString& field) const;
  uint32_t GetUnsigned(DatabaseHandle* handle, const VYNString& field) const;
  double GetFloat(DatabaseHandle* handle, const VYNString& field) const;

  // ---- search and cursor
  VYNCode Search(DatabaseHandle* handle, const VYNString& expression) const;  // VSEc
  uint32_t SearchResultCount(DatabaseHandle* handle) const;                   // VSRC; 0 on failure
  VYNCode ClearSearch(DatabaseHandle* handle) const;                          // VSCl
  VYNCode MoveFirst(DatabaseHandle* handle) const;                            // VMFR
  VYNCode MoveLast(DatabaseHandle* handle) const;                             // VMLR
  VYNCode MovePrevious(DatabaseHandle* handle) const;            // VMPR; VBOF before the first
  VYNCode MoveNext(DatabaseHandle* handle) const;                // VMNR; VEOF past the last
  VYNCode MoveTo(DatabaseHandle* handle, int32_t number) const;  // VMTR
  VYNCode Skip(DatabaseHandle* handle, uint32_t count) const;    // VMJp

 private:
  VYNCode Call(VYNCode selector, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
               VYNSlot a5 = 0, VYNSlot a6 = 0) const;
  VYNCode OnHandle(VYNCode selector, DatabaseHandle* handle) const;
  uint32_t CountOf(VYNCode selector, DatabaseHandle* handle) const;
  VYNCode NamedOnHandle(VYNCode selector, DatabaseHandle* handle, const VYNString& name, bool copy,
                        uint32_t* word) const;
  VYNCode RecordNumber(VYNCode selector, DatabaseHandle* handle, int32_t number) const;
  VYNCode SetValue(DatabaseHandle* handle, const VYNString& field, const void* value, uint32_t size,
                   uint32_t type) const;
  bool GetValue(DatabaseHandle* handle, const VYNString& field, void* value, uint32_t size,
                uint32_t type) const;

  const VYNRequestContext* context_;
};

}  // namespace module

#endif  // VYN_MODULE_DATABASE_BRIDGE_H_
