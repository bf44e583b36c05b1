// The module's handler rows: one per tag, in registration order, and the action's.
#include "module/dispatch.h"

namespace module {

const Handlers& ModuleHandlers() {
  static const Handlers kHandlers = {
      {
          nullptr,  // vynAuthenticateDB
          nullptr,  // vynGuestbookDB
          nullptr,  // vynPoll
          nullptr,  // vynQuiz
      },
      nullptr,  // the action: printable grades
  };
  return kHandlers;
}

}  // namespace module
