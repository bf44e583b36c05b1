#include "module/tag_table.h"

#include <iterator>

#include "tags/authenticate/authenticate_tag.h"
#include "tags/guestbook/guestbook_tag.h"
#include "tags/poll/poll_tag.h"
#include "tags/quiz/quiz_tag.h"

namespace module {
namespace {

// Built at load, before any message arrives, on the runtime heap (no host allocator yet).
const TagRow kTags[] = {
    {"vynAuthenticateDB", VYN_TAG_STANDALONE, &tags::authenticate::HandleAuthenticateTag},
    // Only the guest book reads its body, so it alone is a container.
    {"vynGuestbookDB", VYN_TAG_CONTAINER, &tags::guestbook::HandleGuestbookTag},
    {"vynPoll", VYN_TAG_STANDALONE, &tags::poll::HandlePollTag},
    {"vynQuiz", VYN_TAG_STANDALONE, &tags::quiz::HandleQuizTag},
};

const TagTable kTable = {
    kTags,
    static_cast<uint32_t>(std::size(kTags)),
    {"Quiz", &tags::quiz::HandleQuizAction},  // the printable grades
};

}  // namespace

const TagTable& ModuleTagTable() { return kTable; }

}  // namespace module
