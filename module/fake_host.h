// A scripted host for testing the module's side of the boundary: it answers the host callback
// from maps the test fills in, records every call with its decoded texts and size words, and
// counts the blocks the module allocates through it. The database callback is recorded (selector,
// the in-text at a2/a3 or the out-text capacity, the words behind a6) and answered from a script
// of results per selector, success by default; the out-texts it knows (database name, field
// names, text values of fields) are answered by the out-text rule when the test gives them.
// Test-only; header-only so that it is not part of the module.
#ifndef VYN_MODULE_FAKE_HOST_H_
#define VYN_MODULE_FAKE_HOST_H_

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vyn/abi.h"

namespace module::testing {

inline std::string CodeText(VYNCode code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(code >> (24 - 8 * i));
  return text;
}

class FakeHost {
 public:
  struct Call {
    VYNCode selector;
    std::vector<std::string> texts;  // in-texts as sent (without the NUL), in slot order
    std::vector<uint32_t> sizes;     // the size words sent with them / capacities of out-texts
    uint32_t word = 0;               // the word behind a5 (flags, option, index), if any
  };

  // Scripted answers. An absent key makes the service fail with VNtF.
  std::string tag_name = "vynGuestbookDB";
  std::string action_name = "Quiz";
  std::string body;
  std::map<std::string, std::vector<std::string>> parameters;  // occurrences by option word
  std::map<std::string, std::string> form, cgi, cookies, page_vars, preferences;
  std::vector<std::pair<std::string, std::string>> positional_form;
  std::string rewritten_action;  // written back at VRfA when not empty
  std::string resolved_path;     // written back at VRCP; VNAu when empty
  std::string virtual_host = "www.example.test";
  std::string files_folder = "/srv/vyn/files";
  VYNCode fail_selector = 0;      // this selector answers VGen
  bool always_too_small = false;  // every out-text answers VBtS, even after growing

  // Database answers: results consumed in order per selector (then 0); VFCt's count.
  std::map<VYNCode, std::vector<VYNCode>> db_results;
  uint32_t db_field_count = 0;
  std::string db_name;                                      // VDNm, when not empty
  std::vector<std::pair<std::string, uint32_t>> db_fields;  // VFII by index: name, descriptor
  std::map<std::string, std::string> db_texts;              // VFGV text reads of these fields

  // Observations.
  std::vector<Call> calls;
  std::string output;
  std::vector<std::pair<std::string, std::string>> errors;
  std::vector<std::pair<std::string, uint32_t>> tags;  // registrations
  std::map<std::string, std::string> registered;       // VRMN/VRMV/VRMA/VRVt -> text
  std::string status_digits, status_text;
  std::vector<std::pair<std::string, std::string>> headers;

  FakeHost() {
    context_.user_data = this;
    context_.host_callback = &FakeHost::HostCallback;
    context_.database_callback = &FakeHost::DatabaseCallback;
    context_.allocate = &FakeHost::Allocate;
    context_.free = &FakeHost::Free;
  }

  VYNRequestContext* Context(VYNCode message) {
    context_.message = message;
    return &context_;
  }

  std::vector<VYNCode> Selectors() const {
    std::vector<VYNCode> out;
    for (const Call& c : calls) out.push_back(c.selector);
    return out;
  }
  size_t CountOf(VYNCode selector) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.selector == selector;
    return n;
  }

  static std::atomic<int64_t>& LiveBlocks() {
    static std::atomic<int64_t> live{0};
    return live;
  }

 private:
  static void* Allocate(uint32_t size) {
    LiveBlocks()++;
    return std::malloc(size);
  }
  static void Free(void* block) {
    if (block != nullptr) LiveBlocks()--;
    std::free(block);
  }

  static std::string In(VYNSlot bytes, VYNSlot size, Call* call) {
    uint32_t n = *reinterpret_cast<const uint32_t*>(size);
    call->sizes.push_back(n);
    std::string text(reinterpret_cast<const char*>(bytes), n == 0 ? 0 : n - 1);
    call->texts.push_back(text);
    return text;
  }

