// The poll console: reads the button pressed, carries out its one data step on the owner's polls
// and builds the page that follows.
#include "module/html.h"
#include "tags/poll/console_internal.h"

namespace tags::poll {
namespace {

using module::HtmlText;

// The prefix that names every console submit button; the action number follows the '=' in the
// button's name, not in its value.
const char kActionPrefix[] = "1vynPollAction=";

// The first posted argument named "1vynPollAction=<base 36>" gives the action.
uint32_t ReadAction(const module::Host& host) {
  VYNString name;
  VYNString value;
  for (uint32_t position = 0; host.FormArgumentAt(position, &name, &value); ++position) {
    if (name.BeginsWith(kActionPrefix)) {
      // sizeof counts the terminating NUL, so subtracting 1 skips exactly the prefix. Example: a
      // button named "1vynPollAction=1z" yields "1z", read in base 36 as 1*36+35 = 71. Only the
      // first matching argument counts.
      return static_cast<uint32_t>(name.Substring(sizeof kActionPrefix - 1).ToInteger(36));
    }
  }
  // No action button was posted, so the console falls through to the poll list page.
  return kActionNone;
}

// A name that holds a list separator would split into two names (or merge two groups) the next
// time the list is read; it is refused with a notice naming the offence.
bool Separable(const VYNString& name, VYNString* notice) {
  if (!name.Find(kListSeparator) && !name.Find(kGroupSeparator)) return true;
  *notice = "The name &quot;" + HtmlText(name) +
            "&quot; cannot be used: a name may not contain &quot;_,_&quot; or &quot;_=_&quot;.";
  // The notice is kept in the request and shown above the page that follows. The caller still
  // returns VYN_OK, so a refused name is not reported as an error.
  return false;
}

// A poll's two lists, split, and where the posted post argument stands in them.
struct PollLists {
  // post_arguments and groups always have the same length. Entry i of groups is the
  // separator-joined response list of post argument i.
  VYNStringArray post_arguments;
  VYNStringArray groups;  // the response group of each post argument, by position
  uint32_t count = 0;
  int32_t at = -1;  // index of the posted post argument, -1 when the poll has none of that name
};

// One console request. The names are taken from the posted form once, and notice collects any
// refusal message for the page that follows.
struct ConsoleRequest {
  const Definitions& defs;
  ConsoleNames names;
  VYNString notice;

  const module::DatabaseHost& db() const { return defs.db; }
  module::DatabaseHandle* handle() const { return defs.handle; }

  // Every effect starts from the current poll and does nothing more without it.
  bool FindCurrent(Poll* poll) const {
    bool found = false;
    // An empty poll name fails here without a database search.
    if (names.poll.IsEmpty()) return false;
    if (FindPoll(defs, names.poll, &found) != VYN_OK || !found) return false;
    // The effects that follow write through handle() and then call UpdateRecord, so they change
    // the record this search found.
    ReadPoll(defs, poll);
    return true;
  }

  VYNCode CreatePoll() const {
    Poll existing;
    // Nothing is created for an empty name or a name the owner already uses, and neither case is
    // an error.
    if (names.poll.IsEmpty() || FindCurrent(&existing)) return VYN_OK;
    const module::DatabaseHost& d = db();
    module::DatabaseHandle* h = handle();
    // Each step runs only while the previous one succeeded. The first failure is returned and
    // AddRecord is skipped, so no half-filled record is added. New polls start inactive with empty
    // lists, a 500 by 15 bar graph, both protections off, and the default colours.
    VYNCode r = d.CreateRecord(h);
    if (r == VYN_OK) r = d.SetText(h, kPollNameField, names.poll);
    if (r == VYN_OK) r = d.SetText(h, kUsernameField, defs.owner);
    if (r == VYN_OK) r = d.SetFlag(h, kActiveField, false);
    if (r == VYN_OK) r = d.SetText(h, kPostArgumentNamesField, "");
    if (r == VYN_OK) r = d.SetText(h, kResponseNamesField, "");
    if (r == VYN_OK) r = d.SetSigned(h, kTallyMethodField, 0);
    if (r == VYN_OK) r = d.SetSigned(h, kBarGraphLengthField, 500);
    if (r == VYN_OK) r = d.SetSigned(h, kBarGraphWidthField, 15);
    if (r == VYN_OK) r = d.SetFlag(h, kIpProtectionField, false);
    if (r == VYN_OK) r = d.SetSigned(h, kMaximumIpsRetainedField, 0);
    if (r == VYN_OK) r = d.SetFlag(h, kCookieProtectionField, false);
    if (r == VYN_OK) r = d.SetSigned(h, kCookieExpirationField, 0);
    if (r == VYN_OK) r = d.SetSigned(h, kColorCycleField, 0);
    if (r == VYN_OK) r = d.SetSigned(h, kColorCycleMethodField, 0);
    for (uint32_t i = 0; i < kColorCount && r == VYN_OK; ++i) {
      r = d.SetText(h, kColorFields[i], kDefaultColors[i]);
    }
    if (r == VYN_OK) r = d.AddRecord(h);
    return r;
  }

