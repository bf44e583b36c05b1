// The database callback's slots, driven by hand as the module drives them, against a real store
// in a temporary folder. What the store does with the calls is tested in host/store; here: which
// slot means what, sizes and VBtS retries, null and wild slots, and the result codes.
//
// In-texts are copied into heap blocks of exactly length + 1 bytes and out-texts get buffers of
// exactly their capacity, so a call that reads or writes past the sizes it was given trips
// AddressSanitizer.
#include "host/bridge/database_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/bridge/result_codes.h"
#include "host/bridge/text_io.h"
#include "host/store/store_test_util.h"

namespace host::bridge {
namespace {

using store::testing::TempFolder;

constexpr uint32_t kIndexedText25 = 0x02060019;
constexpr uint32_t kUniqueText50 = 0x06060032;
constexpr uint32_t kInteger = 0x00020000;
constexpr uint32_t kUinteger = 0x00030000;
constexpr uint32_t kFloat = 0x00040000;

std::string CodeName(VYNCode code) {
  if (code == 0) return "0";
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(code >> shift));
  return s;
}

template <class T>
VYNSlot Ptr(T* p) {
  return reinterpret_cast<VYNSlot>(p);
}

// An in-text: exactly length + 1 heap bytes and its size word.
struct InText {
  explicit InText(std::string_view text) : bytes(new char[text.size() + 1]) {
    std::memcpy(bytes.get(), text.data(), text.size());
    bytes[text.size()] = '\0';
    size = static_cast<uint32_t>(text.size() + 1);
  }
  VYNSlot data() const { return reinterpret_cast<VYNSlot>(bytes.get()); }
  VYNSlot size_slot() { return reinterpret_cast<VYNSlot>(&size); }
  std::unique_ptr<char[]> bytes;
  uint32_t size;
};

// Makes the database calls of one message the way the module does, with real slots.
class Client {
 public:
  explicit Client(store::Databases* db) : db_(db) {}

  VYNCode Call(VYNCode s, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
               VYNSlot a5 = 0, VYNSlot a6 = 0) {
    return CallDatabase(db_, s, a1, a2, a3, a4, a5, a6);
  }

  VYNCode Ini() { return Call(VYN_VIni); }
  VYNCode Ini(std::string_view connection) {
    InText t(connection);
    return Call(VYN_VIni, 0, t.data(), t.size_slot());
  }
  VYNCode Trm() { return Call(VYN_VTrm); }
  VYNCode Open(std::string_view name, uint32_t* handle, uint32_t mode = VYN_OPEN_NORMAL) {
    InText n(name);
    InText empty("");
    return Call(VYN_VDOp, Ptr(handle), n.data(), n.size_slot(), empty.data(), empty.size_slot(),
                Ptr(&mode));
  }
  // Selectors that take only the handle: VDCl, VRCr, VRAd, VRUp, VRDA, VSCl, VMFR, VMLR, ...
  VYNCode Do(VYNCode selector, uint32_t handle) { return Call(selector, Ptr(&handle)); }
  // Selectors that take a name in-text: VDDl (no handle), VFDl, VSEc.
  VYNCode Named(VYNCode selector, uint32_t handle, std::string_view name) {
    InText n(name);
    return Call(selector, Ptr(&handle), n.data(), n.size_slot());
  }
  VYNCode AddField(uint32_t handle, std::string_view name, uint32_t descriptor) {
    InText n(name);
    return Call(VYN_VFAd, Ptr(&handle), n.data(), n.size_slot(), 0, 0, Ptr(&descriptor));
  }
  // VFCt, VRCt, VSRC: the count, or 12345 when the call fails.
  uint32_t CountOf(VYNCode selector, uint32_t handle) {
    uint32_t n = 12345;
    return Call(selector, Ptr(&handle), 0, 0, 0, 0, Ptr(&n)) == VYN_OK ? n : 12345;
  }
  VYNCode FieldIndex(uint32_t handle, std::string_view name, uint32_t* index) {
    InText n(name);
    return Call(VYN_VFFI, Ptr(&handle), n.data(), n.size_slot(), 0, 0, Ptr(index));
  }
  // VFII with the out-text rule; *descriptor gets the descriptor.
  VYNCode FieldInfo(uint32_t handle, uint32_t index, std::string* name, uint32_t* descriptor,
                    uint32_t capacity) {
    *descriptor = index;
    return OutTextCall(capacity, name, [&](VYNSlot buffer, VYNSlot size) {
      return Call(VYN_VFII, Ptr(&handle), buffer, size, 0, 0, Ptr(descriptor));
    });
  }
  VYNCode DatabaseName(uint32_t handle, std::string* name, uint32_t capacity) {
    return OutTextCall(capacity, name, [&](VYNSlot buffer, VYNSlot size) {
      return Call(VYN_VDNm, Ptr(&handle), buffer, size);
    });
  }

