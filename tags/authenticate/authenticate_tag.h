// vynAuthenticateDB: protects the page that carries it and manages the users who may see it.
//
// One handler for the tag: it reads "mode" (default "authenticate"), opens the user database
// "__VYNDB__Authentication__" (creating its eight fields the first time) and hands the request to
// the access gate ("authenticate", "authenticateIPOnly"), to one of the user-management modes
// ("addUser", "deleteUser", "queryUser", "changePassword", "sendPassword") or to the console
// ("admin"). Passwords are stored, and travel in the login cookie, enciphered with the
// authentication key (foundation/cipher.h).
//
// Thread safety: the handler keeps nothing between calls; each call opens and closes its own
// database handle, so calls on several threads may run at once.
#ifndef VYN_TAGS_AUTHENTICATE_AUTHENTICATE_TAG_H_
#define VYN_TAGS_AUTHENTICATE_AUTHENTICATE_TAG_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::authenticate {

// The tag handler. Appends the mode's HTML to output and returns 0 (admitted, or the mode
// finished), VNAu, VGen, VMRP, VNtF, VIMd or a host database code passed through.
VYNCode HandleAuthenticateTag(const module::Host& host, VYNString* output);

}  // namespace tags::authenticate

#endif  // VYN_TAGS_AUTHENTICATE_AUTHENTICATE_TAG_H_