  VYNCode SetActive(bool active) const {
    Poll poll;
    // A poll that cannot be found is left alone and VYN_OK is returned.
    if (!FindCurrent(&poll)) return VYN_OK;
    VYNCode r = db().SetFlag(handle(), kActiveField, active);
    if (r == VYN_OK) r = db().UpdateRecord(handle());
    return r;
  }

  VYNCode DeletePoll() const {
    Poll poll;
    if (!FindCurrent(&poll)) return VYN_OK;
    // The numbers are gathered before anything is deleted, so no deletion moves the walk.
    VYNArray ids;
    uint32_t count = 0;
    // Starting from the record FindCurrent left current, this takes every record that MoveNext
    // reaches in that search.
    do {
      ids.At(count++) = db().GetUnsigned(handle(), kRecordIdField);
    } while (db().MoveNext(handle()) == VYN_OK);
    VYNCode r = VYN_OK;
    // The loop stops at the first DeleteRecord failure and returns that code. The records after it
    // stay in place.
    for (uint32_t i = 0; i < count && r == VYN_OK; ++i) {
      const auto id = static_cast<uint32_t>(ids.At(i));
      // A poll that never had a response has no votes database: nothing to delete there.
      db().Delete(VotesDatabaseName(id));
      r = db().DeleteRecord(handle(), static_cast<int32_t>(id));
    }
    return r;
  }

  void Split(const Poll& poll, PollLists* lists) const {
    // at is -1 when the posted post argument name is not in the poll's list.
    lists->count = SplitPoll(poll, &lists->post_arguments, &lists->groups);
    lists->at = FindInList(&lists->post_arguments, lists->count, names.post_argument);
  }

  VYNCode StoreLists(const VYNString& post_arguments, const VYNString& groups) const {
    VYNCode r = db().SetText(handle(), kPostArgumentNamesField, post_arguments);
    if (r == VYN_OK) r = db().SetText(handle(), kResponseNamesField, groups);
    // Both lists are written before a single UpdateRecord, so they are stored together.
    if (r == VYN_OK) r = db().UpdateRecord(handle());
    return r;
  }

  // Joins the response groups into the current poll record and stores them.
  VYNCode StoreGroups(Poll* poll, PollLists* lists) const {
    // Only the response list changes here; the post argument list is written back unchanged by not
    // touching it.
    poll->response_names = JoinList(&lists->groups, lists->count, kListSeparator);
    VYNCode r = db().SetText(handle(), kResponseNamesField, poll->response_names);
    if (r == VYN_OK) r = db().UpdateRecord(handle());
    return r;
  }

  VYNCode AddPostArgument(Poll* poll) {
    if (!FindCurrent(poll) || names.post_argument.IsEmpty()) return VYN_OK;
    if (!Separable(names.post_argument, &notice)) return VYN_OK;
    PollLists lists;
    Split(*poll, &lists);
    // A name already in the list is ignored without a notice.
    if (lists.at >= 0) return VYN_OK;
    const uint32_t count = lists.count;
    lists.post_arguments.At(count) = names.post_argument;
    // The new post argument gets an empty response group at the same index, so the two lists stay
    // aligned.
    lists.groups.At(count) = "";
    poll->post_argument_names = JoinList(&lists.post_arguments, count + 1, kListSeparator);
    poll->response_names = JoinList(&lists.groups, count + 1, kListSeparator);
    return StoreLists(poll->post_argument_names, poll->response_names);
  }

  VYNCode DeletePostArgument(Poll* poll) const {
    if (!FindCurrent(poll)) return VYN_OK;
    PollLists lists;
    Split(*poll, &lists);
    if (lists.at < 0) return VYN_OK;
    // The count fields of its responses stay in the votes database, no longer counted or shown.
    VYNStringArray kept_arguments;
    VYNStringArray kept_groups;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < lists.count; ++i) {
      // Order is kept. Example: a, b, c with at = 1 leaves a, c and kept = 2.
      if (static_cast<int32_t>(i) == lists.at) continue;
      kept_arguments.At(kept) = lists.post_arguments.At(i);
      kept_groups.At(kept) = lists.groups.At(i);
      ++kept;
    }
    poll->post_argument_names = JoinList(&kept_arguments, kept, kListSeparator);
    poll->response_names = JoinList(&kept_groups, kept, kListSeparator);
    return StoreLists(poll->post_argument_names, poll->response_names);
  }