  VYNCode SetText(uint32_t handle, std::string_view field, std::string_view text) {
    InText n(field);
    InText v(text);
    uint32_t type = VYN_VALUE_TEXT;
    return Call(VYN_VFSV, Ptr(&handle), n.data(), n.size_slot(), v.data(), v.size_slot(),
                Ptr(&type));
  }
  template <class T>
  VYNCode SetNumber(uint32_t handle, std::string_view field, T value, uint32_t type) {
    InText n(field);
    auto bytes = std::make_unique<T>(value);
    uint32_t size = sizeof(T);
    return Call(VYN_VFSV, Ptr(&handle), n.data(), n.size_slot(), Ptr(bytes.get()), Ptr(&size),
                Ptr(&type));
  }
  // VFGV as text with the out-text rule: initial capacity, one retry on VBtS.
  VYNCode GetText(uint32_t handle, std::string_view field, std::string* out,
                  uint32_t capacity = 64) {
    InText n(field);
    uint32_t type = VYN_VALUE_TEXT;
    return OutTextCall(capacity, out, [&](VYNSlot buffer, VYNSlot size) {
      return Call(VYN_VFGV, Ptr(&handle), n.data(), n.size_slot(), buffer, size, Ptr(&type));
    });
  }
  std::string Text(uint32_t handle, std::string_view field) {
    std::string out;
    VYNCode code = GetText(handle, field, &out);
    return code == VYN_OK ? out : "!" + CodeName(code);
  }
  template <class T>
  VYNCode GetNumber(uint32_t handle, std::string_view field, T* value, uint32_t type) {
    InText n(field);
    auto bytes = std::make_unique<T>();
    uint32_t size = sizeof(T);
    VYNCode code = Call(VYN_VFGV, Ptr(&handle), n.data(), n.size_slot(), Ptr(bytes.get()),
                        Ptr(&size), Ptr(&type));
    *value = *bytes;
    return code;
  }
  // VRDl, VMTR.
  template <class T>
  VYNCode Numbered(VYNCode selector, uint32_t handle, T number, uint32_t type) {
    uint32_t size = 4;
    return Call(selector, Ptr(&handle), Ptr(&number), Ptr(&size), 0, 0, Ptr(&type));
  }
  VYNCode Jump(uint32_t handle, uint32_t n) {
    return Call(VYN_VMJp, Ptr(&handle), 0, 0, 0, 0, Ptr(&n));
  }

  // Runs an out-text call the way the module does: exactly capacity bytes, then once more with
  // exactly the size asked for.
  template <class F>
  VYNCode OutTextCall(uint32_t capacity, std::string* out, F call) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
      uint32_t size = capacity;
      VYNCode code = call(Ptr(buffer.get()), Ptr(&size));
      if (code == VYN_VBtS && attempt == 0) {
        capacity = size;
        continue;
      }
      if (code == VYN_OK) out->assign(buffer.get(), size);
      return code;
    }
    return VYN_VBtS;
  }

 private:
  store::Databases* db_;
};

class DatabaseCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store::StoreConfig config;
    config.data_folder = folder_.path() / "data";
    config.data_sources = {{"Other", "sqlite", "other.sqlite3"},
                           {"Server", "postgresql", "host=localhost"},
                           {"Broken", "sqlite", "/nonexistent/folder/store.sqlite3"}};
    service_ = store::DatabaseService::Open(config, &error);
    ASSERT_NE(nullptr, service_) << error;
    databases_ = service_->NewDatabases(store::SessionKind::kRead);
    db_ = Client(databases_.get());
  }

  // A session with a People database (Name unique, Votes, Count) holding ann (1) and bob (2).
  uint32_t OpenPeople() {
    uint32_t h = 0;
    EXPECT_EQ(0u, db_.Ini());
    EXPECT_EQ(0u, db_.Open("__VYNDB__People__", &h, VYN_OPEN_DEFINE));
    EXPECT_EQ(0u, db_.AddField(h, "Name", kUniqueText50));
    EXPECT_EQ(0u, db_.AddField(h, "Votes", kInteger));
    EXPECT_EQ(0u, db_.AddField(h, "Count", kUinteger));
    for (const char* name : {"ann", "bob"}) {
      EXPECT_EQ(0u, db_.Do(VYN_VRCr, h));
      EXPECT_EQ(0u, db_.SetText(h, "Name", name));
      EXPECT_EQ(0u, db_.Do(VYN_VRAd, h));
    }
    return h;
  }

  TempFolder folder_;
  std::unique_ptr<store::DatabaseService> service_;
  std::unique_ptr<store::Databases> databases_;
  Client db_{nullptr};
};

