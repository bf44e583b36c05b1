// The module's only export. It hands the message to Dispatch() and makes sure nothing but a
// result code crosses back: library exceptions (an allocation the heap or the host refused)
// become VUnk here.
#include "foundation/object.h"
#include "module/dispatch.h"
#include "vyn/abi.h"

VYNCode ProcessVYNRequest(VYNRequestContext* context) {
  if (context == nullptr) return VYN_VUnF;
  try {
    return module::Dispatch(context, module::ModuleTagTable());
  } catch (const VYNException&) {
    return VYN_VUnk;
  } catch (...) {
    return VYN_VUnk;
  }
}
