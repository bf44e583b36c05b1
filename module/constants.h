// Module-wide constants: built once when the module is loaded, before any message, and only read
// afterwards. The one value that changes, the action's route, is written while the host
// initialises the module and before it sends any other message. Destroyed in reverse order when
// unloaded. The tags and the action themselves are rows of module/tag_table.h.
#ifndef VYN_MODULE_CONSTANTS_H_
#define VYN_MODULE_CONSTANTS_H_

#include "foundation/byte_string.h"
#include "foundation/values.h"

namespace module {

struct ModuleConstants {
  VYNString module_name;
  VYNString module_version;
  VYNString module_author;
  VYNString version_url;
  // The name action requests arrive under: what the host wrote back when the action was last
  // registered. Empty until then, and an empty route matches no request.
  VYNIdentifier action_route;
};

ModuleConstants& Constants();

}  // namespace module

#endif  // VYN_MODULE_CONSTANTS_H_