// Every selector reads its slots where the module puts them and answers as the module expects.
TEST_F(DatabaseCallsTest, EverySelectorReadsAndAnswersItsSlots) {
  // The connection text is "source,user,password": only the source chooses the store.
  ASSERT_EQ(0u, db_.Ini("Other,user,pass,with,commas"));
  ASSERT_EQ(0u, db_.Ini());  // a nested start joins
  uint32_t h = 0;
  ASSERT_EQ(0u, db_.Open("__VYNDB__Quiz__", &h, VYN_OPEN_DEFINE));
  EXPECT_EQ(0u, db_.CountOf(VYN_VFCt, h));
  const std::string long_name(40, 'L');  // longer than the 32-byte first buffer
  ASSERT_EQ(0u, db_.AddField(h, "Name", kIndexedText25));
  ASSERT_EQ(0u, db_.AddField(h, long_name, 0x02060020));
  ASSERT_EQ(0u, db_.AddField(h, "Votes", kInteger));
  ASSERT_EQ(0u, db_.AddField(h, "Count", kUinteger));
  ASSERT_EQ(0u, db_.AddField(h, "Ratio", kFloat));
  EXPECT_EQ(5u, db_.CountOf(VYN_VFCt, h));

  // Out-texts longer than the first buffer: VBtS with the need, then the retry fits.
  std::string name;
  ASSERT_EQ(0u, db_.DatabaseName(h, &name, 8));
  EXPECT_EQ("__VYNDB__Quiz__", name);
  uint32_t descriptor = 0;
  ASSERT_EQ(0u, db_.FieldInfo(h, 1, &name, &descriptor, 32));
  EXPECT_EQ(long_name, name);
  EXPECT_EQ(0x02060020u, descriptor);
  EXPECT_EQ(VYN_VNtF, db_.FieldInfo(h, 5, &name, &descriptor, 32));
  uint32_t index = 99;
  ASSERT_EQ(0u, db_.FieldIndex(h, "votes", &index));
  EXPECT_EQ(2u, index);
  EXPECT_EQ(VYN_VNtF, db_.FieldIndex(h, "Missing", &index));
  EXPECT_EQ(0u, index);

  // Values in each form, and a text longer than the first buffer.
  const std::string long_text(100, 't');
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(0u, db_.Do(VYN_VRCr, h));
    ASSERT_EQ(0u, db_.SetText(h, "Name", i == 1 ? long_text : "n" + std::to_string(i)));
    ASSERT_EQ(0u, db_.SetNumber(h, "Votes", int32_t{-7 * i}, VYN_VALUE_SIGNED));
    ASSERT_EQ(0u, db_.SetNumber(h, "Count", uint32_t{4000000000u}, VYN_VALUE_UNSIGNED));
    ASSERT_EQ(0u, db_.SetNumber(h, "Ratio", 0.25 * i, VYN_VALUE_FLOAT));
    ASSERT_EQ(0u, db_.Do(VYN_VRAd, h));
  }
  EXPECT_EQ(3u, db_.CountOf(VYN_VRCt, h));
  ASSERT_EQ(0u, db_.Do(VYN_VMFR, h));
  EXPECT_EQ(long_text, db_.Text(h, "Name"));
  int32_t votes = 0;
  ASSERT_EQ(0u, db_.GetNumber(h, "Votes", &votes, VYN_VALUE_SIGNED));
  EXPECT_EQ(-7, votes);
  uint32_t count = 0;
  ASSERT_EQ(0u, db_.GetNumber(h, "Count", &count, VYN_VALUE_UNSIGNED));
  EXPECT_EQ(4000000000u, count);
  double ratio = 0;
  ASSERT_EQ(0u, db_.GetNumber(h, "Ratio", &ratio, VYN_VALUE_FLOAT));
  EXPECT_EQ(0.25, ratio);
  int32_t id = 0;
  ASSERT_EQ(0u, db_.GetNumber(h, "VYNIDFIELD", &id, VYN_VALUE_SIGNED));
  EXPECT_EQ(1, id);
  ASSERT_EQ(0u, db_.SetNumber(h, "Votes", int32_t{70}, VYN_VALUE_SIGNED));
  ASSERT_EQ(0u, db_.Do(VYN_VRUp, h));

  // Moves: each end answers as the module expects; record numbers come signed or unsigned.
  EXPECT_EQ(VYN_VBOF, db_.Do(VYN_VMPR, h));
  ASSERT_EQ(0u, db_.Do(VYN_VMNR, h));
  EXPECT_EQ("n2", db_.Text(h, "Name"));
  ASSERT_EQ(0u, db_.Do(VYN_VMLR, h));
  EXPECT_EQ(VYN_VEOF, db_.Do(VYN_VMNR, h));
  ASSERT_EQ(0u, db_.Do(VYN_VMFR, h));
  EXPECT_EQ(0u, db_.Jump(h, 2));
  EXPECT_EQ("n3", db_.Text(h, "Name"));
  EXPECT_EQ(VYN_VEOF, db_.Jump(h, 1));
  ASSERT_EQ(0u, db_.Numbered(VYN_VMTR, h, int32_t{2}, VYN_VALUE_SIGNED));
  EXPECT_EQ("n2", db_.Text(h, "Name"));
  EXPECT_EQ(VYN_VNtF, db_.Numbered(VYN_VMTR, h, int32_t{-1}, VYN_VALUE_SIGNED));
  EXPECT_EQ(VYN_VNtF, db_.Numbered(VYN_VMTR, h, uint32_t{0xFFFFFFFF}, VYN_VALUE_UNSIGNED));

  // Searches.
  ASSERT_EQ(0u, db_.Named(VYN_VSEc, h, "Votes<'-20'"));
  EXPECT_EQ(1u, db_.CountOf(VYN_VSRC, h));
  ASSERT_EQ(0u, db_.Do(VYN_VMFR, h));
  EXPECT_EQ("n3", db_.Text(h, "Name"));
  ASSERT_EQ(0u, db_.Do(VYN_VSCl, h));
  EXPECT_EQ(3u, db_.CountOf(VYN_VSRC, h));

  // Deletes: by number, a field, all, the database; a handle on a deleted database only closes.
  ASSERT_EQ(0u, db_.Numbered(VYN_VRDl, h, uint32_t{3}, VYN_VALUE_UNSIGNED));
  EXPECT_EQ(VYN_VNtF, db_.Numbered(VYN_VRDl, h, int32_t{3}, VYN_VALUE_SIGNED));
  ASSERT_EQ(0u, db_.Named(VYN_VFDl, h, long_name));
  EXPECT_EQ(4u, db_.CountOf(VYN_VFCt, h));
  ASSERT_EQ(0u, db_.Do(VYN_VRDA, h));
  EXPECT_EQ(0u, db_.CountOf(VYN_VRCt, h));
  InText quiz("__vyndb__quiz__");
  ASSERT_EQ(0u, db_.Call(VYN_VDDl, 0, quiz.data(), quiz.size_slot()));
  EXPECT_EQ(kCodeBadHandle, db_.Do(VYN_VMFR, h));
  EXPECT_EQ(0u, db_.Do(VYN_VDCl, h));
  ASSERT_EQ(0u, db_.Trm());
  ASSERT_EQ(0u, db_.Trm());
}

