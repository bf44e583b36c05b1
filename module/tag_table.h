// The module's vocabulary for the host: one row per tag (name, registration flags, handler) and
// one row for the action (name, handler). Registration at VIni, routing of VTag and VAct and the
// preferences form all read these rows, so a tag is added or changed in one place.
//
// A handler appends HTML to the output string and returns 0 or a result code, which goes back to
// the host unchanged; it never writes to the page itself. A row whose handler is null is still
// registered (the host then knows the tag) but produces nothing.
//
// Thread safety: the rows are built when the module is loaded and only read afterwards.
#ifndef VYN_MODULE_TAG_TABLE_H_
#define VYN_MODULE_TAG_TABLE_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace module {

using Handler = VYNCode (*)(const Host& host, VYNString* output);

struct TagRow {
  VYNIdentifier name;  // registered as written; a tag met in a page matches by case-free hash
  uint32_t flags;      // the VRfT flags word: VYN_TAG_CONTAINER only for a tag that reads its body
  Handler handler;
};

struct ActionRow {
  VYNIdentifier name;  // registered at every VIni, whatever name the host wrote back before
  Handler handler;
};

struct TagTable {
  const TagRow* tags;  // in registration order, which is also the preferences form's order
  uint32_t tag_count;
  ActionRow action;
};

// The module's own rows.
const TagTable& ModuleTagTable();

}  // namespace module

#endif  // VYN_MODULE_TAG_TABLE_H_
