// Message dispatch: what the module does with each host message.
//
// Dispatch() is the whole behaviour of the exported entry; it takes the handler table as an
// argument so that tests can route messages to handlers of their own. Tag and action handlers
// append HTML to the output string and return 0 or a result code, which goes back to the host
// unchanged; the output is written with one VWtS afterwards (none when empty).
#ifndef VYN_MODULE_DISPATCH_H_
#define VYN_MODULE_DISPATCH_H_

#include "foundation/byte_string.h"
#include "module/constants.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace module {

using Handler = VYNCode (*)(const Host& host, VYNString* output);

struct Handlers {
  Handler tags[kTagCount];  // by TagIndex; a null handler makes the tag produce nothing
  Handler action;           // the registered action
};

// The module's own handlers.
const Handlers& ModuleHandlers();

// Handles one message. Library exceptions (allocation failure) are caught by the caller.
VYNCode Dispatch(const VYNRequestContext* context, const Handlers& handlers);

}  // namespace module

#endif  // VYN_MODULE_DISPATCH_H_