// Each failure reaches the module as its own code.
TEST_F(DatabaseCallsTest, FailuresBecomeResultCodes) {
  EXPECT_EQ(kCodeUnknownDataSource, db_.Ini("Nowhere,user,secret"));
  EXPECT_EQ(kCodeUnsupportedSource, db_.Ini("Server"));
  EXPECT_EQ(kCodeStoreFailure, db_.Ini("Broken"));
  EXPECT_EQ(kCodeNoSession, db_.Trm());
  uint32_t h = 1;
  EXPECT_EQ(kCodeNoSession, db_.Open("__VYNDB__X__", &h));
  EXPECT_EQ(kCodeNoSession, db_.Do(VYN_VMFR, h));
  EXPECT_EQ(kCodeNoSession, db_.Call(VYN_CODE('V', 'X', 'x', 'x'), Ptr(&h)));
  h = OpenPeople();
  std::string text;
  static const struct {
    const char* what;
    std::function<VYNCode(Client&, uint32_t)> call;
    VYNCode want;
  } kCases[] = {
      {"field exists", [](Client& c, uint32_t h) { return c.AddField(h, "NAME", kInteger); },
       kCodeFieldExists},
      {"empty field name", [](Client& c, uint32_t h) { return c.AddField(h, "", kInteger); },
       kCodeBadArgument},
      {"search syntax", [](Client& c, uint32_t h) { return c.Named(VYN_VSEc, h, "Name='"); },
       kCodeQuerySyntax},
      {"search field", [](Client& c, uint32_t h) { return c.Named(VYN_VSEc, h, "Nme='a'"); },
       kCodeQueryField},
      {"no record after a failed search",
       [](Client& c, uint32_t h) {
         std::string t;
         return c.GetText(h, "Name", &t);
       },
       kCodeNoRecord},
      {"move after a failed search", [](Client& c, uint32_t h) { return c.Do(VYN_VMFR, h); },
       VYN_VEOF},
      {"update without a record", [](Client& c, uint32_t h) { return c.Do(VYN_VRUp, h); },
       kCodeNoRecord},
      {"duplicate of a unique field",
       [](Client& c, uint32_t h) {
         c.Do(VYN_VRCr, h);
         c.SetText(h, "Name", "ANN");
         return c.Do(VYN_VRAd, h);
       },
       VYN_VUnq},
      {"the record identity", [](Client& c, uint32_t h) { return c.SetText(h, "VYNIDFIELD", "7"); },
       kCodeBadArgument},
      {"no such field", [](Client& c, uint32_t h) { return c.SetText(h, "Nope", "7"); }, VYN_VNtF},
      {"unknown selector",
       [](Client& c, uint32_t h) { return c.Call(VYN_CODE('V', 'X', 'x', 'x'), Ptr(&h)); },
       VYN_VUnF},
      {"handle slot null", [](Client& c, uint32_t) { return c.Call(VYN_VMFR, 0); }, kCodeBadHandle},
      {"handle not open", [](Client& c, uint32_t h) { return c.Do(VYN_VMFR, h + 100); },
       kCodeBadHandle},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CodeName(c.want), CodeName(c.call(db_, h))) << c.what;
  }
  EXPECT_EQ(0u, db_.Trm());
}

