// The module's handler rows: one per tag, in registration order, and the action's.
#include "module/dispatch.h"
#include "tags/authenticate/authenticate_tag.h"
#include "tags/guestbook/guestbook_tag.h"
#include "tags/poll/poll_tag.h"

namespace module {

const Handlers& ModuleHandlers() {
  static const Handlers kHandlers = {
      {
          &tags::authenticate::HandleAuthenticateTag,
          &tags::guestbook::HandleGuestbookTag,
          &tags::poll::HandlePollTag,
          nullptr,  // vynQuiz
      },
      nullptr,  // the action: printable grades
  };
  return kHandlers;
}

}  // namespace module
