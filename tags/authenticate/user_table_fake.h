// Test support: the user database kept in memory behind the database callback, so that the gate
// and the modes can be tested with a pinned clock against real records. It answers the services
// the tag uses and understands exactly one search form, Field='value' with quotes doubled inside
// the value; any other expression fails with VGen, as a malformed one fails in a real store (so
// a quote that reaches it undoubled shows up). Text comparisons of the search ignore ASCII case,
// as the host's do. Header-only and test-only.
#ifndef VYN_TAGS_AUTHENTICATE_USER_TABLE_FAKE_H_
#define VYN_TAGS_AUTHENTICATE_USER_TABLE_FAKE_H_

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "module/fake_host.h"
#include "vyn/abi.h"

namespace tags::authenticate::testing {

class UserTable {
 public:
  struct Record {
    int32_t id = 0;
    std::map<std::string, std::string> values;  // integers as decimal text
  };

  // The module's requests go to this table; everything else to the fake host.
  explicit UserTable(module::testing::FakeHost* host) {
    context_ = *host->Context(VYN_VTag);
    context_.database_callback = &UserTable::Callback;
    Active() = this;
  }
  ~UserTable() { Active() = nullptr; }
  UserTable(const UserTable&) = delete;
  UserTable& operator=(const UserTable&) = delete;

  const VYNRequestContext* Context() const { return &context_; }

  // Adds a record directly, as if stored long ago.
  void Add(const std::map<std::string, std::string>& values) {
    Record r;
    r.id = next_id_++;
    r.values = values;
    records.push_back(r);
  }

  std::vector<Record> records;
  std::vector<std::string> searches;  // every expression sent

 private:
  static UserTable*& Active() {
    static UserTable* active = nullptr;
    return active;
  }

  static std::string Text(VYNSlot bytes, VYNSlot size) {
    const uint32_t n = *reinterpret_cast<const uint32_t*>(size);
    return std::string(reinterpret_cast<const char*>(bytes), n == 0 ? 0 : n - 1);
  }

  static bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
      if (up(a[i]) != up(b[i])) return false;
    }
    return true;
  }

  // Field='value' and nothing else; the value's doubled quotes are undone.
  static bool Parse(const std::string& expression, std::string* field, std::string* value) {
    const size_t eq = expression.find("='");
    if (eq == std::string::npos || eq == 0) return false;
    *field = expression.substr(0, eq);
    value->clear();
    size_t i = eq + 2;
    for (; i < expression.size(); ++i) {
      if (expression[i] != '\'') {
        value->push_back(expression[i]);
      } else if (i + 1 < expression.size() && expression[i + 1] == '\'') {
        value->push_back('\'');
        ++i;
      } else {
        break;
      }
    }
    return i + 1 == expression.size();  // the closing quote ends the expression
  }

  Record* Current() {
    if (position_ >= cursor_.size()) return nullptr;
    for (Record& r : records) {
      if (r.id == cursor_[position_]) return &r;
    }
    return nullptr;
  }

  VYNCode Answer(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4, VYNSlot a5,
                 VYNSlot a6) {
    switch (selector) {
      case VYN_VIni:
      case VYN_VTrm:
      case VYN_VDCl: return VYN_OK;
      case VYN_VDOp: *reinterpret_cast<uint32_t*>(a1) = 1; return VYN_OK;
      case VYN_VFCt: *reinterpret_cast<uint32_t*>(a6) = 8; return VYN_OK;
      case VYN_VSCl:
        cursor_.clear();
        for (const Record& r : records) cursor_.push_back(r.id);
        position_ = 0;
        return VYN_OK;
      case VYN_VSEc: {
        const std::string expression = Text(a2, a3);
        searches.push_back(expression);
        std::string field, value;
        if (!Parse(expression, &field, &value)) return VYN_VGen;
        cursor_.clear();
        position_ = 0;
        for (const Record& r : records) {
          auto it = r.values.find(field);
          if (SameText(it == r.values.end() ? "" : it->second, value)) cursor_.push_back(r.id);
        }
        return VYN_OK;
      }
      case VYN_VMFR: position_ = 0; return cursor_.empty() ? VYN_VEOF : VYN_OK;
      case VYN_VMNR:
        if (position_ + 1 >= cursor_.size()) return VYN_VEOF;
        ++position_;
        return VYN_OK;
      case VYN_VRCr:
        pending_ = Record();
        editing_ = &pending_;
        return VYN_OK;
      case VYN_VRAd:
        for (const Record& r : records) {
          if (SameText(r.values.at("Username"), pending_.values["Username"])) return VYN_VUnq;
        }
        pending_.id = next_id_++;
        records.push_back(pending_);
        editing_ = nullptr;
        return VYN_OK;
      case VYN_VRUp:
        if (editing_ == nullptr) return VYN_VGen;
        if (Record* r = Current()) *r = *editing_;
        return VYN_OK;
      case VYN_VRDl: {
        const int32_t id = *reinterpret_cast<const int32_t*>(a2);
        for (auto it = records.begin(); it != records.end(); ++it) {
          if (it->id == id) {
            records.erase(it);
            return VYN_OK;
          }
        }
        return VYN_VNtF;
      }
      case VYN_VFSV: {
        Record* r = editing_;
        if (r == nullptr) {
          Record* current = Current();
          if (current == nullptr) return VYN_VGen;
          updated_ = *current;
          editing_ = &updated_;
          r = editing_;
        }
        const std::string field = Text(a2, a3);
        const uint32_t type = *reinterpret_cast<const uint32_t*>(a6);
        if (type == VYN_VALUE_TEXT) {
          r->values[field] = Text(a4, a5);
        } else {
          r->values[field] = std::to_string(*reinterpret_cast<const int32_t*>(a4));
        }
        return VYN_OK;
      }
      case VYN_VFGV: {
        const Record* r = Current();
        if (r == nullptr) return VYN_VGen;
        const std::string field = Text(a2, a3);
        std::string value;
        if (field == "VYNIDFIELD") {
          value = std::to_string(r->id);
        } else {
          auto it = r->values.find(field);
          if (it == r->values.end()) return VYN_VNtF;
          value = it->second;
        }
        uint32_t* size = reinterpret_cast<uint32_t*>(a5);
        if (*reinterpret_cast<const uint32_t*>(a6) == VYN_VALUE_TEXT) {
          if (value.size() > *size) {
            *size = static_cast<uint32_t>(value.size());
            return VYN_VBtS;
          }
          std::memcpy(reinterpret_cast<char*>(a4), value.data(), value.size());
          *size = static_cast<uint32_t>(value.size());
        } else {
          const int32_t number = static_cast<int32_t>(std::stol(value.empty() ? "0" : value));
          std::memcpy(reinterpret_cast<char*>(a4), &number, 4);
          *size = 4;
        }
        return VYN_OK;
      }
      default: return VYN_VUnF;
    }
  }

  static VYNCode Callback(void*, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                          VYNSlot a5, VYNSlot a6) {
    VYNCode result = Active()->Answer(selector, a1, a2, a3, a4, a5, a6);
    // A changed record is stored by VRUp or VRAd; the next search starts over.
    if (selector == VYN_VRUp || selector == VYN_VSEc || selector == VYN_VSCl) {
      Active()->editing_ = nullptr;
    }
    return result;
  }

  VYNRequestContext context_{};
  std::vector<int32_t> cursor_;
  size_t position_ = 0;
  Record pending_, updated_;
  Record* editing_ = nullptr;
  int32_t next_id_ = 1;
};

}  // namespace tags::authenticate::testing

#endif  // VYN_TAGS_AUTHENTICATE_USER_TABLE_FAKE_H_
