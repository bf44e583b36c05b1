// Test helpers: a temporary data folder and a thin client that calls the database services the
// way the module does, with real slots. In-texts are copied into heap blocks of exactly
// length + 1 bytes and out-texts get buffers of exactly their capacity, so a service that reads
// or writes past the sizes it was given trips AddressSanitizer.
#ifndef VYN_HOST_STORE_STORE_TEST_UTIL_H_
#define VYN_HOST_STORE_STORE_TEST_UTIL_H_

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/store/database_service.h"
#include "vyn/abi.h"

namespace host::store::testing {

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vynstore.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

template <class T>
VYNSlot Ptr(T* p) {
  return reinterpret_cast<VYNSlot>(p);
}

// Calls the services of one DatabaseCalls.
class Client {
 public:
  explicit Client(DatabaseCalls* calls) : calls_(calls) {}

  VYNCode Call(VYNCode s, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
               VYNSlot a5 = 0, VYNSlot a6 = 0) {
    return calls_->Call(s, a1, a2, a3, a4, a5, a6);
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
  VYNCode DropDatabase(std::string_view name) {
    InText n(name);
    return Call(VYN_VDDl, 0, n.data(), n.size_slot());
  }
  VYNCode AddField(uint32_t handle, std::string_view name, uint32_t descriptor) {
    InText n(name);
    return Call(VYN_VFAd, Ptr(&handle), n.data(), n.size_slot(), 0, 0, Ptr(&descriptor));
  }
  VYNCode DeleteField(uint32_t handle, std::string_view name) {
    InText n(name);
    return Call(VYN_VFDl, Ptr(&handle), n.data(), n.size_slot());
  }
  // VFCt, VRCt, VSRC.
  VYNCode Count(VYNCode selector, uint32_t handle, uint32_t* count) {
    *count = 12345;
    return Call(selector, Ptr(&handle), 0, 0, 0, 0, Ptr(count));
  }
  uint32_t CountOf(VYNCode selector, uint32_t handle) {
    uint32_t n = 0;
    Count(selector, handle, &n);
    return n;
  }
  VYNCode FieldIndex(uint32_t handle, std::string_view name, uint32_t* index) {
    InText n(name);
    return Call(VYN_VFFI, Ptr(&handle), n.data(), n.size_slot(), 0, 0, Ptr(index));
  }
  // VFII with the out-text rule; *descriptor gets the descriptor.
  VYNCode FieldInfo(uint32_t handle, uint32_t index, std::string* name, uint32_t* descriptor,
                    uint32_t capacity = 32) {
    return OutTextCall(capacity, name, [&](VYNSlot buffer, VYNSlot size) {
      *descriptor = index;
      return Call(VYN_VFII, Ptr(&handle), buffer, size, 0, 0, Ptr(descriptor));
    });
  }
  VYNCode DatabaseName(uint32_t handle, std::string* name, uint32_t capacity = 32) {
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
  VYNCode SetSigned(uint32_t h, std::string_view f, int32_t v) {
    return SetNumber(h, f, v, VYN_VALUE_SIGNED);
  }
  VYNCode SetUnsigned(uint32_t h, std::string_view f, uint32_t v) {
    return SetNumber(h, f, v, VYN_VALUE_UNSIGNED);
  }
  VYNCode SetFloat(uint32_t h, std::string_view f, double v) {
    return SetNumber(h, f, v, VYN_VALUE_FLOAT);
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
    return GetText(handle, field, &out) == VYN_OK ? out : "<failed>";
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
  int32_t Signed(uint32_t h, std::string_view f) {
    int32_t v = -999;
    return GetNumber(h, f, &v, VYN_VALUE_SIGNED) == VYN_OK ? v : -999;
  }
  uint32_t Unsigned(uint32_t h, std::string_view f) {
    uint32_t v = 999;
    return GetNumber(h, f, &v, VYN_VALUE_UNSIGNED) == VYN_OK ? v : 999;
  }
  double Float(uint32_t h, std::string_view f) {
    double v = -999;
    return GetNumber(h, f, &v, VYN_VALUE_FLOAT) == VYN_OK ? v : -999;
  }

  VYNCode Search(uint32_t handle, std::string_view expression) {
    InText e(expression);
    return Call(VYN_VSEc, Ptr(&handle), e.data(), e.size_slot());
  }
  // VRDl, VMTR.
  VYNCode Numbered(VYNCode selector, uint32_t handle, int32_t number) {
    uint32_t size = 4;
    uint32_t type = VYN_VALUE_SIGNED;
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
  DatabaseCalls* calls_;
};

}  // namespace host::store::testing

#endif  // VYN_HOST_STORE_STORE_TEST_UTIL_H_
