// The region preferences form: one checkbox per tag, ticked while the tag is enabled.
#ifndef VYN_MODULE_PREFERENCES_H_
#define VYN_MODULE_PREFERENCES_H_

#include "foundation/byte_string.h"
#include "module/host_bridge.h"
#include "module/tag_table.h"

namespace module {

// The form's HTML, one box per tag of the table in its order; a box is ticked only when the
// stored preference is exactly "yes" or there is none. Unreadable preferences count as "yes".
VYNString BuildPreferencesForm(const Host& host, const TagTable& table);

// Stores "no" for every tag whose box came back unticked (absent or empty) and clears the
// preference of every ticked one, so the tag is enabled again. Host results are ignored.
void ApplyPreferencesForm(const Host& host, const TagTable& table);

}  // namespace module

#endif  // VYN_MODULE_PREFERENCES_H_
