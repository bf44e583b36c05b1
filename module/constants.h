// Module-wide constants: built once when the module is loaded, before any message, and only read
// afterwards (the one exception, the action name, is replaced while the host initialises the
// module and before it sends any other message). Destroyed in reverse order when unloaded.
#ifndef VYN_MODULE_CONSTANTS_H_
#define VYN_MODULE_CONSTANTS_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"

namespace module {

inline constexpr uint32_t kTagCount = 4;

// Index of each tag in the tables below; the order is the order of registration.
enum TagIndex : uint32_t {
  kAuthenticateTag = 0,
  kGuestbookTag = 1,
  kPollTag = 2,
  kQuizTag = 3,
};

struct ModuleConstants {
  VYNString module_name;
  VYNString module_version;
  VYNString module_author;
  VYNString version_url;
  VYNIdentifier tag_names[kTagCount];   // compared by hash when a tag is met
  VYNString tag_name_texts[kTagCount];  // the preferences form's names, as registered
  uint32_t tag_flags[kTagCount];        // the flags word of each registration
  VYNIdentifier action_name;            // replaced by the name the host writes back
};

ModuleConstants& Constants();

}  // namespace module

#endif  // VYN_MODULE_CONSTANTS_H_