  VYNCode Out(VYNSlot buffer, VYNSlot size, const std::string& value, Call* call) {
    uint32_t* word = reinterpret_cast<uint32_t*>(size);
    call->sizes.push_back(*word);
    if (always_too_small || value.size() > *word) {
      *word = static_cast<uint32_t>(value.size());
      return VYN_VBtS;
    }
    std::memcpy(reinterpret_cast<char*>(buffer), value.data(), value.size());
    *word = static_cast<uint32_t>(value.size());
    return VYN_OK;
  }

  VYNCode Lookup(const std::map<std::string, std::string>& map, const std::string& name,
                 VYNSlot buffer, VYNSlot size, Call* call) {
    auto it = map.find(name);
    if (it == map.end()) return VYN_VNtF;
    return Out(buffer, size, it->second, call);
  }

  VYNCode Answer(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4, VYNSlot a5,
                 Call* call) {
    if (a5 != 0) call->word = *reinterpret_cast<uint32_t*>(a5);
    if (selector == fail_selector) return VYN_VGen;
    switch (selector) {
      case VYN_VWtS: {
        uint32_t n = *reinterpret_cast<const uint32_t*>(a2);
        call->sizes.push_back(n);
        output.append(reinterpret_cast<const char*>(a1), n);
        return VYN_OK;
      }
      case VYN_VWtL: In(a1, a2, call); return VYN_OK;
      case VYN_VSEI: errors.emplace_back(In(a1, a2, call), In(a3, a4, call)); return VYN_OK;
      case VYN_VRMN:
      case VYN_VRMV:
      case VYN_VRMA:
      case VYN_VRVt: registered[CodeText(selector)] = In(a1, a2, call); return VYN_OK;
      case VYN_VRfT: tags.emplace_back(In(a1, a2, call), call->word); return VYN_OK;
      case VYN_VRfA: {
        uint32_t* word = reinterpret_cast<uint32_t*>(a2);
        char* buffer = reinterpret_cast<char*>(a1);
        call->sizes.push_back(*word);
        call->texts.push_back(buffer);
        if (!rewritten_action.empty()) {
          if (rewritten_action.size() + 1 > *word) {
            *word = static_cast<uint32_t>(rewritten_action.size() + 1);
            return VYN_VBtS;
          }
          std::memcpy(buffer, rewritten_action.c_str(), rewritten_action.size() + 1);
          *word = static_cast<uint32_t>(rewritten_action.size());
        }
        return VYN_OK;
      }
      case VYN_VTag: return Out(a1, a2, tag_name, call);
      case VYN_VTBd: return Out(a1, a2, body, call);
      case VYN_VAct: return Out(a1, a2, action_name, call);
      case VYN_VTPm: {
        auto it = parameters.find(In(a1, a2, call));
        if (it == parameters.end() || call->word >= it->second.size()) return VYN_VNtF;
        return Out(a3, a4, it->second[call->word], call);
      }
      case VYN_VFAr:
      case VYN_VPAr: return Lookup(form, In(a1, a2, call), a3, a4, call);
      case VYN_VFAI: {
        if (call->word >= positional_form.size()) return VYN_VNtF;
        const auto& [name, value] = positional_form[call->word];
        VYNCode a = Out(a1, a2, name, call);
        VYNCode b = Out(a3, a4, value, call);
        return a != VYN_OK ? a : b;
      }
      case VYN_VCGI: return Lookup(cgi, In(a1, a2, call), a3, a4, call);
      case VYN_VGCk: return Lookup(cookies, In(a1, a2, call), a3, a4, call);
      case VYN_VGPV: return Lookup(page_vars, In(a1, a2, call), a3, a4, call);
      case VYN_VSPV: {
        std::string name = In(a1, a2, call);
        page_vars[name] = In(a3, a4, call);
        return VYN_OK;
      }
      case VYN_VGPr: return Lookup(preferences, In(a1, a2, call), a3, a4, call);
      case VYN_VSPr: {
        std::string name = In(a1, a2, call);
        preferences[name] = In(a3, a4, call);
        return VYN_OK;
      }
      case VYN_VRPr: preferences.erase(In(a1, a2, call)); return VYN_OK;
      case VYN_VHRS:
        call->sizes.push_back(*reinterpret_cast<const uint32_t*>(a2));
        status_digits = reinterpret_cast<const char*>(a1);
        status_text = In(a3, a4, call);
        return VYN_OK;
      case VYN_VSRH: {
        std::string name = In(a1, a2, call);
        headers.emplace_back(name, In(a3, a4, call));
        return VYN_OK;
      }
      case VYN_VVrH: return Out(a1, a2, virtual_host, call);
      case VYN_VUPF: return Out(a1, a2, files_folder, call);
      case VYN_VRCP:
        if (resolved_path.empty()) return VYN_VNAu;
        return Out(a1, a2, resolved_path, call);
      case VYN_VGID: *reinterpret_cast<uint32_t*>(a5) = 4242; return VYN_OK;
      default: return VYN_VUnF;
    }
  }

