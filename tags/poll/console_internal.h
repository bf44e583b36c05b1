// The poll console's actions and pages, shared by its effects (console.cc) and its page builders
// (console_pages.cc).
//
// A console button is a submit button named "1vynPollAction=" + its action number in base 36, so
// the button pressed names the next action. The numbers are stored in sites' pages and bookmarks.
#ifndef VYN_TAGS_POLL_CONSOLE_INTERNAL_H_
#define VYN_TAGS_POLL_CONSOLE_INTERNAL_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "tags/poll/poll_internal.h"

namespace tags::poll {

enum ConsoleAction : uint32_t {
  kActionNone = 0x6F726641,
  kActionCreatePoll = 0x65756C42,
  kActionDeactivatePoll = 0x6B6E7550,
  kActionActivatePoll = 0x656F624F,
  kActionAskDeletePoll = 0x6C6C6143,
  kActionDeletePoll = 0x6B637544,
  kActionShowOptions = 0x65736C45,
  kActionSaveOptions = 0x656B754E,
  kActionEditPostArguments = 0x656B6146,
  kActionAddPostArgument = 0x666C6F47,
  kActionAskDeletePostArgument = 0x68636E49,
  kActionDeletePostArgument = 0x6E726F48,
  kActionEditResponses = 0x706D754A,
  kActionAddResponse = 0x736F6F4B,
  kActionAskDeleteResponse = 0x696E694D,
  kActionDeleteResponse = 0x65726F4C,
};

// Console post arguments.
inline constexpr char kPollNameArgument[] = "vynPoll_PollName";
inline constexpr char kPostArgumentNameArgument[] = "vynPoll_PostArgumentName";
inline constexpr char kResponseNameArgument[] = "vynPoll_ResponseName";

// The names the console carries from page to page, as posted.
struct ConsoleNames {
  VYNString poll;
  VYNString post_argument;
  VYNString response;
};

// ---- pages (appended to out). A notice, when not empty, is HTML shown above the table.
void PollListPage(const Definitions& defs, const VYNString& notice, VYNString* out);
void PostArgumentPage(const Poll& poll, const VYNString& notice, VYNString* out);
void ResponsePage(const Poll& poll, const VYNString& post_argument, const VYNString& notice,
                  VYNString* out);
void DeletePollQuestion(const ConsoleNames& names, VYNString* out);
void DeletePostArgumentQuestion(const ConsoleNames& names, VYNString* out);
void DeleteResponseQuestion(const ConsoleNames& names, VYNString* out);
void OptionsPage(const Poll& poll, VYNString* out);

}  // namespace tags::poll

#endif  // VYN_TAGS_POLL_CONSOLE_INTERNAL_H_
