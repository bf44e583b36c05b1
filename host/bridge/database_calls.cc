#include "host/bridge/database_calls.h"

#include <exception>
#include <string>
#include <string_view>

#include "host/bridge/result_codes.h"
#include "host/bridge/text_io.h"

namespace host::bridge {
namespace {

using store::Databases;
using store::Direction;
using store::Value;
using store::ValueForm;

// The form a value type tag names. False for an unknown tag.
bool FormOf(uint32_t tag, ValueForm* form) {
  switch (tag) {
    case VYN_VALUE_TEXT: *form = ValueForm::kText; return true;
    case VYN_VALUE_SIGNED: *form = ValueForm::kSigned; return true;
    case VYN_VALUE_UNSIGNED: *form = ValueForm::kUnsigned; return true;
    case VYN_VALUE_FLOAT: *form = ValueForm::kFloat; return true;
  }
  return false;
}

// A value the module writes (VFSV): bytes, their size word and the type tag word.
bool ReadValue(VYNSlot bytes, VYNSlot size_word, VYNSlot tag_word, Value* value) {
  uint32_t tag = 0;
  ValueForm form;
  if (!ReadWord(tag_word, &tag) || !FormOf(tag, &form)) return false;
  switch (form) {
    case ValueForm::kText: {
      std::string_view text;
      if (!ReadInText(bytes, size_word, &text)) return false;
      *value = std::string(text);
      return true;
    }
    case ValueForm::kSigned: {
      int32_t n;
      if (!ReadInBytes(bytes, size_word, &n, sizeof n)) return false;
      *value = int64_t{n};
      return true;
    }
    case ValueForm::kUnsigned: {
      uint32_t n;
      if (!ReadInBytes(bytes, size_word, &n, sizeof n)) return false;
      *value = int64_t{n};
      return true;
    }
    case ValueForm::kFloat: {
      double d;
      if (!ReadInBytes(bytes, size_word, &d, sizeof d)) return false;
      *value = d;
      return true;
    }
  }
  return false;
}

// Answers a value the module reads (VFGV) in its form.
VYNCode WriteValue(const Value& value, ValueForm form, VYNSlot buffer, VYNSlot size_word) {
  switch (form) {
    case ValueForm::kText:
      return WriteOutText(buffer, size_word, std::get<std::string>(value), kCodeBadArgument);
    case ValueForm::kSigned: {
      auto n = static_cast<int32_t>(std::get<int64_t>(value));
      return WriteOutBytes(buffer, size_word, &n, sizeof n, kCodeBadArgument);
    }
    case ValueForm::kUnsigned: {
      auto n = static_cast<uint32_t>(std::get<int64_t>(value));
      return WriteOutBytes(buffer, size_word, &n, sizeof n, kCodeBadArgument);
    }
    case ValueForm::kFloat: {
      double d = std::get<double>(value);
      return WriteOutBytes(buffer, size_word, &d, sizeof d, kCodeBadArgument);
    }
  }
  return kCodeBadArgument;
}

// A record number (VRDl, VMTR): a word of at least 4 bytes, signed unless the optional tag word
// says unsigned.
bool ReadRecordNumber(VYNSlot number, VYNSlot size_word, VYNSlot tag_word, int64_t* id) {
  uint32_t size = 0;
  if (!ReadWord(size_word, &size) || size < 4) return false;
  uint32_t tag = VYN_VALUE_SIGNED;
  ReadWord(tag_word, &tag);
  uint32_t word = 0;
  if (!ReadWord(number, &word)) return false;
  *id = tag == VYN_VALUE_UNSIGNED ? int64_t{word} : int64_t{static_cast<int32_t>(word)};
  return true;
}

// Answers a count into the word at slot: the word is 0 unless the count succeeds.
VYNCode AnswerCount(VYNSlot slot, const Status& s, int64_t count) {
  if (!SetWord(slot, 0)) return kCodeBadArgument;
  if (!s.ok()) return DatabaseCode(s);
  SetWord(slot, static_cast<uint32_t>(count));
  return VYN_OK;
}

// What a move answers when there is no such record.
VYNCode MissingFor(VYNCode selector) {
  switch (selector) {
    case VYN_VMPR: return VYN_VBOF;
    case VYN_VMTR: return VYN_VNtF;
  }
  return VYN_VEOF;
}

VYNCode Dispatch(Databases* db, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                 VYNSlot a5, VYNSlot a6) {
  std::string_view name;
  // The calls that need no handle.
  switch (selector) {
    case VYN_VIni: {
      std::string_view source;
      if (a2 != 0) {
        std::string_view connection;
        if (!ReadInText(a2, a3, &connection)) return kCodeBadArgument;
        // "source,user,password": the user and password are for servers; a file needs neither.
        source = connection.substr(0, connection.find(','));
      }
      Status s = db->Start(source);
      // Here "not found" is the data source.
      return s.IsNotFound() ? kCodeUnknownDataSource : DatabaseCode(s);
    }
    case VYN_VTrm: return DatabaseCode(db->End());
    case VYN_VDOp: {
      if (a1 == 0 || !ReadInText(a2, a3, &name)) return kCodeBadArgument;
      uint32_t mode = VYN_OPEN_NORMAL;
      ReadWord(a6, &mode);
      // The mode says whether the module means to define fields; both open the same way.
      if (mode != VYN_OPEN_NORMAL && mode != VYN_OPEN_DEFINE) return kCodeBadArgument;
      uint32_t handle = 0;
      Status s = db->Open(name, &handle);
      if (s.ok()) SetWord(a1, handle);
      return DatabaseCode(s);
    }
    case VYN_VDDl:
      if (!ReadInText(a2, a3, &name)) return kCodeBadArgument;
      return DatabaseCode(db->DropDatabase(name));
  }

  // The handle word; a null slot reads as 0, which is never a handle.
  const uint32_t h = WordAt(a1);
  if (selector == VYN_VDCl) return DatabaseCode(db->Close(h));
  // Session and handle are checked before the other slots are looked at.
  Status s = db->CheckHandle(h);
  if (!s.ok()) return DatabaseCode(s);
  switch (selector) {
    case VYN_VDNm: {
      std::string text;
      s = db->DatabaseName(h, &text);
      if (!s.ok()) return DatabaseCode(s);
      return WriteOutText(a2, a3, text, kCodeBadArgument);
    }
    case VYN_VFAd: {
      uint32_t descriptor = 0;
      if (!ReadInText(a2, a3, &name) || !ReadWord(a6, &descriptor)) return kCodeBadArgument;
      return DatabaseCode(db->AddField(h, name, descriptor));
    }
    case VYN_VFDl:
      if (!ReadInText(a2, a3, &name)) return kCodeBadArgument;
      return DatabaseCode(db->DeleteField(h, name));
    case VYN_VFCt: {
      uint32_t count = 0;
      s = db->FieldCount(h, &count);
      if (!s.ok()) return DatabaseCode(s);
      return SetWord(a6, count) ? VYN_OK : kCodeBadArgument;
    }
    case VYN_VFFI: {
      if (!ReadInText(a2, a3, &name) || !SetWord(a6, 0)) return kCodeBadArgument;
      uint32_t index = 0;
      s = db->FieldIndex(h, name, &index);
      if (!s.ok()) return DatabaseCode(s);
      SetWord(a6, index);
      return VYN_OK;
    }
    case VYN_VFII: {
      uint32_t index = 0;
      if (!ReadWord(a6, &index)) return kCodeBadArgument;
      std::string text;
      uint32_t descriptor = 0;
      s = db->FieldInfo(h, index, &text, &descriptor);
      if (!s.ok()) return DatabaseCode(s);
      // The word still holds the index when the name needs a bigger buffer: the retry sends it
      // again.
      VYNCode code = WriteOutText(a2, a3, text, kCodeBadArgument);
      if (code != VYN_OK) return code;
      SetWord(a6, descriptor);
      return VYN_OK;
    }
    case VYN_VRCr: return DatabaseCode(db->NewRecord(h));
    case VYN_VFSV: {
      Value value;
      if (!ReadInText(a2, a3, &name) || !ReadValue(a4, a5, a6, &value)) return kCodeBadArgument;
      return DatabaseCode(db->SetValue(h, name, value));
    }
    case VYN_VFGV: {
      uint32_t tag = 0;
      ValueForm form;
      if (!ReadInText(a2, a3, &name) || a5 == 0 || !ReadWord(a6, &tag) || !FormOf(tag, &form)) {
        return kCodeBadArgument;
      }
      Value value;
      s = db->GetValue(h, name, form, &value);
      if (!s.ok()) return DatabaseCode(s);
      return WriteValue(value, form, a4, a5);
    }
    case VYN_VRAd: return DatabaseCode(db->AddRecord(h));
    case VYN_VRUp: return DatabaseCode(db->UpdateRecord(h));
    case VYN_VRDl: {
      int64_t id = 0;
      if (!ReadRecordNumber(a2, a3, a6, &id)) return kCodeBadArgument;
      return DatabaseCode(db->DeleteRecord(h, id));
    }
    case VYN_VRDA: return DatabaseCode(db->DeleteAll(h));
    case VYN_VRCt: {
      if (a6 == 0) return kCodeBadArgument;
      int64_t count = 0;
      s = db->RecordCount(h, &count);
      return AnswerCount(a6, s, count);
    }
    case VYN_VSEc:
      if (!ReadInText(a2, a3, &name)) return kCodeBadArgument;
      return DatabaseCode(db->Search(h, name));
    case VYN_VSCl: return DatabaseCode(db->ClearSearch(h));
    case VYN_VSRC: {
      if (a6 == 0) return kCodeBadArgument;
      int64_t count = 0;
      s = db->SearchCount(h, &count);
      return AnswerCount(a6, s, count);
    }
    case VYN_VMFR:
    case VYN_VMLR:
    case VYN_VMPR:
    case VYN_VMNR:
      s = db->Move(h, selector == VYN_VMFR   ? Direction::kFirst
                      : selector == VYN_VMLR ? Direction::kLast
                      : selector == VYN_VMPR ? Direction::kPrevious
                                             : Direction::kNext);
      break;
    case VYN_VMTR: {
      int64_t id = 0;
      if (!ReadRecordNumber(a2, a3, a6, &id)) return kCodeBadArgument;
      s = db->MoveTo(h, id);
      break;
    }
    case VYN_VMJp: {
      uint32_t n = 0;
      if (!ReadWord(a6, &n)) return kCodeBadArgument;
      s = db->Skip(h, n);
      break;
    }
    default: return VYN_VUnF;
  }
  // A move: "not found" is the end it ran into.
  return s.IsNotFound() ? MissingFor(selector) : DatabaseCode(s);
}

}  // namespace

VYNCode DatabaseCode(const Status& s) {
  switch (s.kind()) {
    case Status::Kind::kOk: return VYN_OK;
    case Status::Kind::kNotFound: return VYN_VNtF;
    case Status::Kind::kInvalid:
    case Status::Kind::kRefused:
    case Status::Kind::kTooLarge: return kCodeBadArgument;
    case Status::Kind::kQuerySyntax: return kCodeQuerySyntax;
    case Status::Kind::kQueryField: return kCodeQueryField;
    case Status::Kind::kUnique: return VYN_VUnq;
    case Status::Kind::kExists: return kCodeFieldExists;
    case Status::Kind::kIoError:
    // The message is run again; the module's answer to this one is thrown away.
    case Status::Kind::kStale: return kCodeStoreFailure;
    case Status::Kind::kUnsupported: return kCodeUnsupportedSource;
    case Status::Kind::kNoSession: return kCodeNoSession;
    case Status::Kind::kBadHandle: return kCodeBadHandle;
    case Status::Kind::kNoRecord: return kCodeNoRecord;
  }
  return kCodeStoreFailure;
}

VYNCode CallDatabase(Databases* databases, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                     VYNSlot a4, VYNSlot a5, VYNSlot a6) {
  try {
    return Dispatch(databases, selector, a1, a2, a3, a4, a5, a6);
  } catch (const std::exception&) {
    // Only allocation failure can get here; no exception crosses the boundary.
    return kCodeStoreFailure;
  }
}

}  // namespace host::bridge
