// The database callback's selectors: which slot means what for each one, and what it answers.
//
// CallDatabase decodes a call's slots with the slot codec (text_io.h) and its bounds, makes the
// matching slot-free operation on the message's store::Databases, and writes the results back.
// Every store Status becomes a result code in DatabaseCode, and only there; the few selectors
// whose "not found" has a meaning of its own (VIni, the moves) say so beside their case.
// Stateless: it touches only the Databases it is given, which belongs to the calling thread.
#ifndef VYN_HOST_BRIDGE_DATABASE_CALLS_H_
#define VYN_HOST_BRIDGE_DATABASE_CALLS_H_

#include "host/status.h"
#include "host/store/database_service.h"
#include "vyn/abi.h"

namespace host::bridge {

// One call of the database callback: selector and slots exactly as the boundary header describes
// them. Returns 0 or a result code (VNtF, VUnq, VBOF, VEOF, VBtS, VUnF or one of
// result_codes.h). Never throws.
VYNCode CallDatabase(store::Databases* databases, VYNCode selector, VYNSlot a1, VYNSlot a2,
                     VYNSlot a3, VYNSlot a4, VYNSlot a5, VYNSlot a6);

// The result code of a store Status: 0 for OK.
VYNCode DatabaseCode(const Status& s);

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_DATABASE_CALLS_H_
