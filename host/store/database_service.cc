#include "host/store/database_service.h"

#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/store/query.h"
#include "host/store/result_codes.h"
#include "host/store/sqlite_store.h"
#include "host/store/store.h"

namespace host::store {
namespace {

// The embedded store's file inside the data folder.
constexpr char kEmbeddedFileName[] = "store.sqlite3";

// Every Status kind becomes a result code here, and only here.
VYNCode CodeOf(const Status& s) {
  switch (s.kind()) {
    case Status::Kind::kOk:
      return VYN_OK;
    case Status::Kind::kNotFound:
      return VYN_VNtF;
    case Status::Kind::kInvalid:
      return kCodeBadArgument;
    case Status::Kind::kQuerySyntax:
      return kCodeQuerySyntax;
    case Status::Kind::kQueryField:
      return kCodeQueryField;
    case Status::Kind::kUnique:
      return VYN_VUnq;
    case Status::Kind::kExists:
      return kCodeFieldExists;
    case Status::Kind::kIoError:
      return kCodeStoreFailure;
    case Status::Kind::kRefused:
    case Status::Kind::kTooLarge:
      return kCodeBadArgument;
    case Status::Kind::kUnsupported:
      return kCodeUnsupportedSource;
  }
  return kCodeStoreFailure;
}

// Slots. Words are read and written with memcpy: the module's words need not be aligned.
template <class T>
bool ReadWord(VYNSlot slot, T* out) {
  if (slot == 0) return false;
  std::memcpy(out, reinterpret_cast<const void*>(slot), sizeof(T));
  return true;
}

template <class T>
bool WriteWord(VYNSlot slot, T value) {
  if (slot == 0) return false;
  std::memcpy(reinterpret_cast<void*>(slot), &value, sizeof(T));
  return true;
}

// An in-text: bytes and a size that counts the NUL. Only size - 1 bytes are read.
bool ReadInText(VYNSlot bytes, VYNSlot size_slot, std::string_view* out) {
  uint32_t size = 0;
  if (bytes == 0 || !ReadWord(size_slot, &size) || size == 0) return false;
  *out = std::string_view(reinterpret_cast<const char*>(bytes), size - 1);
  return true;
}

// An out-text: the value when it fits the capacity (a NUL after it when there is room), else the
// size needed and VBtS. Never writes past the capacity.
VYNCode WriteOutText(VYNSlot buffer, VYNSlot size_slot, std::string_view value) {
  uint32_t capacity = 0;
  if (!ReadWord(size_slot, &capacity)) return kCodeBadArgument;
  if (value.size() >= std::numeric_limits<uint32_t>::max()) return kCodeStoreFailure;
  auto size = static_cast<uint32_t>(value.size());
  if (size > capacity) {
    WriteWord(size_slot, size);
    return VYN_VBtS;
  }
  if (capacity > 0 && buffer == 0) return kCodeBadArgument;
  char* out = reinterpret_cast<char*>(buffer);
  if (size > 0) std::memcpy(out, value.data(), size);
  if (size < capacity) out[size] = '\0';
  WriteWord(size_slot, size);
  return VYN_OK;
}

int32_t ClampToInt32(int64_t n) {
  if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(n);
}

// An integer read in the unsigned form: negative numbers keep their 32-bit pattern, as the module's
// own conversion of a signed word does; larger ones are capped.
uint32_t ToUint32(int64_t n) {
  if (n > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  if (n < 0) return static_cast<uint32_t>(ClampToInt32(n));
  return static_cast<uint32_t>(n);
}

class Service;

// The database services of one module message.
class Calls : public DatabaseCalls {
 public:
  explicit Calls(Service* service) : service_(service) {}
  ~Calls() override {
    // Cursors go before the session; the session then rolls back what was not committed.
    handles_.clear();
    session_.reset();
  }

  VYNCode Call(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4, VYNSlot a5,
               VYNSlot a6) override {
    try {
      return Dispatch(selector, a1, a2, a3, a4, a5, a6);
    } catch (const std::exception&) {
      // Only allocation failure can get here; no exception crosses the boundary.
      return kCodeStoreFailure;
    }
  }

 private:
  struct Handle {
    Table table;
    bool dropped = false;        // VDDl removed its database: only VDCl still works
    Query query;                 // the current search; empty is every record
    bool search_failed = false;  // the last VSEc failed: nothing matches until the next one
    std::unique_ptr<Cursor> cursor;  // over query, made when first needed
    enum class Record { kNone, kNew, kStored } record = Record::kNone;
    Row row;                     // the current (or new) record
    std::vector<int> changed;    // fields set since it was read, for VRUp
  };

  VYNCode Dispatch(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4, VYNSlot a5,
                   VYNSlot a6);

  VYNCode Start(VYNSlot text, VYNSlot size);
  VYNCode End();
  VYNCode EnsureSession();
  VYNCode Open(VYNSlot handle_out, VYNSlot name, VYNSlot name_size, VYNSlot mode);
  VYNCode DropDatabase(VYNSlot name, VYNSlot name_size);
  VYNCode Lookup(VYNSlot handle_slot, Handle** handle);
  VYNCode AddField(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot descriptor);
  VYNCode DeleteField(Handle* h, VYNSlot name, VYNSlot name_size);
  VYNCode FieldIndex(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot index_out);
  VYNCode FieldInfo(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot index_word);
  VYNCode SetValue(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot value, VYNSlot size,
                   VYNSlot type);
  VYNCode GetValue(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot value, VYNSlot size,
                   VYNSlot type);
  VYNCode AddRecord(Handle* h);
  VYNCode UpdateRecord(Handle* h);
  VYNCode DeleteRecord(Handle* h, VYNSlot number, VYNSlot size, VYNSlot type);
  VYNCode DeleteAll(Handle* h);
  VYNCode Search(Handle* h, VYNSlot text, VYNSlot size);
  VYNCode Move(Handle* h, VYNCode selector, VYNSlot a2, VYNSlot a3, VYNSlot a6);

  VYNCode EnsureCursor(Handle* h);
  // Before a change of a database's fields: the current records of its handles read every
  // value, so that the values can follow their fields.
  void LoadRecordsOf(int64_t table_id);
  // After a change of a database's fields: every handle on it takes the new field list and
  // starts its search again.
  void SchemaChanged(const Table& table);
  static int FindField(const Table& table, std::string_view name);
  // Makes the current record's field value present (a cursor reads values when first asked).
  VYNCode LoadField(Handle* h, size_t index);
  // The result code of a failure; engine failures also go to the host's log.
  VYNCode Code(const Status& s);

  Service* service_;
  Store* store_ = nullptr;     // chosen at VIni
  int depth_ = 0;              // VIni calls not yet matched by VTrm
  std::unique_ptr<Session> session_;  // begun at the first call that needs the data
  std::map<uint32_t, std::unique_ptr<Handle>> handles_;
  uint32_t next_handle_ = 1;
};

class Service : public DatabaseService {
 public:
  explicit Service(StoreConfig config) : config_(std::move(config)) {}

  Status Init() {
    if (config_.data_folder.empty()) return Status::Invalid("no data folder configured");
    std::error_code ec;
    std::filesystem::create_directories(config_.data_folder, ec);
    if (ec) return Status::IoError("data folder: " + ec.message());
    return OpenSqliteStore(config_.data_folder / kEmbeddedFileName, &embedded_);
  }

  std::unique_ptr<DatabaseCalls> NewCalls() override { return std::make_unique<Calls>(this); }

  void Log(const std::string& text) {
    if (config_.log) config_.log("store: " + text);
  }

  // The store for a connection text's data source name ("" is the embedded store).
  VYNCode StoreFor(std::string_view source, Store** store) {
    if (source.empty()) {
      *store = embedded_.get();
      return VYN_OK;
    }
    const DataSource* found = nullptr;
    for (const DataSource& d : config_.data_sources) {
      if (d.name == source) found = &d;
    }
    if (found == nullptr) return kCodeUnknownDataSource;
    if (found->kind != "sqlite") return kCodeUnsupportedSource;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = named_.find(found->name);
    if (it == named_.end()) {
      std::filesystem::path file = found->location;
      if (file.is_relative()) file = config_.data_folder / file;
      std::unique_ptr<Store> opened;
      Status s = OpenSqliteStore(file, &opened);
      if (!s.ok()) {
        Log("data source \"" + found->name + "\": " + s.message());
        return kCodeStoreFailure;
      }
      it = named_.emplace(found->name, std::move(opened)).first;
    }
    *store = it->second.get();
    return VYN_OK;
  }

 private:
  StoreConfig config_;
  std::unique_ptr<Store> embedded_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Store>> named_;
};

VYNCode Calls::Dispatch(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                        VYNSlot a5, VYNSlot a6) {
  switch (selector) {
    case VYN_VIni:
      return Start(a2, a3);
    case VYN_VTrm:
      return End();
    case VYN_VDOp:
      return Open(a1, a2, a3, a6);
    case VYN_VDDl:
      return DropDatabase(a2, a3);
    default:
      break;
  }
  if (depth_ == 0) return kCodeNoSession;
  Handle* h = nullptr;
  VYNCode code = Lookup(a1, &h);
  if (code != VYN_OK) return code;
  if (selector == VYN_VDCl) {
    uint32_t number = 0;
    ReadWord(a1, &number);
    handles_.erase(number);
    return VYN_OK;
  }
  if (h->dropped) return kCodeBadHandle;
  switch (selector) {
    case VYN_VDNm:
      return WriteOutText(a2, a3, h->table.name);
    case VYN_VFAd:
      return AddField(h, a2, a3, a6);
    case VYN_VFDl:
      return DeleteField(h, a2, a3);
    case VYN_VFCt:
      if (!WriteWord(a6, static_cast<uint32_t>(h->table.fields.size()))) return kCodeBadArgument;
      return VYN_OK;
    case VYN_VFFI:
      return FieldIndex(h, a2, a3, a6);
    case VYN_VFII:
      return FieldInfo(h, a2, a3, a6);
    case VYN_VRCr:
      h->record = Handle::Record::kNew;
      h->row.id = 0;
      h->row.values.clear();
      h->row.loaded.clear();
      for (const Field& f : h->table.fields) h->row.values.push_back(DefaultValue(f.descriptor));
      h->changed.clear();
      return VYN_OK;
    case VYN_VFSV:
      return SetValue(h, a2, a3, a4, a5, a6);
    case VYN_VFGV:
      return GetValue(h, a2, a3, a4, a5, a6);
    case VYN_VRAd:
      return AddRecord(h);
    case VYN_VRUp:
      return UpdateRecord(h);
    case VYN_VRDl:
      return DeleteRecord(h, a2, a3, a6);
    case VYN_VRDA:
      return DeleteAll(h);
    case VYN_VRCt: {
      if (!WriteWord(a6, uint32_t{0})) return kCodeBadArgument;
      int64_t count = 0;
      Status s = session_->CountRecords(h->table, &count);
      if (!s.ok()) return Code(s);
      WriteWord(a6, static_cast<uint32_t>(count));
      return VYN_OK;
    }
    case VYN_VSEc:
      return Search(h, a2, a3);
    case VYN_VSCl:
      h->query = Query();
      h->search_failed = false;
      h->cursor.reset();
      h->record = Handle::Record::kNone;
      return VYN_OK;
    case VYN_VSRC: {
      if (!WriteWord(a6, uint32_t{0})) return kCodeBadArgument;
      if (h->search_failed) return VYN_OK;
      code = EnsureCursor(h);
      if (code != VYN_OK) return code;
      int64_t count = 0;
      Status s = h->cursor->Count(&count);
      if (!s.ok()) return Code(s);
      WriteWord(a6, static_cast<uint32_t>(count));
      return VYN_OK;
    }
    case VYN_VMFR:
    case VYN_VMLR:
    case VYN_VMPR:
    case VYN_VMNR:
    case VYN_VMTR:
    case VYN_VMJp:
      return Move(h, selector, a2, a3, a6);
    default:
      return VYN_VUnF;
  }
}

VYNCode Calls::Start(VYNSlot text, VYNSlot size) {
  if (depth_ > 0) {
    // A second start inside a session joins it; the outermost VTrm commits.
    ++depth_;
    return VYN_OK;
  }
  std::string_view source;
  if (text != 0) {
    std::string_view connection;
    if (!ReadInText(text, size, &connection)) return kCodeBadArgument;
    // "source,user,password": the user and password are for servers; a file needs neither.
    source = connection.substr(0, connection.find(','));
  }
  Store* store = nullptr;
  VYNCode code = service_->StoreFor(source, &store);
  if (code != VYN_OK) return code;
  store_ = store;
  depth_ = 1;
  return VYN_OK;
}

VYNCode Calls::End() {
  if (depth_ == 0) return kCodeNoSession;
  if (--depth_ > 0) return VYN_OK;
  handles_.clear();
  store_ = nullptr;
  if (!session_) return VYN_OK;
  Status s = session_->Commit();
  session_.reset();
  return Code(s);
}

VYNCode Calls::EnsureSession() {
  if (depth_ == 0) return kCodeNoSession;
  if (session_) return VYN_OK;
  return Code(store_->Begin(&session_));
}

VYNCode Calls::Lookup(VYNSlot handle_slot, Handle** handle) {
  uint32_t number = 0;
  if (!ReadWord(handle_slot, &number)) return kCodeBadHandle;
  auto it = handles_.find(number);
  if (it == handles_.end()) return kCodeBadHandle;
  *handle = it->second.get();
  return VYN_OK;
}

VYNCode Calls::Open(VYNSlot handle_out, VYNSlot name, VYNSlot name_size, VYNSlot mode_slot) {
  if (handle_out == 0) return kCodeBadArgument;
  std::string_view db_name;
  if (!ReadInText(name, name_size, &db_name) || db_name.empty()) return kCodeBadArgument;
  uint32_t mode = VYN_OPEN_NORMAL;
  if (mode_slot != 0) ReadWord(mode_slot, &mode);
  if (mode != VYN_OPEN_NORMAL && mode != VYN_OPEN_DEFINE) return kCodeBadArgument;
  VYNCode code = EnsureSession();
  if (code != VYN_OK) return code;
  auto h = std::make_unique<Handle>();
  Status s = session_->OpenTable(db_name, &h->table);
  if (!s.ok()) return Code(s);
  if (next_handle_ == 0) next_handle_ = 1;  // 0 is never a handle
  uint32_t number = next_handle_++;
  handles_[number] = std::move(h);
  WriteWord(handle_out, number);
  return VYN_OK;
}

VYNCode Calls::DropDatabase(VYNSlot name, VYNSlot name_size) {
  std::string_view db_name;
  if (!ReadInText(name, name_size, &db_name) || db_name.empty()) return kCodeBadArgument;
  VYNCode code = EnsureSession();
  if (code != VYN_OK) return code;
  for (auto& [number, h] : handles_) {
    if (EqualsIgnoreCase(h->table.name, db_name)) {
      h->cursor.reset();
      h->dropped = true;
    }
  }
  return Code(session_->DropTable(db_name));
}

VYNCode Calls::LoadField(Handle* h, size_t index) {
  if (h->row.IsLoaded(index)) return VYN_OK;
  VYNCode code = EnsureCursor(h);
  if (code != VYN_OK) return code;
  Status s = h->cursor->Load(&h->row, index);
  if (s.kind() == Status::Kind::kNotFound) {
    h->record = Handle::Record::kNone;
    return kCodeNoRecord;
  }
  return Code(s);
}

VYNCode Calls::Code(const Status& s) {
  if (s.kind() == Status::Kind::kIoError || s.kind() == Status::Kind::kUnsupported) {
    service_->Log(s.message());
  }
  return CodeOf(s);
}

int Calls::FindField(const Table& table, std::string_view name) {
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (EqualsIgnoreCase(table.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void Calls::LoadRecordsOf(int64_t table_id) {
  for (auto& [number, h] : handles_) {
    if (h->table.id != table_id || h->record != Handle::Record::kStored) continue;
    for (size_t i = 0; i < h->row.values.size(); ++i) {
      if (LoadField(h.get(), i) != VYN_OK) break;
    }
  }
}

void Calls::SchemaChanged(const Table& table) {
  for (auto& [number, h] : handles_) {
    if (h->table.id != table.id) continue;

    // Values follow their fields by name.
    std::vector<Value> values;
    for (const Field& f : table.fields) {
      int old = FindField(h->table, f.name);
      values.push_back(old >= 0 && static_cast<size_t>(old) < h->row.values.size()
                           ? h->row.values[old]
                           : DefaultValue(f.descriptor));
    }
    if (h->record != Handle::Record::kNone) h->row.values = std::move(values);
    h->row.loaded.clear();
    h->changed.clear();
    h->table = table;
    h->cursor.reset();
  }
}

VYNCode Calls::AddField(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot descriptor_slot) {
  std::string_view field;
  uint32_t descriptor = 0;
  if (!ReadInText(name, name_size, &field) || field.empty()) return kCodeBadArgument;
  if (!ReadWord(descriptor_slot, &descriptor)) return kCodeBadArgument;
  LoadRecordsOf(h->table.id);
  Table table = h->table;
  Status s = session_->AddField(&table, field, descriptor);
  if (!s.ok()) return Code(s);
  SchemaChanged(table);
  return VYN_OK;
}

VYNCode Calls::DeleteField(Handle* h, VYNSlot name, VYNSlot name_size) {
  std::string_view field;
  if (!ReadInText(name, name_size, &field)) return kCodeBadArgument;
  LoadRecordsOf(h->table.id);
  Table table = h->table;
  Status s = session_->DeleteField(&table, field);
  if (!s.ok()) return Code(s);
  SchemaChanged(table);
  return VYN_OK;
}

VYNCode Calls::FieldIndex(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot index_out) {
  std::string_view field;
  if (!ReadInText(name, name_size, &field)) return kCodeBadArgument;
  if (!WriteWord(index_out, uint32_t{0})) return kCodeBadArgument;
  int index = FindField(h->table, field);
  if (index < 0) return VYN_VNtF;
  WriteWord(index_out, static_cast<uint32_t>(index));
  return VYN_OK;
}

VYNCode Calls::FieldInfo(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot index_word) {
  uint32_t index = 0;
  if (!ReadWord(index_word, &index)) return kCodeBadArgument;
  if (index >= h->table.fields.size()) return VYN_VNtF;
  const Field& f = h->table.fields[index];
  // The word still holds the index when the name needs a bigger buffer: the retry sends it again.
  VYNCode code = WriteOutText(name, name_size, f.name);
  if (code != VYN_OK) return code;
  WriteWord(index_word, f.descriptor);
  return VYN_OK;
}

VYNCode Calls::SetValue(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot value, VYNSlot size,
                        VYNSlot type) {
  std::string_view field;
  uint32_t value_size = 0;
  uint32_t tag = 0;
  if (!ReadInText(name, name_size, &field)) return kCodeBadArgument;
  if (value == 0 || !ReadWord(size, &value_size) || !ReadWord(type, &tag)) {
    return kCodeBadArgument;
  }
  if (h->record == Handle::Record::kNone) return kCodeNoRecord;
  int index = FindField(h->table, field);
  if (index < 0) return EqualsIgnoreCase(field, kIdFieldName) ? kCodeBadArgument : VYN_VNtF;
  Value v;
  switch (tag) {
    case VYN_VALUE_TEXT:
      if (value_size == 0) return kCodeBadArgument;
      v = std::string(reinterpret_cast<const char*>(value), value_size - 1);
      break;
    case VYN_VALUE_SIGNED: {
      int32_t n;
      if (value_size < sizeof n) return kCodeBadArgument;
      std::memcpy(&n, reinterpret_cast<const void*>(value), sizeof n);
      v = int64_t{n};
      break;
    }
    case VYN_VALUE_UNSIGNED: {
      uint32_t n;
      if (value_size < sizeof n) return kCodeBadArgument;
      std::memcpy(&n, reinterpret_cast<const void*>(value), sizeof n);
      v = int64_t{n};
      break;
    }
    case VYN_VALUE_FLOAT: {
      double d;
      if (value_size < sizeof d) return kCodeBadArgument;
      std::memcpy(&d, reinterpret_cast<const void*>(value), sizeof d);
      v = d;
      break;
    }
    default:
      return kCodeBadArgument;
  }
  h->row.values[index] = ToStorage(v, h->table.fields[index].descriptor);
  if (!h->row.loaded.empty()) h->row.loaded[index] = 1;
  bool seen = false;
  for (int c : h->changed) seen = seen || c == index;
  if (!seen) h->changed.push_back(index);
  return VYN_OK;
}

VYNCode Calls::GetValue(Handle* h, VYNSlot name, VYNSlot name_size, VYNSlot value, VYNSlot size,
                        VYNSlot type) {
  std::string_view field;
  uint32_t tag = 0;
  uint32_t capacity = 0;
  if (!ReadInText(name, name_size, &field)) return kCodeBadArgument;
  if (!ReadWord(type, &tag) || !ReadWord(size, &capacity)) return kCodeBadArgument;
  if (h->record == Handle::Record::kNone) return kCodeNoRecord;
  Value identity;
  const Value* found = &identity;
  if (EqualsIgnoreCase(field, kIdFieldName)) {
    identity = h->row.id;
  } else {
    int index = FindField(h->table, field);
    if (index < 0) return VYN_VNtF;
    VYNCode code = LoadField(h, static_cast<size_t>(index));
    if (code != VYN_OK) return code;
    found = &h->row.values[index];
  }
  const Value& stored = *found;
  auto put = [&](const void* bytes, uint32_t n) -> VYNCode {
    if (capacity < n) {
      WriteWord(size, n);
      return VYN_VBtS;
    }
    if (value == 0) return kCodeBadArgument;
    std::memcpy(reinterpret_cast<void*>(value), bytes, n);
    WriteWord(size, n);
    return VYN_OK;
  };
  switch (tag) {
    case VYN_VALUE_TEXT:
      if (const auto* text = std::get_if<std::string>(&stored)) {
        return WriteOutText(value, size, *text);
      }
      return WriteOutText(value, size, ValueToText(stored));
    case VYN_VALUE_SIGNED: {
      int32_t n = ClampToInt32(ValueToInteger(stored));
      return put(&n, sizeof n);
    }
    case VYN_VALUE_UNSIGNED: {
      uint32_t n = ToUint32(ValueToInteger(stored));
      return put(&n, sizeof n);
    }
    case VYN_VALUE_FLOAT: {
      double d = ValueToFloat(stored);
      return put(&d, sizeof d);
    }
    default:
      return kCodeBadArgument;
  }
}

VYNCode Calls::AddRecord(Handle* h) {
  if (h->record != Handle::Record::kNew) return kCodeNoRecord;
  int64_t id = 0;
  Status s = session_->Insert(h->table, h->row.values, &id);
  if (!s.ok()) return Code(s);
  h->row.id = id;
  h->record = Handle::Record::kStored;
  h->changed.clear();
  return VYN_OK;
}

VYNCode Calls::UpdateRecord(Handle* h) {
  if (h->record != Handle::Record::kStored) return kCodeNoRecord;
  Status s = session_->Update(h->table, h->row.id, h->changed, h->row.values);
  if (!s.ok()) return Code(s);
  h->changed.clear();
  return VYN_OK;
}

VYNCode Calls::DeleteRecord(Handle* h, VYNSlot number, VYNSlot size, VYNSlot type) {
  uint32_t number_size = 0;
  uint32_t tag = VYN_VALUE_SIGNED;
  if (!ReadWord(size, &number_size) || number_size < 4) return kCodeBadArgument;
  if (type != 0) ReadWord(type, &tag);
  int64_t id;
  if (tag == VYN_VALUE_UNSIGNED) {
    uint32_t n;
    if (!ReadWord(number, &n)) return kCodeBadArgument;
    id = n;
  } else {
    int32_t n;
    if (!ReadWord(number, &n)) return kCodeBadArgument;
    id = n;
  }
  Status s = session_->Delete(h->table, id);
  if (!s.ok()) return Code(s);
  for (auto& [n, other] : handles_) {
    if (other->table.id == h->table.id && other->record == Handle::Record::kStored &&
        other->row.id == id) {
      other->record = Handle::Record::kNone;
    }
  }
  return VYN_OK;
}

VYNCode Calls::DeleteAll(Handle* h) {
  Status s = session_->DeleteAll(h->table);
  if (!s.ok()) return Code(s);
  for (auto& [n, other] : handles_) {
    if (other->table.id == h->table.id && other->record == Handle::Record::kStored) {
      other->record = Handle::Record::kNone;
    }
  }
  return VYN_OK;
}

VYNCode Calls::Search(Handle* h, VYNSlot text, VYNSlot size) {
  std::string_view expression;
  if (!ReadInText(text, size, &expression)) return kCodeBadArgument;
  h->cursor.reset();
  h->record = Handle::Record::kNone;
  // Until a search succeeds nothing matches: a loop that ignores the failure deletes nothing.
  h->search_failed = true;
  Query query;
  Status s = ParseQuery(expression, &query);
  if (!s.ok()) return Code(s);
  std::unique_ptr<Cursor> cursor;
  s = session_->NewCursor(h->table, query, &cursor);
  if (!s.ok()) return Code(s);
  h->query = std::move(query);
  h->cursor = std::move(cursor);
  h->search_failed = false;
  return VYN_OK;
}

VYNCode Calls::EnsureCursor(Handle* h) {
  if (h->cursor) return VYN_OK;
  Status s = session_->NewCursor(h->table, h->query, &h->cursor);
  if (!s.ok()) {
    // The search named a field that is gone.
    h->search_failed = true;
    return Code(s);
  }
  return VYN_OK;
}

VYNCode Calls::Move(Handle* h, VYNCode selector, VYNSlot a2, VYNSlot a3, VYNSlot a6) {
  // What "no such record" means for each move.
  VYNCode missing = selector == VYN_VMPR ? VYN_VBOF : VYN_VEOF;
  int64_t id = 0;
  uint32_t skip = 0;
  if (selector == VYN_VMTR) {
    uint32_t number_size = 0;
    uint32_t tag = VYN_VALUE_SIGNED;
    if (!ReadWord(a3, &number_size) || number_size < 4) return kCodeBadArgument;
    if (a6 != 0) ReadWord(a6, &tag);
    if (tag == VYN_VALUE_UNSIGNED) {
      uint32_t n;
      if (!ReadWord(a2, &n)) return kCodeBadArgument;
      id = n;
    } else {
      int32_t n;
      if (!ReadWord(a2, &n)) return kCodeBadArgument;
      id = n;
    }
    missing = VYN_VNtF;
  } else if (selector == VYN_VMJp) {
    if (!ReadWord(a6, &skip)) return kCodeBadArgument;
  }
  if (h->search_failed) return missing;
  VYNCode code = EnsureCursor(h);
  if (code != VYN_OK) return code;
  // The cursor fills the handle's record in place (reusing its buffers) and leaves it as it was
  // when there is no such record.
  Row& row = h->row;
  Status s;
  switch (selector) {
    case VYN_VMFR:
      s = h->cursor->First(&row);
      break;
    case VYN_VMLR:
      s = h->cursor->Last(&row);
      break;
    case VYN_VMPR:
      s = h->cursor->Previous(&row);
      break;
    case VYN_VMNR:
      s = h->cursor->Next(&row);
      break;
    case VYN_VMTR:
      s = h->cursor->MoveTo(id, &row);
      break;
    default:
      if (skip == 0) return VYN_OK;
      s = h->cursor->Skip(skip, &row);
      break;
  }
  if (s.kind() == Status::Kind::kNotFound) return missing;
  if (!s.ok()) {
    h->record = Handle::Record::kNone;
    return Code(s);
  }
  h->record = Handle::Record::kStored;
  h->changed.clear();
  return VYN_OK;
}

}  // namespace

std::unique_ptr<DatabaseService> DatabaseService::Open(const StoreConfig& config,
                                                       std::string* error) {
  auto service = std::make_unique<Service>(config);
  Status s = service->Init();
  if (!s.ok()) {
    if (error != nullptr) *error = s.message();
    return nullptr;
  }
  return service;
}

}  // namespace host::store