  static VYNCode HostCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                              VYNSlot a4, VYNSlot a5) {
    FakeHost* host = static_cast<FakeHost*>(user_data);
    Call call{selector, {}, {}, 0};
    VYNCode result = host->Answer(selector, a1, a2, a3, a4, a5, &call);
    host->calls.push_back(std::move(call));
    return result;
  }

  // Answers the database out-texts the test scripted; false leaves the call to the result script.
  bool DatabaseOut(VYNCode selector, VYNSlot a2, VYNSlot a3, VYNSlot a4, VYNSlot a5, VYNSlot a6,
                   Call* call, VYNCode* result) {
    switch (selector) {
      case VYN_VDNm:
        if (db_name.empty()) return false;
        *result = Out(a2, a3, db_name, call);
        return true;
      case VYN_VFII: {
        if (db_fields.empty()) return false;
        uint32_t* word = reinterpret_cast<uint32_t*>(a6);
        if (*word >= db_fields.size()) {
          *result = VYN_VNtF;
          return true;
        }
        const auto& [name, descriptor] = db_fields[*word];
        *result = Out(a2, a3, name, call);
        // The word is in and out: after VBtS it need not hold the index any more.
        *word = *result == VYN_OK ? descriptor : 0xFFFFFFFFu;
        return true;
      }
      case VYN_VFGV: {
        auto it = db_texts.find(In(a2, a3, call));
        if (it == db_texts.end() || *reinterpret_cast<uint32_t*>(a6) != VYN_VALUE_TEXT) {
          return false;
        }
        *result = Out(a4, a5, it->second, call);
        // The type tag is in and out as well.
        if (*result != VYN_OK) *reinterpret_cast<uint32_t*>(a6) = 0;
        return true;
      }
      default: return false;
    }
  }

  static VYNCode DatabaseCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2,
                                  VYNSlot a3, VYNSlot a4, VYNSlot a5, VYNSlot a6) {
    FakeHost* host = static_cast<FakeHost*>(user_data);
    Call call{selector, {}, {}, 0};
    if (a6 != 0) call.word = *reinterpret_cast<uint32_t*>(a6);
    VYNCode result = VYN_OK;
    if (host->DatabaseOut(selector, a2, a3, a4, a5, a6, &call, &result)) {
      host->calls.push_back(std::move(call));
      return result;
    }
    const bool out_text = selector == VYN_VDNm || selector == VYN_VFII;
    if (a2 != 0 && a3 != 0 && selector != VYN_VRDl && selector != VYN_VMTR && !out_text &&
        call.texts.empty()) {
      In(a2, a3, &call);
    }
    auto& queue = host->db_results[selector];
    if (!queue.empty()) {
      result = queue.front();
      queue.erase(queue.begin());
    }
    if (result == VYN_OK && selector == VYN_VDOp) *reinterpret_cast<uint32_t*>(a1) = 7;
    if (result == VYN_OK && selector == VYN_VFCt) {
      *reinterpret_cast<uint32_t*>(a6) = host->db_field_count;
    }
    host->calls.push_back(std::move(call));
    return result;
  }

  VYNRequestContext context_{};
};

}  // namespace module::testing

#endif  // VYN_MODULE_FAKE_HOST_H_