  VYNCode AddResponse(Poll* poll) {
    if (!FindCurrent(poll) || names.response.IsEmpty()) return VYN_OK;
    if (!Separable(names.response, &notice)) return VYN_OK;
    PollLists lists;
    Split(*poll, &lists);
    if (lists.at < 0) return VYN_OK;
    const VYNString& post_argument = lists.post_arguments.At(static_cast<uint32_t>(lists.at));
    // This is a reference into lists.groups, so assigning to it changes the entry that StoreGroups
    // joins and stores.
    VYNString& group = lists.groups.At(static_cast<uint32_t>(lists.at));
    VYNStringArray responses;
    const uint32_t n = SplitList(group, kGroupSeparator, &responses);
    // A response already in the group changes nothing.
    if (FindInList(&responses, n, names.response) >= 0) return VYN_OK;
    responses.At(n) = names.response;
    group = JoinList(&responses, n + 1, kGroupSeparator);
    // The poll record is stored before the votes database is touched. If that database then fails,
    // the new response name stays listed.
    VYNCode r = StoreGroups(poll, &lists);
    if (r != VYN_OK) return r;

    VotesDatabase votes(db(), VotesDatabaseName(poll->id), VYN_OPEN_DEFINE);
    if (votes.open_result() != VYN_OK) return votes.open_result();
    // A votes database without fields gets the standard fields from kVotesFields, added in order,
    // before any count field.
    if (db().FieldCount(votes.handle()) == 0) {
      for (uint32_t i = 0; i < kVotesFieldCount && r == VYN_OK; ++i) {
        r = db().AddField(votes.handle(), kVotesFields[i].name, kVotesFields[i].descriptor);
      }
      if (r != VYN_OK) return r;
    }
    const VYNString field = ResponseFieldName(post_argument, names.response);
    uint32_t index = 0;
    // A count field with this name is added only when none exists yet. A field kept from an
    // earlier post argument of the same name is therefore reused with its counts.
    if (db().FieldIndex(votes.handle(), field, &index) == VYN_VNtF) {
      r = db().AddField(votes.handle(), field, kCountFieldDescriptor);
    }
    return r;
  }

  VYNCode DeleteResponse(Poll* poll) const {
    if (!FindCurrent(poll)) return VYN_OK;
    PollLists lists;
    Split(*poll, &lists);
    if (lists.at < 0) return VYN_OK;
    VYNString& group = lists.groups.At(static_cast<uint32_t>(lists.at));
    VYNStringArray responses;
    const uint32_t n = SplitList(group, kGroupSeparator, &responses);
    const int32_t which = FindInList(&responses, n, names.response);
    if (which < 0) return VYN_OK;
    // The field name is built from the stored names before the group is rebuilt without the
    // response.
    const VYNString field =
        ResponseFieldName(lists.post_arguments.At(static_cast<uint32_t>(lists.at)),
                          responses.At(static_cast<uint32_t>(which)));
    VYNStringArray kept;
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (static_cast<int32_t>(i) != which) kept.At(k++) = responses.At(i);
    }
    group = JoinList(&kept, k, kGroupSeparator);
    VYNCode r = StoreGroups(poll, &lists);
    if (r != VYN_OK) return r;
    VotesDatabase votes(db(), VotesDatabaseName(poll->id), VYN_OPEN_DEFINE);
    if (votes.open_result() != VYN_OK) return votes.open_result();
    // Unlike deleting a post argument, this also drops the response's count field from the votes
    // database.
    return db().DeleteField(votes.handle(), field);
  }

