#include "host/store/database_service.h"

#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "host/store/query.h"
#include "host/store/sqlite_store.h"
#include "host/store/store.h"

namespace host::store {
namespace {

// The embedded store's file inside the data folder.
constexpr char kEmbeddedFileName[] = "store.sqlite3";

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

// The databases of one module message.
class MessageDatabases : public Databases {
 public:
  MessageDatabases(Service* service, SessionKind kind) : service_(service), kind_(kind) {}
  ~MessageDatabases() override {
    // Cursors go before the session; the session then rolls back what was not committed.
    handles_.clear();
    session_.reset();
  }

  Status Start(std::string_view source) override;
  Status End() override;
  Status Open(std::string_view name, uint32_t* handle) override;
  Status Close(uint32_t handle) override;
  Status DropDatabase(std::string_view name) override;
  Status CheckHandle(uint32_t handle) override {
    Handle* h = nullptr;
    return Lookup(handle, &h);
  }
  Status DatabaseName(uint32_t handle, std::string* name) override;
  Status AddField(uint32_t handle, std::string_view name, uint32_t descriptor) override;
  Status DeleteField(uint32_t handle, std::string_view name) override;
  Status FieldCount(uint32_t handle, uint32_t* count) override;
  Status FieldIndex(uint32_t handle, std::string_view name, uint32_t* index) override;
  Status FieldInfo(uint32_t handle, uint32_t index, std::string* name,
                   uint32_t* descriptor) override;
  Status NewRecord(uint32_t handle) override;
  Status SetValue(uint32_t handle, std::string_view field, const Value& value) override;
  Status GetValue(uint32_t handle, std::string_view field, ValueForm form, Value* value) override;
  Status AddRecord(uint32_t handle) override;
  Status UpdateRecord(uint32_t handle) override;
  Status DeleteRecord(uint32_t handle, int64_t id) override;
  Status DeleteAll(uint32_t handle) override;
  Status RecordCount(uint32_t handle, int64_t* count) override;
  Status Search(uint32_t handle, std::string_view expression) override;
  Status ClearSearch(uint32_t handle) override;
  Status SearchCount(uint32_t handle, int64_t* count) override;
  Status Move(uint32_t handle, Direction direction) override;
  Status MoveTo(uint32_t handle, int64_t id) override;
  Status Skip(uint32_t handle, uint32_t n) override;
  bool stale() const override { return stale_; }
  bool wrote() const override { return wrote_ || (session_ && session_->changed()); }

 private:
  struct Handle {
    Table table;
    bool dropped = false;            // DropDatabase removed its database: only Close still works
    Query query;                     // the current search; empty is every record
    bool search_failed = false;      // the last Search failed: nothing matches until the next one
    std::unique_ptr<Cursor> cursor;  // over query, made when first needed
    enum class Record { kNone, kNew, kStored } record = Record::kNone;
    Row row;                   // the current (or new) record
    std::vector<int> changed;  // fields set since it was read, for UpdateRecord
  };

  Status EnsureSession();
  // The open handle of that number, with its session: NoSession or BadHandle otherwise. A handle
  // whose database was deleted is found only when dropped_ok.
  Status Lookup(uint32_t number, Handle** handle, bool dropped_ok = false);
  Status EnsureCursor(Handle* h);
  // Moves h's cursor with move (which fills h->row); NotFound when there is no such record.
  template <class F>
  Status MoveWith(Handle* h, F move);
  // Before a change of a database's fields: the current records of its handles read every
  // value, so that the values can follow their fields.
  void LoadRecordsOf(int64_t table_id);
  // After a change of a database's fields: every handle on it takes the new field list and
  // starts its search again.
  void SchemaChanged(const Table& table);
  static int FindField(const Table& table, std::string_view name);
  // Makes the current record's field value present (a cursor reads values when first asked).
  Status LoadField(Handle* h, size_t index);
  // Passes a failure on; engine failures also go to the host's log.
  Status Logged(Status s);

  static Status StaleStatus() { return Status::Stale("the data this message read has changed"); }

  Service* service_;
  SessionKind kind_;                  // of the next session
  bool stale_ = false;                // a call answered Stale: every later call does
  bool wrote_ = false;                // a session that has ended changed data or tried to
  Store* store_ = nullptr;            // chosen at Start
  int depth_ = 0;                     // Start calls not yet matched by End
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

  std::unique_ptr<Databases> NewDatabases(SessionKind first) override {
    return std::make_unique<MessageDatabases>(this, first);
  }

  void Log(const std::string& text) {
    if (config_.log) config_.log("store: " + text);
  }

