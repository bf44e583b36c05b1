// The module's side of the host callback: one typed wrapper per general service.
//
// A Host wraps the request context of one message. Tags and the entry reach the host only
// through it (and through DatabaseHost for the database callback); nothing else reads the
// context. Each wrapper returns what the module's conventions fix for it: a success flag, a
// default value when the host has nothing, or the host's code where the caller passes it on.
//
// Texts go in as (bytes + NUL, &size counting the NUL). Texts come back through a buffer of an
// initial capacity; when the host answers VBtS with the size it needs, the buffer grows to exactly
// that size and the call is made once more. A second VBtS, or any other failure, is a failure.
//
// Thread safety: a Host keeps no state besides the context pointer; every call uses buffers local
// to the call, so several messages may run at once on different threads.
#ifndef VYN_MODULE_HOST_BRIDGE_H_
#define VYN_MODULE_HOST_BRIDGE_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"
#include "module/bridge_buffers.h"
#include "module/database_bridge.h"
#include "vyn/abi.h"

namespace module {

class Host {
 public:
  explicit Host(const VYNRequestContext* context) : context_(context) {}

  // The database services of the same message.
  DatabaseHost Database() const { return DatabaseHost(context_); }

  // ---- output, log, errors
  // VWtS: writes text into the page; an empty text is not sent (and counts as success).
  bool WriteOutput(const VYNString& text) const;
  // VWtL with the log kind VLgE.
  bool WriteLog(const VYNString& text) const;
  // VSEI: message first, then explanation.
  bool ReportError(const VYNString& message, const VYNString& explanation) const;

  // ---- registration (texts are copied into exact-size blocks first)
  bool RegisterModuleName(const VYNString& name) const;           // VRMN
  bool RegisterModuleVersion(const VYNString& version) const;     // VRMV
  bool RegisterModuleAuthor(const VYNString& author) const;       // VRMA
  bool RegisterVersionUrl(const VYNString& url) const;            // VRVt
  bool RegisterTag(const VYNString& name, uint32_t flags) const;  // VRfT
  // VRfA: on success *name becomes the name the host wrote back.
  bool RegisterAction(VYNString* name) const;

  // ---- the current tag or action
  VYNIdentifier TagName() const;     // VTag; empty on failure
  VYNString TagBody() const;         // VTBd; empty on failure
  VYNIdentifier ActionName() const;  // VAct; empty on failure

  // ---- tag parameters (VTPm). option is the occurrence index of a repeated parameter.
  // Stores the value and returns true when the host has the parameter.
  bool TagParameter(const VYNIdentifier& name, uint32_t option, VYNString* value) const;
  VYNString TextParameter(const VYNIdentifier& name, uint32_t option,
                          const VYNString& default_value) const;
  VYNIdentifier IdentifierParameter(const VYNIdentifier& name, uint32_t option,
                                    const VYNString& default_value) const;
  uint32_t UnsignedParameter(const VYNIdentifier& name, uint32_t option,
                             uint32_t default_value) const;
  int32_t SignedParameter(const VYNIdentifier& name, uint32_t option, int32_t default_value) const;
  bool FlagParameter(const VYNIdentifier& name, uint32_t option, bool default_value) const;
  // A parameter the tag cannot work without. When absent, reports the missing-parameter error
  // (naming the tag as the host reports it) and returns false; the tag then returns VMRP.
  bool RequiredParameter(const VYNIdentifier& name, VYNString* value) const;

  // ---- form and action arguments
  bool FormArgument(const VYNIdentifier& name, uint32_t option, VYNString* value) const;  // VFAr
  VYNString FormArgument(const VYNIdentifier& name, uint32_t option,
                         const VYNString& default_value) const;
  // VFAI: the argument at a position, name and value.
  bool FormArgumentAt(uint32_t index, VYNString* name, VYNString* value) const;
  bool ActionArgument(const VYNIdentifier& name, uint32_t option, VYNString* value) const;  // VPAr
  VYNString ActionArgument(const VYNIdentifier& name, uint32_t option,
                           const VYNString& default_value) const;

  // ---- request values; empty when absent
  VYNString CgiVariable(const VYNString& name) const;  // VCGI
  VYNString Cookie(const VYNString& name) const;       // VGCk

  // ---- page variables
  bool SetPageVariable(const VYNString& name, const VYNString& value) const;  // VSPV
  bool PageVariable(const VYNString& name, VYNString* value) const;           // VGPV
  VYNString PageVariable(const VYNString& name, const VYNString& default_value) const;

  // ---- the response
  // VHRS: 302, 401 and 404 are sent as such; any other status as "200".
  bool SetHttpStatus(uint32_t status, const VYNString& text) const;
  bool AddResponseHeader(const VYNString& name, const VYNString& value) const;  // VSRH

  // ---- host facts
  VYNString VirtualHostName() const;    // VVrH; empty on failure
  VYNString ModuleFilesFolder() const;  // VUPF; empty on failure
  // VRCP: true when the host permits the path; *path becomes the resolved path.
  bool ResolvePath(VYNString* path) const;
  uint32_t HostNumber() const;  // VGID; the result code is ignored

  // ---- region preferences
  bool Preference(const VYNString& name, VYNString* value) const;  // VGPr
  VYNString Preference(const VYNString& name, const VYNString& default_value) const;
  bool SetPreference(const VYNString& name, const VYNString& value) const;  // VSPr
  bool ClearPreference(const VYNString& name) const;                        // VRPr

 private:
  VYNCode Call(VYNCode selector, VYNSlot a1 = 0, VYNSlot a2 = 0, VYNSlot a3 = 0, VYNSlot a4 = 0,
               VYNSlot a5 = 0) const;
  // A service taking one in-text and returning nothing.
  bool SendText(VYNCode selector, const VYNString& text, bool copy) const;
  // A service taking two in-texts.
  bool SendTwoTexts(VYNCode selector, const VYNString& first, const VYNString& second,
                    bool copy) const;
  // A service returning one out-text: (out) or (in, out, &option).
  bool ReceiveText(VYNCode selector, uint32_t capacity, VYNString* value) const;
  bool ReceiveNamedText(VYNCode selector, const VYNString& name, uint32_t option, bool pass_option,
                        VYNString* value) const;

  const VYNRequestContext* context_;
};

}  // namespace module

#endif  // VYN_MODULE_HOST_BRIDGE_H_
