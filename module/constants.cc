#include "module/constants.h"

#include "vyn/abi.h"

namespace module {
namespace {

// Built at load, before any message arrives, on the runtime heap (no host allocator yet).
ModuleConstants g_constants{
    "Annex Module",
    "2.1.4",
    "The Annex Module developers",
    "https://annex-module.invalid/versions",
    {"vynAuthenticateDB", "vynGuestbookDB", "vynPoll", "vynQuiz"},
    {"vynAuthenticateDB", "vynGuestbookDB", "vynPoll", "vynQuiz"},
    // Only the guest book reads its body, so it alone is a container.
    {VYN_TAG_STANDALONE, VYN_TAG_CONTAINER, VYN_TAG_STANDALONE, VYN_TAG_STANDALONE},
    "Quiz",
};

}  // namespace

ModuleConstants& Constants() { return g_constants; }

}  // namespace module