  // The store of a data source name ("" is the embedded store).
  Status StoreFor(std::string_view source, Store** store) {
    if (source.empty()) {
      *store = embedded_.get();
      return Status::Ok();
    }
    const DataSource* found = nullptr;
    for (const DataSource& d : config_.data_sources) {
      if (d.name == source) found = &d;
    }
    if (found == nullptr) return Status::NotFound("no such data source");
    if (found->kind != "sqlite") return Status::Unsupported("data source kind " + found->kind);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = named_.find(found->name);
    if (it == named_.end()) {
      std::filesystem::path file = found->location;
      if (file.is_relative()) file = config_.data_folder / file;
      std::unique_ptr<Store> opened;
      Status s = OpenSqliteStore(file, &opened);
      if (!s.ok()) {
        Log("data source \"" + found->name + "\": " + s.message());
        return Status::IoError("data source \"" + found->name + "\" could not be opened");
      }
      it = named_.emplace(found->name, std::move(opened)).first;
    }
    *store = it->second.get();
    return Status::Ok();
  }

 private:
  StoreConfig config_;
  std::unique_ptr<Store> embedded_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Store>> named_;
};

Status MessageDatabases::Start(std::string_view source) {
  if (stale_) return StaleStatus();
  if (depth_ > 0) {
    // A second start inside a session joins it; the outermost End commits.
    ++depth_;
    return Status::Ok();
  }
  Store* store = nullptr;
  Status s = service_->StoreFor(source, &store);
  if (!s.ok()) return s;
  store_ = store;
  depth_ = 1;
  return Status::Ok();
}

Status MessageDatabases::End() {
  if (stale_) return StaleStatus();
  if (depth_ == 0) return Status::NoSession("end without start");
  if (--depth_ > 0) return Status::Ok();
  handles_.clear();
  store_ = nullptr;
  if (!session_) return Status::Ok();
  const bool wrote = session_->writing();
  wrote_ = wrote_ || session_->changed();
  Status s = session_->Commit();
  session_.reset();
  if (s.ok() && wrote) kind_ = SessionKind::kWrite;
  return Logged(std::move(s));
}

Status MessageDatabases::EnsureSession() {
  if (stale_) return StaleStatus();
  if (depth_ == 0) return Status::NoSession("no database session");
  if (session_) return Status::Ok();
  return Logged(store_->Begin(kind_, &session_));
}

Status MessageDatabases::Lookup(uint32_t number, Handle** handle, bool dropped_ok) {
  if (stale_) return StaleStatus();
  if (depth_ == 0) return Status::NoSession("no database session");
  auto it = handles_.find(number);
  if (it == handles_.end()) return Status::BadHandle("no such handle");
  if (it->second->dropped && !dropped_ok) return Status::BadHandle("its database was deleted");
  *handle = it->second.get();
  return Status::Ok();
}

Status MessageDatabases::Open(std::string_view name, uint32_t* handle) {
  if (name.empty()) return Status::Invalid("empty database name");
  Status s = EnsureSession();
  if (!s.ok()) return s;
  auto h = std::make_unique<Handle>();
  s = session_->OpenTable(name, &h->table);
  if (!s.ok()) return Logged(std::move(s));
  if (next_handle_ == 0) next_handle_ = 1;  // 0 is never a handle
  uint32_t number = next_handle_++;
  handles_[number] = std::move(h);
  *handle = number;
  return Status::Ok();
}

Status MessageDatabases::Close(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h, /*dropped_ok=*/true);
  if (!s.ok()) return s;
  handles_.erase(handle);
  return Status::Ok();
}

Status MessageDatabases::DropDatabase(std::string_view name) {
  if (name.empty()) return Status::Invalid("empty database name");
  Status s = EnsureSession();
  if (!s.ok()) return s;
  for (auto& [number, h] : handles_) {
    if (EqualsIgnoreCase(h->table.name, name)) {
      h->cursor.reset();
      h->dropped = true;
    }
  }
  return Logged(session_->DropTable(name));
}

Status MessageDatabases::DatabaseName(uint32_t handle, std::string* name) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  *name = h->table.name;
  return Status::Ok();
}

Status MessageDatabases::LoadField(Handle* h, size_t index) {
  if (h->row.IsLoaded(index)) return Status::Ok();
  Status s = EnsureCursor(h);
  if (!s.ok()) return s;
  s = h->cursor->Load(&h->row, index);
  if (s.IsNotFound()) {
    h->record = Handle::Record::kNone;
    return Status::NoRecord("the record is gone");
  }
  return Logged(std::move(s));
}

Status MessageDatabases::Logged(Status s) {
  if (s.IsStale()) stale_ = true;
  if (s.kind() == Status::Kind::kIoError || s.kind() == Status::Kind::kUnsupported) {
    service_->Log(s.message());
  }
  return s;
}

