/*
 * Routes a module's service calls to host functions. HostCallback and DatabaseCallback recover the
 * CallState from the user data and run the call inside a try block; a std::exception is logged and
 * answered VYN_VUnk. Dispatch reads in-texts from slot pairs, calls the matching service and
 * writes results back through the out-text helpers; any selector it has no case for answers
 * VYN_VUnF. CodeText renders selectors readably for those log lines.
 */
#include "host/bridge/callbacks.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "host/bridge/call_state.h"
#include "host/bridge/database_calls.h"
#include "host/bridge/module.h"
#include "host/bridge/services.h"
#include "host/bridge/text_io.h"
#include "host/log.h"

namespace host::bridge {
namespace {

// Answers a lookup that yields an optional value into an out-text pair.
VYNCode AnswerOut(const std::optional<std::string>& value, VYNSlot buffer, VYNSlot size) {
  // A missing value answers VYN_VNtF and leaves the buffer untouched.
  if (!value) return VYN_VNtF;
  return WriteOutText(buffer, size, *value);
}

VYNCode Dispatch(CallState* s, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                 VYNSlot a5) {
  // Two in-text buffers: calls that take two texts read the first slot pair into in1 and the
  // second into in2.
  std::string in1;
  std::string in2;
  switch (selector) {
    // --- output, log, errors ---
    case VYN_VWtS: {
      std::string_view text;  // the one in-text whose size has no NUL
      if (!ReadCountedText(a1, a2, &text)) return VYN_VUnk;
      // The text collects in the state's output, which StartOver clears when a stale run is
      // redone.
      s->output.append(text);
      return VYN_OK;
    }
    case VYN_VWtL:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      // The fifth slot is read as a word and passed along with the text.
      WriteLog(s, in1, WordAt(a5));
      return VYN_OK;
    case VYN_VSEI:
      if (!ReadInText(a1, a2, &in1) || !ReadInText(a3, a4, &in2)) return VYN_VUnk;
      // Both texts must read, or nothing is reported.
      return ReportError(s, in1, in2);

    // --- registration (VIni only) ---
    case VYN_VRMN:
    case VYN_VRMV:
    case VYN_VRMA:
    case VYN_VRVt:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      // The four text registrations share one service, which tells them apart by the selector.
      return RegisterText(s, selector, in1);
    case VYN_VRfT:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return RegisterTag(s, in1, WordAt(a5));
    case VYN_VRfA: return RegisterAction(s, a1, a2);

    // --- what the page asks ---
    case VYN_VTag:
      // Outside a tag message there is no tag, so the answer is VYN_VNtF.
      if (s->tag == nullptr) return VYN_VNtF;
      return WriteOutText(a1, a2, s->tag->name);
    case VYN_VTPm:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return AnswerOut(TagParameter(s, in1, WordAt(a5)), a3, a4);
    case VYN_VTBd:
      // A tag without a body answers VYN_VNtF, just as when there is no tag at all.
      if (s->tag == nullptr || !s->tag->has_body) return VYN_VNtF;
      return WriteOutText(a1, a2, s->tag->body);
    case VYN_VAct:
      // Only the action message has an action name.
      if (s->message != VYN_VAct) return VYN_VNtF;
      return WriteOutText(a1, a2, s->action_name);
    case VYN_VFAr:
    // VFAr and VPAr share one lookup.
    case VYN_VPAr:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return AnswerOut(FormArgument(s, in1, WordAt(a5)), a3, a4);
    case VYN_VFAI: {
      // The index is the word at a5. An index with no argument answers VYN_VNtF; otherwise the
      // name and the value are written in one call.
      const NamedValue* arg = FormArgumentAt(s, WordAt(a5));
      if (arg == nullptr) return VYN_VNtF;
      return WriteTwoOutTexts(arg->name, a1, a2, arg->value, a3, a4);
    }
    case VYN_VCGI:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return AnswerOut(CgiVariable(s, in1), a3, a4);
    case VYN_VGCk:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return AnswerOut(Cookie(s, in1), a3, a4);
    case VYN_VSPV:
      if (!ReadInText(a1, a2, &in1) || !ReadInText(a3, a4, &in2)) return VYN_VUnk;
      // VIni and VTrm have no response, so setting a page variable there answers VYN_VUnk, while
      // reading one below answers VYN_VNtF.
      if (s->response == nullptr) return VYN_VUnk;
      s->response->SetPageVariable(in1, in2);
      return VYN_OK;
    case VYN_VGPV: {
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      if (s->response == nullptr) return VYN_VNtF;
      const std::string* v = s->response->PageVariable(in1);
      // Wraps the value in an optional so AnswerOut treats a missing variable like any other
      // lookup miss.
      return AnswerOut(v ? std::optional<std::string>(*v) : std::nullopt, a3, a4);
    }

    // --- the response ---
    case VYN_VHRS:
      // The digits sit in a buffer of the capacity a2 points at (16); read no further.
      if (a2 == 0 || !ReadInText(a3, a4, &in2)) return VYN_VUnk;
      // The digits read from a1 are bounded by the smaller of the word at a2 and 16; a word of 100
      // still reads at most 16 bytes.
      return SetStatus(s, ReadBoundedText(a1, std::min<uint32_t>(WordAt(a2), 16)), in2);
    case VYN_VSRH:
      if (!ReadInText(a1, a2, &in1) || !ReadInText(a3, a4, &in2)) return VYN_VUnk;
      return AddHeader(s, in1, in2);

    // --- the host itself ---
    case VYN_VVrH: return WriteOutText(a1, a2, VirtualHost(s));
    case VYN_VUPF: return WriteOutText(a1, a2, FilesFolder(s));
    case VYN_VRCP: return ResolvePath(s, a1, a2);
    // Without services the host id reads as 0.
    case VYN_VGID: SetWord(a5, s->services ? s->services->host_id : 0); return VYN_OK;

    // --- region preferences ---
    case VYN_VGPr:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return AnswerOut(GetPreference(s, in1), a3, a4);
    case VYN_VSPr:
      if (!ReadInText(a1, a2, &in1) || !ReadInText(a3, a4, &in2)) return VYN_VUnk;
      return SetPreference(s, in1, in2);
    case VYN_VRPr:
      if (!ReadInText(a1, a2, &in1)) return VYN_VUnk;
      return ClearPreference(s, in1);
  }
  // Every selector that no case matches ends here.
  return VYN_VUnF;
}

}  // namespace

std::string CodeText(VYNCode code) {
  char text[16];
  // Splits the code into its four bytes, most significant first, the order in which the text
  // prints them.
  unsigned char c[4] = {static_cast<unsigned char>(code >> 24),
                        static_cast<unsigned char>(code >> 16),
                        static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  bool printable = true;
  // Any byte outside 0x20..0x7E makes the whole code print as hex; "0x" and eight digits fit in
  // the 16-byte buffer.
  for (unsigned char x : c) printable = printable && x >= 0x20 && x < 0x7F;
  if (printable) {
    std::snprintf(text, sizeof text, "%c%c%c%c", c[0], c[1], c[2], c[3]);
  } else {
    std::snprintf(text, sizeof text, "0x%08x", code);
  }
  return text;
}

VYNCode HostCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                     VYNSlot a4, VYNSlot a5) {
  auto* state = static_cast<CallState*>(user_data);
  // Without a state there is nothing to serve.
  if (state == nullptr) return VYN_VUnk;
  try {
    return Dispatch(state, selector, a1, a2, a3, a4, a5);
  } catch (const std::exception& e) {
    LogError(std::string("host service ") + CodeText(selector) + " failed: " + e.what());
    return VYN_VUnk;
  }
}

VYNCode DatabaseCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                         VYNSlot a4, VYNSlot a5, VYNSlot a6) {
  auto* state = static_cast<CallState*>(user_data);
  if (state == nullptr) return VYN_VUnk;
  try {
    // The message's first database call creates its databases; a host without a store gets null,
    // which answers VYN_VUnk.
    store::Databases* databases = state->Database();
    if (databases == nullptr) return VYN_VUnk;
    return CallDatabase(databases, selector, a1, a2, a3, a4, a5, a6);
  } catch (const std::exception& e) {
    LogError(std::string("database service ") + CodeText(selector) + " failed: " + e.what());
    return VYN_VUnk;
  }
}

// A request for zero bytes allocates one, so size 0 gets a real block instead of whatever
// malloc(0) gives.
void* HostAllocate(uint32_t size) { return std::malloc(size == 0 ? 1 : size); }

// Releases blocks from HostAllocate; std::free does nothing with null.
void HostFree(void* block) { std::free(block); }

}  // namespace host::bridge