TEST_F(DatabaseCallsTest, OutTextAsksForTheSizeItNeeds) {
  uint32_t h = OpenPeople();
  ASSERT_EQ(0u, db_.Do(VYN_VRCr, h));
  const std::string value(100, 'x');
  ASSERT_EQ(0u, db_.SetText(h, "Name", value));
  ASSERT_EQ(0u, db_.Do(VYN_VRAd, h));
  InText field("Name");
  uint32_t type = VYN_VALUE_TEXT;
  for (uint32_t capacity : {0u, 1u, 64u, 99u, 100u, 101u}) {
    std::unique_ptr<char[]> buffer(new char[capacity + 1]);
    std::memset(buffer.get(), '#', capacity + 1);
    uint32_t size = capacity;
    VYNCode code = db_.Call(VYN_VFGV, Ptr(&h), field.data(), field.size_slot(), Ptr(buffer.get()),
                            Ptr(&size), Ptr(&type));
    EXPECT_EQ(100u, size) << capacity;
    if (capacity < 100) {
      EXPECT_EQ(VYN_VBtS, code) << capacity;
      EXPECT_EQ('#', buffer[0]) << "nothing written when it does not fit";
    } else {
      EXPECT_EQ(0u, code) << capacity;
      EXPECT_EQ(value, std::string(buffer.get(), size));
    }
    EXPECT_EQ('#', buffer[capacity]) << "never past the capacity " << capacity;
  }
  // A null buffer is answered as every out-text answers it: the need, and nothing written.
  uint32_t size = 200;
  EXPECT_EQ(VYN_VBtS, db_.Call(VYN_VFGV, Ptr(&h), field.data(), field.size_slot(), 0, Ptr(&size),
                               Ptr(&type)));
  EXPECT_EQ(100u, size);
  // Numbers need their 4 or 8 bytes, null buffer or not.
  int32_t n = 0;
  type = VYN_VALUE_SIGNED;
  InText votes("Votes");
  for (VYNSlot buffer : {Ptr(&n), VYNSlot{0}}) {
    size = buffer == 0 ? 8 : 2;
    EXPECT_EQ(VYN_VBtS, db_.Call(VYN_VFGV, Ptr(&h), votes.data(), votes.size_slot(), buffer,
                                 Ptr(&size), Ptr(&type)));
    EXPECT_EQ(4u, size);
  }
  EXPECT_EQ(0u, db_.Trm());
}

