/*
 * Turns each typed database request into one call of the host's database callback. Each call
 * passes the callback's user data, a selector and six pointer-sized slots that carry the handle's
 * address, texts and size or type words. Texts go in through InText and come back through OutText.
 * When a reader's first call answers VBtS, it grows the buffer to the size the host wrote and
 * repeats the call once. Codes pass through unchanged, while the count and value readers turn a
 * failure into zero or empty text.
 */
#include "module/database_bridge.h"

#include "module/bridge_buffers.h"

namespace module {

using detail::InText;
using detail::OutText;

namespace {

inline VYNSlot Slot(const void* pointer) { return reinterpret_cast<VYNSlot>(pointer); }

}  // namespace

VYNCode DatabaseHost::Call(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                           VYNSlot a5, VYNSlot a6) const {
  // Every wrapper funnels through here, and slots it does not use are passed as 0.
  return context_->database_callback(context_->user_data, selector, a1, a2, a3, a4, a5, a6);
}

VYNCode DatabaseHost::OnHandle(VYNCode selector, DatabaseHandle* handle) const {
  return Call(selector, Slot(handle));
}

uint32_t DatabaseHost::CountOf(VYNCode selector, DatabaseHandle* handle) const {
  uint32_t count = 0;
  // count starts at 0 and a failing code also returns 0, so callers cannot tell a failed count
  // from an empty one.
  if (Call(selector, Slot(handle), 0, 0, 0, 0, Slot(&count)) != VYN_OK) return 0;
  return count;
}

VYNCode DatabaseHost::NamedOnHandle(VYNCode selector, DatabaseHandle* handle, const VYNString& name,
                                    bool copy, uint32_t* word) const {
  // in lives until the call returns, so the bytes and size word it points at stay valid. word
  // travels in the sixth slot, carrying the descriptor in for AddField and the index out for
  // FieldIndex.
  InText in(name, copy);
  return Call(selector, Slot(handle), in.bytes(), in.size(), 0, 0, Slot(word));
}

VYNCode DatabaseHost::RecordNumber(VYNCode selector, DatabaseHandle* handle, int32_t number) const {
  // The number goes by address with a size word of 4 and a signed type word, laid out like a
  // signed field value.
  uint32_t size = sizeof(number);
  uint32_t type = VYN_VALUE_SIGNED;
  return Call(selector, Slot(handle), Slot(&number), Slot(&size), 0, 0, Slot(&type));
}

// ---- database system

VYNCode DatabaseHost::Start(const VYNString& connection) const {
  // Without a connection text only the selector is sent, with every slot 0.
  if (connection.IsEmpty()) return Call(VYN_VIni);
  InText in(connection, false);
  return Call(VYN_VIni, 0, in.bytes(), in.size());
}

VYNCode DatabaseHost::End() const { return Call(VYN_VTrm); }

// ---- databases

VYNCode DatabaseHost::Open(const VYNString& name, uint32_t mode, DatabaseHandle* handle) const {
  InText in(name, false);
  VYNString empty;
  // An InText of an empty string still has a size word of 1, counting the NUL.
  InText second(empty, false);  // the second text is always empty
  return Call(VYN_VDOp, Slot(handle), in.bytes(), in.size(), second.bytes(), second.size(),
              Slot(&mode));
}

VYNCode DatabaseHost::Close(DatabaseHandle* handle) const { return OnHandle(VYN_VDCl, handle); }

VYNString DatabaseHost::Name(DatabaseHandle* handle) const {
  OutText out(kDefaultOutCapacity);
  // On entry out.size() points at a word holding the capacity, 32. On VBtS that word holds the
  // size the host needs, and Grow() adopts it when it is larger before the second call.
  VYNCode result = Call(VYN_VDNm, Slot(handle), out.buffer(), out.size());
  if (result == VYN_VBtS) {
    out.Grow();
    result = Call(VYN_VDNm, Slot(handle), out.buffer(), out.size());
  }
  // A second VBtS, or any other failure, yields an empty string.
  return result == VYN_OK ? out.Value() : VYNString();
}

VYNCode DatabaseHost::Delete(const VYNString& name) const {
  // Delete, AddField and DeleteField hand over an exact-size copy of the name; every other text
  // here passes the string's own buffer.
  InText in(name, true);
  return Call(VYN_VDDl, 0, in.bytes(), in.size());
}

// ---- fields

VYNCode DatabaseHost::AddField(DatabaseHandle* handle, const VYNString& name,
                               uint32_t descriptor) const {
  return NamedOnHandle(VYN_VFAd, handle, name, true, &descriptor);
}

VYNCode DatabaseHost::DeleteField(DatabaseHandle* handle, const VYNString& name) const {
  InText in(name, true);
  return Call(VYN_VFDl, Slot(handle), in.bytes(), in.size());
}

uint32_t DatabaseHost::FieldCount(DatabaseHandle* handle) const {
  return CountOf(VYN_VFCt, handle);
}

VYNCode DatabaseHost::FieldIndex(DatabaseHandle* handle, const VYNString& name,
                                 uint32_t* index) const {
  *index = 0;
  VYNCode result = NamedOnHandle(VYN_VFFI, handle, name, false, index);
  // Reset again on failure, so *index is 0 whatever the host left in it.
  if (result != VYN_OK) *index = 0;
  return result;
}

VYNCode DatabaseHost::FieldAt(DatabaseHandle* handle, uint32_t index, VYNString* name,
                              uint32_t* descriptor) const {
  OutText out(kDefaultOutCapacity);
  uint32_t word = index;
  VYNCode result = Call(VYN_VFII, Slot(handle), out.buffer(), out.size(), 0, 0, Slot(&word));
  if (result == VYN_VBtS) {
    out.Grow();
    // word carries the index in and the descriptor out, so it is set back to index before the
    // retry because the first call may have overwritten it.
    word = index;
    result = Call(VYN_VFII, Slot(handle), out.buffer(), out.size(), 0, 0, Slot(&word));
  }
  if (result != VYN_OK) return result;
  *name = out.Value();
  *descriptor = word;
  return VYN_OK;
}

// ---- records

VYNCode DatabaseHost::CreateRecord(DatabaseHandle* handle) const {
  return OnHandle(VYN_VRCr, handle);
}

VYNCode DatabaseHost::AddRecord(DatabaseHandle* handle) const { return OnHandle(VYN_VRAd, handle); }

VYNCode DatabaseHost::UpdateRecord(DatabaseHandle* handle) const {
  return OnHandle(VYN_VRUp, handle);
}

VYNCode DatabaseHost::DeleteRecord(DatabaseHandle* handle, int32_t number) const {
  return RecordNumber(VYN_VRDl, handle, number);
}

VYNCode DatabaseHost::DeleteAllRecords(DatabaseHandle* handle) const {
  return OnHandle(VYN_VRDA, handle);
}

uint32_t DatabaseHost::RecordCount(DatabaseHandle* handle) const {
  return CountOf(VYN_VRCt, handle);
}

// ---- field values

VYNCode DatabaseHost::SetValue(DatabaseHandle* handle, const VYNString& field, const void* value,
                               uint32_t size, uint32_t type) const {
  InText name(field, false);
  return Call(VYN_VFSV, Slot(handle), name.bytes(), name.size(), Slot(value), Slot(&size),
              Slot(&type));
}

VYNCode DatabaseHost::SetText(DatabaseHandle* handle, const VYNString& field,
                              const VYNString& value) const {
  // Length() + 1 counts the NUL, so the terminator goes too; for "abc" the size word is 4.
  return SetValue(handle, field, value.CString(), value.Length() + 1, VYN_VALUE_TEXT);
}

VYNCode DatabaseHost::SetSigned(DatabaseHandle* handle, const VYNString& field,
                                int32_t value) const {
  return SetValue(handle, field, &value, sizeof(value), VYN_VALUE_SIGNED);
}

VYNCode DatabaseHost::SetUnsigned(DatabaseHandle* handle, const VYNString& field,
                                  uint32_t value) const {
  return SetValue(handle, field, &value, sizeof(value), VYN_VALUE_UNSIGNED);
}

VYNCode DatabaseHost::SetFlag(DatabaseHandle* handle, const VYNString& field, bool value) const {
  // Flags are stored as signed 1 or 0, and GetFlag reads any non-zero value as true.
  return SetSigned(handle, field, value ? 1 : 0);
}

bool DatabaseHost::GetValue(DatabaseHandle* handle, const VYNString& field, void* value,
                            uint32_t size, uint32_t type) const {
  InText name(field, false);
  return Call(VYN_VFGV, Slot(handle), name.bytes(), name.size(), Slot(value), Slot(&size),
              Slot(&type)) == VYN_OK;
}

VYNString DatabaseHost::GetText(DatabaseHandle* handle, const VYNString& field,
                                uint32_t capacity) const {
  InText name(field, false);
  OutText out(capacity);
  uint32_t type = VYN_VALUE_TEXT;
  VYNCode result = Call(VYN_VFGV, Slot(handle), name.bytes(), name.size(), out.buffer(), out.size(),
                        Slot(&type));
  if (result == VYN_VBtS) {
    out.Grow();
    // type is set to text again before the retry, as word is in FieldAt, so both calls ask for
    // text.
    type = VYN_VALUE_TEXT;
    result = Call(VYN_VFGV, Slot(handle), name.bytes(), name.size(), out.buffer(), out.size(),
                  Slot(&type));
  }
  return result == VYN_OK ? out.Value() : VYNString();
}

bool DatabaseHost::GetFlag(DatabaseHandle* handle, const VYNString& field) const {
  return GetSigned(handle, field) != 0;
}

int32_t DatabaseHost::GetSigned(DatabaseHandle* handle, const VYNString& field) const {
  int32_t value = 0;
  // value starts at 0 and is dropped on failure, so a missing field and a stored 0 both read as 0.
  return GetValue(handle, field, &value, sizeof(value), VYN_VALUE_SIGNED) ? value : 0;
}

uint32_t DatabaseHost::GetUnsigned(DatabaseHandle* handle, const VYNString& field) const {
  uint32_t value = 0;
  return GetValue(handle, field, &value, sizeof(value), VYN_VALUE_UNSIGNED) ? value : 0;
}

double DatabaseHost::GetFloat(DatabaseHandle* handle, const VYNString& field) const {
  double value = 0;
  return GetValue(handle, field, &value, sizeof(value), VYN_VALUE_FLOAT) ? value : 0;
}

// ---- search and cursor

VYNCode DatabaseHost::Search(DatabaseHandle* handle, const VYNString& expression) const {
  InText in(expression, false);
  return Call(VYN_VSEc, Slot(handle), in.bytes(), in.size());
}

uint32_t DatabaseHost::SearchResultCount(DatabaseHandle* handle) const {
  return CountOf(VYN_VSRC, handle);
}

VYNCode DatabaseHost::ClearSearch(DatabaseHandle* handle) const {
  return OnHandle(VYN_VSCl, handle);
}

VYNCode DatabaseHost::MoveFirst(DatabaseHandle* handle) const { return OnHandle(VYN_VMFR, handle); }

VYNCode DatabaseHost::MoveLast(DatabaseHandle* handle) const { return OnHandle(VYN_VMLR, handle); }

VYNCode DatabaseHost::MovePrevious(DatabaseHandle* handle) const {
  return OnHandle(VYN_VMPR, handle);
}

VYNCode DatabaseHost::MoveNext(DatabaseHandle* handle) const { return OnHandle(VYN_VMNR, handle); }

VYNCode DatabaseHost::MoveTo(DatabaseHandle* handle, int32_t number) const {
  return RecordNumber(VYN_VMTR, handle, number);
}

VYNCode DatabaseHost::Skip(DatabaseHandle* handle, uint32_t count) const {
  // count goes by address in the sixth slot, and the text slots are left 0.
  return Call(VYN_VMJp, Slot(handle), 0, 0, 0, 0, Slot(&count));
}

}  // namespace module
