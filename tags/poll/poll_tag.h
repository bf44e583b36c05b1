// vynPoll: web polls. "admin" shows the console where an owner defines polls, "collect" counts the
// votes a voting form posts, "tally" writes the results as bar graphs.
#ifndef VYN_TAGS_POLL_POLL_TAG_H_
#define VYN_TAGS_POLL_POLL_TAG_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::poll {

// The tag handler: appends the console page or the graph to output; returns 0, VMRP, VGen, VIMd
// or a host database code.
VYNCode HandlePollTag(const module::Host& host, VYNString* output);

}  // namespace tags::poll

#endif  // VYN_TAGS_POLL_POLL_TAG_H_