// A slot the module cannot have meant is refused with kCodeBadArgument before anything is done,
// for every in-text reader: a size word far beyond kMaxInTextBytes is not trusted even when the
// bytes are there.
TEST_F(DatabaseCallsTest, UnusableSlotsAreRefused) {
  uint32_t h = OpenPeople();
  ASSERT_EQ(0u, db_.Do(VYN_VMFR, h));
  // A real block one byte over the limit, so that a reader that trusted the size would run
  // (and answer something else) rather than crash.
  const std::vector<char> wild_bytes(kMaxInTextBytes + 1, 'a');
  const VYNSlot wild = Ptr(wild_bytes.data());
  uint32_t wild_size = kMaxInTextBytes + 1;
  uint32_t zero = 0;
  InText name("Name");
  InText db_name("__VYNDB__X__");
  uint32_t text_type = VYN_VALUE_TEXT;
  uint32_t signed_type = VYN_VALUE_SIGNED;
  uint32_t unknown_type = 0x60000000;
  uint32_t four = 4;
  uint32_t two = 2;
  uint32_t bad = 0;
  uint32_t mode = 7;
  int16_t small = 3;
  int32_t n = 3;
  char out[64];
  uint32_t out_size = sizeof out;
  const struct {
    const char* what;
    VYNCode selector;
    VYNSlot a1, a2, a3, a4, a5, a6;
  } kCases[] = {
      {"VIni wild connection", VYN_VIni, 0, wild, Ptr(&wild_size), 0, 0, 0},
      {"VDOp wild name", VYN_VDOp, Ptr(&bad), wild, Ptr(&wild_size), 0, 0, 0},
      {"VDOp no handle slot", VYN_VDOp, 0, db_name.data(), db_name.size_slot(), 0, 0, 0},
      {"VDOp name size 0", VYN_VDOp, Ptr(&bad), db_name.data(), Ptr(&zero), 0, 0, 0},
      {"VDOp unknown mode", VYN_VDOp, Ptr(&bad), db_name.data(), db_name.size_slot(), 0, 0,
       Ptr(&mode)},
      {"VDDl wild name", VYN_VDDl, 0, wild, Ptr(&wild_size), 0, 0, 0},
      {"VFAd wild name", VYN_VFAd, Ptr(&h), wild, Ptr(&wild_size), 0, 0, Ptr(&four)},
      {"VFAd no descriptor", VYN_VFAd, Ptr(&h), name.data(), name.size_slot(), 0, 0, 0},
      {"VFDl wild name", VYN_VFDl, Ptr(&h), wild, Ptr(&wild_size), 0, 0, 0},
      {"VFFI wild name", VYN_VFFI, Ptr(&h), wild, Ptr(&wild_size), 0, 0, Ptr(&bad)},
      {"VFFI no index slot", VYN_VFFI, Ptr(&h), name.data(), name.size_slot(), 0, 0, 0},
      {"VFII no index slot", VYN_VFII, Ptr(&h), Ptr(out), Ptr(&out_size), 0, 0, 0},
      {"VFCt no count slot", VYN_VFCt, Ptr(&h), 0, 0, 0, 0, 0},
      {"VRCt no count slot", VYN_VRCt, Ptr(&h), 0, 0, 0, 0, 0},
      {"VSRC no count slot", VYN_VSRC, Ptr(&h), 0, 0, 0, 0, 0},
      {"VDNm no size slot", VYN_VDNm, Ptr(&h), Ptr(out), 0, 0, 0, 0},
      {"VFSV wild field", VYN_VFSV, Ptr(&h), wild, Ptr(&wild_size), Ptr(&n), Ptr(&four),
       Ptr(&signed_type)},
      {"VFSV wild text value", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(), wild,
       Ptr(&wild_size), Ptr(&text_type)},
      {"VFSV text size 0", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(), Ptr(&n), Ptr(&zero),
       Ptr(&text_type)},
      {"VFSV number smaller than its form", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(),
       Ptr(&small), Ptr(&two), Ptr(&signed_type)},
      {"VFSV null value", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(), 0, Ptr(&four),
       Ptr(&signed_type)},
      {"VFSV unknown form", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(), Ptr(&n), Ptr(&four),
       Ptr(&unknown_type)},
      {"VFSV no type slot", VYN_VFSV, Ptr(&h), name.data(), name.size_slot(), Ptr(&n), Ptr(&four),
       0},
      {"VFGV wild field", VYN_VFGV, Ptr(&h), wild, Ptr(&wild_size), Ptr(out), Ptr(&out_size),
       Ptr(&text_type)},
      {"VFGV unknown form", VYN_VFGV, Ptr(&h), name.data(), name.size_slot(), Ptr(out),
       Ptr(&out_size), Ptr(&unknown_type)},
      {"VFGV no size slot", VYN_VFGV, Ptr(&h), name.data(), name.size_slot(), Ptr(out), 0,
       Ptr(&text_type)},
      {"VSEc wild expression", VYN_VSEc, Ptr(&h), wild, Ptr(&wild_size), 0, 0, 0},
      {"VSEc null expression", VYN_VSEc, Ptr(&h), 0, 0, 0, 0, 0},
      {"VRDl number size 2", VYN_VRDl, Ptr(&h), Ptr(&n), Ptr(&two), 0, 0, 0},
      {"VRDl no number", VYN_VRDl, Ptr(&h), 0, Ptr(&four), 0, 0, 0},
      {"VMTR no size slot", VYN_VMTR, Ptr(&h), Ptr(&n), 0, 0, 0, 0},
      {"VMJp no count slot", VYN_VMJp, Ptr(&h), 0, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    VYNCode code = db_.Call(c.selector, c.a1, c.a2, c.a3, c.a4, c.a5, c.a6);
    EXPECT_EQ(CodeName(kCodeBadArgument), CodeName(code)) << c.what;
  }
  // Nothing was changed by the refused calls, and the session still commits.
  EXPECT_EQ("ann", db_.Text(h, "Name"));
  EXPECT_EQ(3u, db_.CountOf(VYN_VFCt, h));
  EXPECT_EQ(2u, db_.CountOf(VYN_VRCt, h));
  EXPECT_EQ(0u, db_.Trm());
}

}  // namespace
}  // namespace host::bridge
