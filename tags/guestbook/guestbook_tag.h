// vynGuestbookDB: named guest books in one host database. "submit" stores the tag body as a new
// entry, "display" writes a page of entries newest first and publishes the paging figures as page
// variables, "submitAndDisplay" does both.
#ifndef VYN_TAGS_GUESTBOOK_GUESTBOOK_TAG_H_
#define VYN_TAGS_GUESTBOOK_GUESTBOOK_TAG_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::guestbook {

// The tag handler: appends the displayed entries to output; returns 0, VMRP, VGen, VIMd or the
// host's code of a failed store or search (in submitAndDisplay a failed store ends the tag
// before the display).
VYNCode HandleGuestbookTag(const module::Host& host, VYNString* output);

}  // namespace tags::guestbook

#endif  // VYN_TAGS_GUESTBOOK_GUESTBOOK_TAG_H_
