// Message dispatch: what the module does with each host message.
//
// Dispatch() is the whole behaviour of the exported entry; it takes the tag table as an argument
// so that tests can route messages to handlers of their own. Tag and action handlers append HTML
// to the output string and return 0 or a result code, which goes back to the host unchanged; the
// output is written with one VWtS afterwards (none when empty).
#ifndef VYN_MODULE_DISPATCH_H_
#define VYN_MODULE_DISPATCH_H_

#include "module/tag_table.h"
#include "vyn/abi.h"

namespace module {

// Handles one message. Library exceptions (allocation failure) are caught by the caller.
VYNCode Dispatch(const VYNRequestContext* context, const TagTable& table);

}  // namespace module

#endif  // VYN_MODULE_DISPATCH_H_