int MessageDatabases::FindField(const Table& table, std::string_view name) {
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (EqualsIgnoreCase(table.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void MessageDatabases::LoadRecordsOf(int64_t table_id) {
  for (auto& [number, h] : handles_) {
    if (h->table.id != table_id || h->record != Handle::Record::kStored) continue;
    for (size_t i = 0; i < h->row.values.size(); ++i) {
      if (!LoadField(h.get(), i).ok()) break;
    }
  }
}

void MessageDatabases::SchemaChanged(const Table& table) {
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

Status MessageDatabases::AddField(uint32_t handle, std::string_view name, uint32_t descriptor) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (name.empty()) return Status::Invalid("empty field name");
  LoadRecordsOf(h->table.id);
  Table table = h->table;
  s = session_->AddField(&table, name, descriptor);
  if (!s.ok()) return Logged(std::move(s));
  SchemaChanged(table);
  return Status::Ok();
}

Status MessageDatabases::DeleteField(uint32_t handle, std::string_view name) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  LoadRecordsOf(h->table.id);
  Table table = h->table;
  s = session_->DeleteField(&table, name);
  if (!s.ok()) return Logged(std::move(s));
  SchemaChanged(table);
  return Status::Ok();
}

Status MessageDatabases::FieldCount(uint32_t handle, uint32_t* count) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  *count = static_cast<uint32_t>(h->table.fields.size());
  return Status::Ok();
}

Status MessageDatabases::FieldIndex(uint32_t handle, std::string_view name, uint32_t* index) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  *index = 0;
  int found = FindField(h->table, name);
  if (found < 0) return Status::NotFound("no such field");
  *index = static_cast<uint32_t>(found);
  return Status::Ok();
}

Status MessageDatabases::FieldInfo(uint32_t handle, uint32_t index, std::string* name,
                                   uint32_t* descriptor) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (index >= h->table.fields.size()) return Status::NotFound("no field at that position");
  const Field& f = h->table.fields[index];
  *name = f.name;
  *descriptor = f.descriptor;
  return Status::Ok();
}

Status MessageDatabases::NewRecord(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  h->record = Handle::Record::kNew;
  h->row.id = 0;
  h->row.values.clear();
  h->row.loaded.clear();
  for (const Field& f : h->table.fields) h->row.values.push_back(DefaultValue(f.descriptor));
  h->changed.clear();
  return Status::Ok();
}

Status MessageDatabases::SetValue(uint32_t handle, std::string_view field, const Value& value) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (h->record == Handle::Record::kNone) return Status::NoRecord("no current record");
  int index = FindField(h->table, field);
  if (index < 0) {
    if (EqualsIgnoreCase(field, kIdFieldName)) return Status::Invalid("the record identity");
    return Status::NotFound("no such field");
  }
  h->row.values[index] = ToStorage(value, h->table.fields[index].descriptor);
  if (!h->row.loaded.empty()) h->row.loaded[index] = 1;
  bool seen = false;
  for (int c : h->changed) seen = seen || c == index;
  if (!seen) h->changed.push_back(index);
  return Status::Ok();
}

Status MessageDatabases::GetValue(uint32_t handle, std::string_view field, ValueForm form,
                                  Value* value) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (h->record == Handle::Record::kNone) return Status::NoRecord("no current record");
  Value identity;
  const Value* found = &identity;
  if (EqualsIgnoreCase(field, kIdFieldName)) {
    identity = h->row.id;
  } else {
    int index = FindField(h->table, field);
    if (index < 0) return Status::NotFound("no such field");
    s = LoadField(h, static_cast<size_t>(index));
    if (!s.ok()) return s;
    found = &h->row.values[index];
  }
  const Value& stored = *found;
  switch (form) {
    case ValueForm::kText: {
      // The caller's string keeps its buffer from one read to the next.
      std::string* text = std::get_if<std::string>(value);
      if (text == nullptr) text = &value->emplace<std::string>();
      if (const auto* stored_text = std::get_if<std::string>(&stored)) {
        text->assign(*stored_text);
      } else {
        *text = ValueToText(stored);
      }
      break;
    }
    case ValueForm::kSigned: *value = int64_t{ClampToInt32(ValueToInteger(stored))}; break;
    case ValueForm::kUnsigned: *value = int64_t{ToUint32(ValueToInteger(stored))}; break;
    case ValueForm::kFloat: *value = ValueToFloat(stored); break;
  }
  return Status::Ok();
}

