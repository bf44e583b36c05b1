/*
 * Wraps a module's calls to the host callback held in the request context, turning each service
 * into a typed method over a selector and up to five slot words. In-texts travel through InText
 * buffers and out-texts through OutText buffers that live only for the call. Each out-text reader
 * tries once with a first capacity and, on a VYN_VBtS answer, calls OutText::Grow and repeats the
 * identical call once. Only VYN_OK counts as success. The context pointer is the only state, and
 * no service depends on another having been called first.
 */
#include "module/host_bridge.h"

#include <cstring>

#include "module/bridge_buffers.h"

namespace module {

using detail::InText;
using detail::OutText;

namespace {

// Turns an address into a slot word so the host can read or write a local variable; every address
// passed this way belongs to a local that outlives the Call it is passed to.
inline VYNSlot Slot(const void* pointer) { return reinterpret_cast<VYNSlot>(pointer); }

// A text the host wrote into an in/out buffer: its counted bytes, up to the first NUL.
VYNString CutAtNul(const VYNString& value) {
  // Buffers that carry a text both ways can be larger than what the host wrote back; for example,
  // "quiz.htm" written into a 20-byte grown buffer keeps only its 8 bytes before the NUL, and with
  // no NUL the whole value is kept.
  uint32_t nul = 0;
  if (value.Find('\0', 0, VYNString::kToEnd, 0, &nul)) return value.Substring(0, nul);
  return value;
}

}  // namespace

VYNCode Host::Call(VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3, VYNSlot a4,
                   VYNSlot a5) const {
  // The host receives its own user_data first, then the selector; slots a service does not use
  // arrive as 0.
  return context_->host_callback(context_->user_data, selector, a1, a2, a3, a4, a5);
}

bool Host::SendText(VYNCode selector, const VYNString& text, bool copy) const {
  InText in(text, copy);
  // The InText lives until Call returns, so the byte pointer and size it hands the host stay valid
  // for the whole host call.
  return Call(selector, in.bytes(), in.size()) == VYN_OK;
}

bool Host::SendTwoTexts(VYNCode selector, const VYNString& first, const VYNString& second,
                        bool copy) const {
  InText a(first, copy);
  InText b(second, copy);
  // The slot order is fixed: the first text in a1/a2, the second in a3/a4.
  return Call(selector, a.bytes(), a.size(), b.bytes(), b.size()) == VYN_OK;
}

bool Host::ReceiveText(VYNCode selector, uint32_t capacity, VYNString* value) const {
  OutText out(capacity);
  VYNCode result = Call(selector, out.buffer(), out.size());
  // Exactly one retry: a second VYN_VBtS falls through to the failure below, and *value is then
  // left untouched, so callers that start from an empty string keep it empty.
  if (result == VYN_VBtS) {
    out.Grow();
    result = Call(selector, out.buffer(), out.size());
  }
  if (result != VYN_OK) return false;
  *value = out.Value();
  return true;
}

bool Host::ReceiveNamedText(VYNCode selector, const VYNString& name, uint32_t option,
                            bool pass_option, VYNString* value) const {
  InText in(name, false);
  OutText out(kDefaultOutCapacity);
  // The address of the by-value option is valid until this method returns; services without an
  // option receive 0 in a5.
  VYNSlot option_slot = pass_option ? Slot(&option) : 0;
  // Layout: name in a1/a2, out-buffer in a3/a4, option in a5; tests read the out-capacity as the
  // second size word.
  VYNCode result = Call(selector, in.bytes(), in.size(), out.buffer(), out.size(), option_slot);
  if (result == VYN_VBtS) {
    out.Grow();
    // The retry sends the same name and option, so only the buffer size differs between the two
    // calls.
    result = Call(selector, in.bytes(), in.size(), out.buffer(), out.size(), option_slot);
  }
  if (result != VYN_OK) return false;
  *value = out.Value();
  return true;
}

// ---- output, log, errors

bool Host::WriteOutput(const VYNString& text) const {
  // The host is never called for an empty text.
  if (text.IsEmpty()) return true;
  uint32_t length = text.Length();  // the one size that does not count the NUL
  // Passes the string's own bytes without an InText copy; "abc" goes out with length 3.
  return Call(VYN_VWtS, Slot(text.CString()), Slot(&length)) == VYN_OK;
}

bool Host::WriteLog(const VYNString& text) const {
  InText in(text, false);
  uint32_t kind = VYN_VLgE;
  // a3/a4 stay 0 here, and the log kind travels by address in a5.
  return Call(VYN_VWtL, in.bytes(), in.size(), 0, 0, Slot(&kind)) == VYN_OK;
}

bool Host::ReportError(const VYNString& message, const VYNString& explanation) const {
  return SendTwoTexts(VYN_VSEI, message, explanation, false);
}

// ---- registration

bool Host::RegisterModuleName(const VYNString& name) const {
  // All registration texts are sent with copy set to true.
  return SendText(VYN_VRMN, name, true);
}

bool Host::RegisterModuleVersion(const VYNString& version) const {
  return SendText(VYN_VRMV, version, true);
}

bool Host::RegisterModuleAuthor(const VYNString& author) const {
  return SendText(VYN_VRMA, author, true);
}

bool Host::RegisterVersionUrl(const VYNString& url) const { return SendText(VYN_VRVt, url, true); }

bool Host::RegisterTag(const VYNString& name, uint32_t flags) const {
  InText in(name, true);
  // Same slot layout as WriteLog: text in a1/a2, nothing in a3/a4, flags by address in a5.
  return Call(VYN_VRfT, in.bytes(), in.size(), 0, 0, Slot(&flags)) == VYN_OK;
}

bool Host::RegisterAction(VYNString* name) const {
  // needed counts the NUL; "Quiz" gives 5, so the buffer starts at the default capacity, while a
  // longer name gets a buffer exactly its own size.
  uint32_t needed = name->Length() + 1;
  OutText buffer(needed > kDefaultOutCapacity ? needed : kDefaultOutCapacity);
  // The host reads the name from this same buffer and may overwrite it with the name it
  // registered.
  std::memcpy(buffer.data(), name->CString(), needed);
  VYNCode result = Call(VYN_VRfA, buffer.buffer(), buffer.size());
  if (result == VYN_VBtS) {
    // The name the host wants to write back is longer than the buffer: once more, bigger.
    buffer.Grow();
    // The name is copied again into the grown buffer, because the retry must send the original
    // name.
    std::memcpy(buffer.data(), name->CString(), needed);
    result = Call(VYN_VRfA, buffer.buffer(), buffer.size());
  }
  if (result != VYN_OK) return false;
  *name = CutAtNul(buffer.Value());
  return true;
}

// ---- the current tag or action

VYNIdentifier Host::TagName() const {
  VYNString name;
  // The result flag is ignored; on failure name stays empty, giving an empty identifier.
  ReceiveText(VYN_VTag, kDefaultOutCapacity, &name);
  return VYNIdentifier(name);
}

VYNString Host::TagBody() const {
  VYNString body;
  // The tag body starts from a capacity of its own rather than the default.
  ReceiveText(VYN_VTBd, kTagBodyOutCapacity, &body);
  return body;
}

VYNIdentifier Host::ActionName() const {
  VYNString name;
  ReceiveText(VYN_VAct, kActionNameOutCapacity, &name);
  return VYNIdentifier(name);
}

// ---- tag parameters

bool Host::TagParameter(const VYNIdentifier& name, uint32_t option, VYNString* value) const {
  return ReceiveNamedText(VYN_VTPm, name.Name(), option, true, value);
}

VYNString Host::TextParameter(const VYNIdentifier& name, uint32_t option,
                              const VYNString& default_value) const {
  VYNString value;
  // Any failure, including a second too-small answer, yields default_value.
  return TagParameter(name, option, &value) ? value : default_value;
}

VYNIdentifier Host::IdentifierParameter(const VYNIdentifier& name, uint32_t option,
                                        const VYNString& default_value) const {
  return VYNIdentifier(TextParameter(name, option, default_value));
}

uint32_t Host::UnsignedParameter(const VYNIdentifier& name, uint32_t option,
                                 uint32_t default_value) const {
  VYNString value;
  if (!TagParameter(name, option, &value)) return default_value;
  // The tests expect " 1,234 " to read as 1234.
  return static_cast<uint32_t>(value.ToInteger(10));
}

int32_t Host::SignedParameter(const VYNIdentifier& name, uint32_t option,
                              int32_t default_value) const {
  VYNString value;
  if (!TagParameter(name, option, &value)) return default_value;
  return value.ToInteger(10);
}

bool Host::FlagParameter(const VYNIdentifier& name, uint32_t option, bool default_value) const {
  VYNString value;
  if (!TagParameter(name, option, &value)) return default_value;
  // The tests expect "On" to read as true and "2" as false.
  return value.IsTrue();
}

bool Host::RequiredParameter(const VYNIdentifier& name, VYNString* value) const {
  // Option 0 asks for the first occurrence.
  if (TagParameter(name, 0, value)) return true;
  // Fetching the tag name is a second host call (VTag), made only when the parameter is missing.
  const VYNString tag = TagName().Name();
  const VYNString& parameter = name.Name();
  // The texts carry HTML entities, so the tag name appears in the report as &lt;name&gt;.
  ReportError("An &lt;" + tag + "&gt; tag was found but it is missing its &quot;" + parameter +
                  "&quot; parameter.",
              "Check the &lt;" + tag + "&gt; tag to see if the &quot;" + parameter +
                  "&quot; parameter is missing or misspelled.");
  return false;
}

// ---- form and action arguments

bool Host::FormArgument(const VYNIdentifier& name, uint32_t option, VYNString* value) const {
  return ReceiveNamedText(VYN_VFAr, name.Name(), option, true, value);
}

VYNString Host::FormArgument(const VYNIdentifier& name, uint32_t option,
                             const VYNString& default_value) const {
  VYNString value;
  return FormArgument(name, option, &value) ? value : default_value;
}

bool Host::FormArgumentAt(uint32_t index, VYNString* name, VYNString* value) const {
  OutText name_out(kDefaultOutCapacity);
  OutText value_out(kDefaultOutCapacity);
  // Name buffer in a1/a2, value buffer in a3/a4, index by address in a5.
  VYNCode result = Call(VYN_VFAI, name_out.buffer(), name_out.size(), value_out.buffer(),
                        value_out.size(), Slot(&index));
  if (result == VYN_VBtS) {
    // Either text, or both, may have been too long; each grows to what the host asked for.
    name_out.Grow();
    value_out.Grow();
    result = Call(VYN_VFAI, name_out.buffer(), name_out.size(), value_out.buffer(),
                  value_out.size(), Slot(&index));
  }
  // On failure neither *name nor *value is changed.
  if (result != VYN_OK) return false;
  *name = name_out.Value();
  *value = value_out.Value();
  return true;
}

bool Host::ActionArgument(const VYNIdentifier& name, uint32_t option, VYNString* value) const {
  return ReceiveNamedText(VYN_VPAr, name.Name(), option, true, value);
}

VYNString Host::ActionArgument(const VYNIdentifier& name, uint32_t option,
                               const VYNString& default_value) const {
  VYNString value;
  return ActionArgument(name, option, &value) ? value : default_value;
}

// ---- request values

VYNString Host::CgiVariable(const VYNString& name) const {
  VYNString value;
  // The result flag is ignored; an absent variable leaves value empty, and no option word is sent.
  ReceiveNamedText(VYN_VCGI, name, 0, false, &value);
  return value;
}

VYNString Host::Cookie(const VYNString& name) const {
  VYNString value;
  ReceiveNamedText(VYN_VGCk, name, 0, false, &value);
  return value;
}

// ---- page variables

bool Host::SetPageVariable(const VYNString& name, const VYNString& value) const {
  return SendTwoTexts(VYN_VSPV, name, value, false);
}

bool Host::PageVariable(const VYNString& name, VYNString* value) const {
  return ReceiveNamedText(VYN_VGPV, name, 0, false, value);
}

VYNString Host::PageVariable(const VYNString& name, const VYNString& default_value) const {
  VYNString value;
  return PageVariable(name, &value) ? value : default_value;
}

// ---- the response

bool Host::SetHttpStatus(uint32_t status, const VYNString& text) const {
  // Zero-filled so the bytes after the copied code are NULs; the whole 16-byte array is offered,
  // and digits_size says so.
  char digits[16] = {0};
  const char* code = status == 302 ? "302" : status == 401 ? "401" : status == 404 ? "404" : "200";
  // Copies three digits plus their NUL; status 500, 200 or 0 all go out as "200".
  std::memcpy(digits, code, 4);
  uint32_t digits_size = sizeof(digits);
  InText in(text, true);
  return Call(VYN_VHRS, Slot(digits), Slot(&digits_size), in.bytes(), in.size()) == VYN_OK;
}

bool Host::AddResponseHeader(const VYNString& name, const VYNString& value) const {
  return SendTwoTexts(VYN_VSRH, name, value, true);
}

// ---- host facts

VYNString Host::VirtualHostName() const {
  VYNString name;
  ReceiveText(VYN_VVrH, kDefaultOutCapacity, &name);
  return name;
}

VYNString Host::ModuleFilesFolder() const {
  VYNString folder;
  ReceiveText(VYN_VUPF, kFilesFolderOutCapacity, &folder);
  return folder;
}

bool Host::ResolvePath(VYNString* path) const {
  // The path travels in an exact-size copy; a host that needs room for a longer resolved path
  // answers VBtS with the size, and the path is sent once more in a buffer of that size.
  OutText buffer(path->Length() + 1);
  // The copy includes the NUL; "quiz.htm" fills a 9-byte buffer.
  std::memcpy(buffer.data(), path->CString(), path->Length() + 1);
  VYNCode result = Call(VYN_VRCP, buffer.buffer(), buffer.size());
  if (result == VYN_VBtS) {
    buffer.Grow();
    std::memcpy(buffer.data(), path->CString(), path->Length() + 1);
    result = Call(VYN_VRCP, buffer.buffer(), buffer.size());
  }
  if (result != VYN_OK) return false;
  *path = CutAtNul(buffer.Value());
  return true;
}

uint32_t Host::HostNumber() const {
  uint32_t number = 0;
  // number stays 0 if the host does not write it, since the result code is not checked.
  Call(VYN_VGID, 0, 0, 0, 0, Slot(&number));
  return number;
}

// ---- region preferences

bool Host::Preference(const VYNString& name, VYNString* value) const {
  return ReceiveNamedText(VYN_VGPr, name, 0, false, value);
}

VYNString Host::Preference(const VYNString& name, const VYNString& default_value) const {
  VYNString value;
  return Preference(name, &value) ? value : default_value;
}

bool Host::SetPreference(const VYNString& name, const VYNString& value) const {
  return SendTwoTexts(VYN_VSPr, name, value, true);
}

// One name in a1/a2; no value goes with it.
bool Host::ClearPreference(const VYNString& name) const { return SendText(VYN_VRPr, name, true); }

}  // namespace module
