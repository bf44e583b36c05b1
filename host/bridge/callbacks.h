// The two service functions and the allocator pair the host puts in every request context.
//
// HostCallback is the one place that maps a general selector to a host service; DatabaseCallback
// hands every database call to CallDatabase (database_calls.h) with the message's databases. Both
// read their slots through the one slot codec (text_io.h), take the CallState as user data, catch
// everything (no exception crosses into the module) and answer 0 or a result code.
#ifndef VYN_HOST_BRIDGE_CALLBACKS_H_
#define VYN_HOST_BRIDGE_CALLBACKS_H_

#include <string>

#include "vyn/abi.h"

namespace host::bridge {

VYNCode HostCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                     VYNSlot a4, VYNSlot a5);
VYNCode DatabaseCallback(void* user_data, VYNCode selector, VYNSlot a1, VYNSlot a2, VYNSlot a3,
                         VYNSlot a4, VYNSlot a5, VYNSlot a6);
void* HostAllocate(uint32_t size);
void HostFree(void* block);

// "VNAu" for a printable code, else the number in hex; for logs.
std::string CodeText(VYNCode code);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_CALLBACKS_H_
