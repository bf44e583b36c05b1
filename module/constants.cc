#include "module/constants.h"

namespace module {
namespace {

// Built at load, before any message arrives, on the runtime heap (no host allocator yet).
ModuleConstants g_constants{
    "Annex Module",
    "2.1.4",
    "The Annex Module developers",
    "https://annex-module.invalid/versions",
    VYNIdentifier(),
};

}  // namespace

ModuleConstants& Constants() { return g_constants; }

}  // namespace module