Status MessageDatabases::AddRecord(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (h->record != Handle::Record::kNew) return Status::NoRecord("no new record");
  int64_t id = 0;
  s = session_->Insert(h->table, h->row.values, &id);
  if (!s.ok()) return Logged(std::move(s));
  h->row.id = id;
  h->record = Handle::Record::kStored;
  h->changed.clear();
  return Status::Ok();
}

Status MessageDatabases::UpdateRecord(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (h->record != Handle::Record::kStored) return Status::NoRecord("no stored record");
  s = session_->Update(h->table, h->row.id, h->changed, h->row.values);
  if (!s.ok()) return Logged(std::move(s));
  h->changed.clear();
  return Status::Ok();
}

Status MessageDatabases::DeleteRecord(uint32_t handle, int64_t id) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  s = session_->Delete(h->table, id);
  if (!s.ok()) return Logged(std::move(s));
  for (auto& [n, other] : handles_) {
    if (other->table.id == h->table.id && other->record == Handle::Record::kStored &&
        other->row.id == id) {
      other->record = Handle::Record::kNone;
    }
  }
  return Status::Ok();
}

Status MessageDatabases::DeleteAll(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  s = session_->DeleteAll(h->table);
  if (!s.ok()) return Logged(std::move(s));
  for (auto& [n, other] : handles_) {
    if (other->table.id == h->table.id && other->record == Handle::Record::kStored) {
      other->record = Handle::Record::kNone;
    }
  }
  return Status::Ok();
}

Status MessageDatabases::RecordCount(uint32_t handle, int64_t* count) {
  *count = 0;
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  return Logged(session_->CountRecords(h->table, count));
}

Status MessageDatabases::Search(uint32_t handle, std::string_view expression) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  h->cursor.reset();
  h->record = Handle::Record::kNone;
  // Until a search succeeds nothing matches: a loop that ignores the failure deletes nothing.
  h->search_failed = true;
  Query query;
  s = ParseQuery(expression, &query);
  if (!s.ok()) return Logged(std::move(s));
  std::unique_ptr<Cursor> cursor;
  s = session_->NewCursor(h->table, query, &cursor);
  if (!s.ok()) return Logged(std::move(s));
  h->query = std::move(query);
  h->cursor = std::move(cursor);
  h->search_failed = false;
  return Status::Ok();
}

Status MessageDatabases::ClearSearch(uint32_t handle) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  h->query = Query();
  h->search_failed = false;
  h->cursor.reset();
  h->record = Handle::Record::kNone;
  return Status::Ok();
}

Status MessageDatabases::SearchCount(uint32_t handle, int64_t* count) {
  *count = 0;
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (h->search_failed) return Status::Ok();
  s = EnsureCursor(h);
  if (!s.ok()) return s;
  return Logged(h->cursor->Count(count));
}

Status MessageDatabases::EnsureCursor(Handle* h) {
  if (h->cursor) return Status::Ok();
  Status s = session_->NewCursor(h->table, h->query, &h->cursor);
  if (!s.ok()) {
    // The search named a field that is gone.
    h->search_failed = true;
    return Logged(std::move(s));
  }
  return Status::Ok();
}

template <class F>
Status MessageDatabases::MoveWith(Handle* h, F move) {
  if (h->search_failed) return Status::NotFound("the last search failed");
  Status s = EnsureCursor(h);
  if (!s.ok()) return s;
  // The cursor fills the handle's record in place (reusing its buffers) and leaves it as it was
  // when there is no such record.
  s = move(h->cursor.get(), &h->row);
  if (s.IsNotFound()) return s;
  if (!s.ok()) {
    h->record = Handle::Record::kNone;
    return Logged(std::move(s));
  }
  h->record = Handle::Record::kStored;
  h->changed.clear();
  return Status::Ok();
}

Status MessageDatabases::Move(uint32_t handle, Direction direction) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  return MoveWith(h, [direction](Cursor* c, Row* row) {
    switch (direction) {
      case Direction::kFirst: return c->First(row);
      case Direction::kLast: return c->Last(row);
      case Direction::kNext: return c->Next(row);
      case Direction::kPrevious: break;
    }
    return c->Previous(row);
  });
}

Status MessageDatabases::MoveTo(uint32_t handle, int64_t id) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  return MoveWith(h, [id](Cursor* c, Row* row) { return c->MoveTo(id, row); });
}

Status MessageDatabases::Skip(uint32_t handle, uint32_t n) {
  Handle* h = nullptr;
  Status s = Lookup(handle, &h);
  if (!s.ok()) return s;
  if (n == 0) {
    // Staying put still answers as a move would when the search failed.
    if (h->search_failed) return Status::NotFound("the last search failed");
    return EnsureCursor(h);
  }
  return MoveWith(h, [n](Cursor* c, Row* row) { return c->Skip(n, row); });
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