  VYNCode SaveOptions() const {
    Poll poll;
    if (!FindCurrent(&poll)) return VYN_OK;
    const module::Host& host = defs.host;
    auto number = [&host](const char* name) {
      // An absent number field reads as "0".
      return host.FormArgument(name, 0, "0").ToInteger(10);
    };
    auto flag = [&host](const char* name) { return host.FormArgument(name, 0, "").IsTrue(); };
    // Step j's colour number goes into the j-th 4-bit group, step 1 lowest; a number that is no
    // colour (the form offers 1-8) leaves the step unused instead of spilling into its neighbours.
    uint32_t cycle = 0;
    // Eight steps of 4 bits fill the 32-bit cycle. Example: step 1 set to colour 3 and step 2 set
    // to colour 5 give 3 | 5<<4 = 0x53 = 83.
    for (uint32_t j = 1; j <= 8; ++j) {
      const int32_t k = number(("vynPoll_ColorCycle" + VYNString::FromInteger(j)).CString());
      if (k >= 1 && k <= static_cast<int32_t>(kColorCount)) {
        cycle |= static_cast<uint32_t>(k) << (4 * (j - 1));
      }
    }
    const module::DatabaseHost& d = db();
    module::DatabaseHandle* h = handle();
    VYNCode r = d.SetSigned(h, kTallyMethodField, number("vynPoll_TallyMethod"));
    if (r == VYN_OK) r = d.SetSigned(h, kBarGraphLengthField, number("vynPoll_MaxBarGraphLength"));
    if (r == VYN_OK) r = d.SetSigned(h, kBarGraphWidthField, number("vynPoll_BarGraphWidth"));
    if (r == VYN_OK) r = d.SetUnsigned(h, kColorCycleField, cycle);
    if (r == VYN_OK) {
      r = d.SetSigned(h, kColorCycleMethodField, number("vynPoll_ColorCycleMethod"));
    }
    if (r == VYN_OK) r = d.SetFlag(h, kIpProtectionField, flag("vynPoll_IPProtection"));
    if (r == VYN_OK) {
      r = d.SetSigned(h, kMaximumIpsRetainedField, number("vynPoll_MaximumIPsRetained"));
    }
    if (r == VYN_OK) r = d.SetFlag(h, kCookieProtectionField, flag("vynPoll_CookieProtection"));
    if (r == VYN_OK) {
      r = d.SetSigned(h, kCookieExpirationField, number("vynPoll_CookieExpiration"));
    }
    // Each colour box left off the form falls back to its default colour.
    for (uint32_t k = 0; k < kColorCount && r == VYN_OK; ++k) {
      const VYNString color = host.FormArgument(
          ("vynPoll_Color" + VYNString::FromInteger(k + 1)).CString(), 0, kDefaultColors[k]);
      r = d.SetText(h, kColorFields[k], color);
    }
    // All options go into a single UpdateRecord, reached only when every set succeeded.
    if (r == VYN_OK) r = d.UpdateRecord(h);
    return r;
  }
};

}  // namespace

VYNCode Console(const Definitions& defs, VYNString* output) {
  const module::Host& host = defs.host;
  // Member order matches ConsoleRequest: defs, then the posted poll, post argument and response
  // names, then an empty notice.
  ConsoleRequest console{defs,
                         {host.FormArgument(kPollNameArgument, 0, ""),
                          host.FormArgument(kPostArgumentNameArgument, 0, ""),
                          host.FormArgument(kResponseNameArgument, 0, "")},
                         VYNString()};
  const uint32_t action = ReadAction(host);
  VYNCode result = VYN_OK;
  Poll poll;
  switch (action) {
    // The confirmation pages only ask. They change nothing and show no poll list.
    case kActionAskDeletePoll: DeletePollQuestion(console.names, output); return VYN_OK;
    case kActionAskDeletePostArgument:
      DeletePostArgumentQuestion(console.names, output);
      return VYN_OK;
    case kActionAskDeleteResponse: DeleteResponseQuestion(console.names, output); return VYN_OK;
    case kActionShowOptions:
      // If the poll is not found, the break falls through to the poll list.
      if (console.FindCurrent(&poll)) {
        OptionsPage(poll, output);
        return VYN_OK;
      }
      break;
    case kActionEditPostArguments:
      if (console.FindCurrent(&poll)) {
        PostArgumentPage(poll, console.notice, output);
        return VYN_OK;
      }
      break;
    case kActionAddPostArgument:
    case kActionDeletePostArgument:
      // After the change, the poll is read again so the page shows what is now stored, together
      // with any refusal notice.
      result = action == kActionAddPostArgument ? console.AddPostArgument(&poll)
                                                : console.DeletePostArgument(&poll);
      if (console.FindCurrent(&poll)) {
        PostArgumentPage(poll, console.notice, output);
        return result;
      }
      break;
    case kActionEditResponses:
    case kActionAddResponse:
    case kActionDeleteResponse:
      // kActionEditResponses runs no effect and only shows the response page for the posted post
      // argument.
      if (action == kActionAddResponse) result = console.AddResponse(&poll);
      if (action == kActionDeleteResponse) result = console.DeleteResponse(&poll);
      if (console.FindCurrent(&poll)) {
        ResponsePage(poll, console.names.post_argument, console.notice, output);
        return result;
      }
      break;
    // These effects, kActionNone and any unknown number all end on the owner's poll list.
    case kActionCreatePoll: result = console.CreatePoll(); break;
    case kActionActivatePoll:
    case kActionDeactivatePoll: result = console.SetActive(action == kActionActivatePoll); break;
    case kActionDeletePoll: result = console.DeletePoll(); break;
    case kActionSaveOptions: result = console.SaveOptions(); break;
    default: break;
  }
  PollListPage(defs, console.notice, output);
  return result;
}

}  // namespace tags::poll
