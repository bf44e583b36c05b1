// The poll data shared by the modes: schemas, finding a poll and its definition record, the count
// field names and the name lists.
#include <iterator>

#include "tags/poll/poll_internal.h"

namespace tags::poll {

// Tag parameter names that every mode looks up; built once at static initialization, before any
// message is handled.
const VYNIdentifier kNameParameter("name");
const VYNIdentifier kUsernameParameter("username");

// Index i here, in kDefaultColors and in Poll::colors all name the same colour slot, and ReadPoll
// reads the slots by this table. The order must therefore match the "Color1" to "Color8" entries
// of kDefinitionFields.
const char* const kColorFields[kColorCount] = {"Color1", "Color2", "Color3", "Color4",
                                               "Color5", "Color6", "Color7", "Color8"};
const char* const kDefaultColors[kColorCount] = {"Red",    "Blue",   "Green", "Yellow",
                                                 "Orange", "Purple", "Black", "White"};

namespace {

// PollName and Username are indexed because FindPoll searches on both together.
constexpr uint32_t kIndexedText25 = VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED, VYN_FIELD_TEXT, 25);
constexpr uint32_t kBoolean = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_BOOLEAN, 0);
constexpr uint32_t kInteger = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0);
constexpr uint32_t kLongText = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_LONG_TEXT, 0);
constexpr uint32_t kText = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_TEXT, 0);
// The unique index on IPAddress allows at most one record per address, and the "DefinitionRecord"
// marker counts as one of those addresses.
constexpr uint32_t kUniqueIndexedText50 =
    VYN_FIELD_DESCRIPTOR(VYN_FIELD_INDEXED | VYN_FIELD_UNIQUE, VYN_FIELD_TEXT, 50);

}  // namespace

// Creation order is the stored layout: existing databases depend on it.
const module::FieldDefinition kDefinitionFields[] = {
    {kPollNameField, kIndexedText25},
    {kUsernameField, kIndexedText25},
    {kActiveField, kBoolean},
    {kPostArgumentNamesField, kLongText},
    {kResponseNamesField, kLongText},
    {kTallyMethodField, kInteger},
    {kBarGraphLengthField, kInteger},
    {kBarGraphWidthField, kInteger},
    {kIpProtectionField, kBoolean},
    {kMaximumIpsRetainedField, kInteger},
    {kCookieProtectionField, kBoolean},
    {kCookieExpirationField, kInteger},
    {kColorCycleField, kInteger},
    {kColorCycleMethodField, kInteger},
    {"Color1", kLongText},
    {"Color2", kLongText},
    {"Color3", kLongText},
    {"Color4", kLongText},
    {"Color5", kLongText},
    {"Color6", kLongText},
    {"Color7", kLongText},
    {"Color8", kLongText},
};
// std::size keeps the count in step with the table when a field is added.
const uint32_t kDefinitionFieldCount = std::size(kDefinitionFields);

// The response count fields follow these five.
const module::FieldDefinition kVotesFields[] = {
    {kPollNameField, kText},
    {kUsernameField, kText},
    {kIpAddressField, kUniqueIndexedText50},
    {kVoteCountField, kInteger},
    {kMaximumFieldValueField, kInteger},
};
const uint32_t kVotesFieldCount = std::size(kVotesFields);

// Both fields must match, so a poll of the same name under another owner is a different poll. A
// search that succeeds but matches nothing returns VYN_OK with *found false.
VYNCode FindPoll(const Definitions& defs, const VYNString& name, bool* found) {
  *found = false;
  // Drops any earlier filter on this handle so the new one is not combined with it.
  defs.db.ClearSearch(defs.handle);
  module::SearchExpression search;
  search.Equals(kPollNameField, name).Equals(kUsernameField, defs.owner);
  const VYNCode result = defs.db.Search(defs.handle, search.Text());
  // A failed search returns its own code, and *found stays false.
  if (result != VYN_OK) return result;
  *found = defs.db.MoveFirst(defs.handle) == VYN_OK;
  return VYN_OK;
}

// Precondition: the poll record is current, as FindPoll leaves it when *found is true. Nothing
// here checks that.
void ReadPoll(const Definitions& defs, Poll* poll) {
  const module::DatabaseHost& db = defs.db;
  module::DatabaseHandle* h = defs.handle;
  // The record id is the number that VotesDatabaseName builds the votes database name from.
  poll->id = db.GetUnsigned(h, kRecordIdField);
  poll->name = db.GetText(h, kPollNameField);
  poll->active = db.GetFlag(h, kActiveField);
  poll->post_argument_names = db.GetText(h, kPostArgumentNamesField);
  poll->response_names = db.GetText(h, kResponseNamesField);
  poll->tally_method = db.GetUnsigned(h, kTallyMethodField);
  poll->bar_graph_length = db.GetUnsigned(h, kBarGraphLengthField);
  poll->bar_graph_width = db.GetUnsigned(h, kBarGraphWidthField);
  poll->ip_protection = db.GetFlag(h, kIpProtectionField);
  poll->maximum_ips_retained = db.GetUnsigned(h, kMaximumIpsRetainedField);
  poll->cookie_protection = db.GetFlag(h, kCookieProtectionField);
  poll->cookie_expiration = db.GetUnsigned(h, kCookieExpirationField);
  poll->color_cycle = db.GetUnsigned(h, kColorCycleField);
  poll->color_cycle_method = db.GetUnsigned(h, kColorCycleMethodField);
  for (uint32_t i = 0; i < kColorCount; ++i) poll->colors[i] = db.GetText(h, kColorFields[i]);
}

// Poll id 7, for example, gives "__VYNDB__Poll7__".
VYNString VotesDatabaseName(uint32_t poll_id) {
  return "__VYNDB__Poll" + VYNString::FromInteger(poll_id) + "__";
}

// The identifier hash ignores letter case, so "Red" and "red" give the same count field under a
// post argument. The field is "colour_VYN_" followed by the hash digits.
VYNString ResponseFieldName(const VYNString& post_argument, const VYNString& response) {
  return post_argument + "_VYN_" + VYNString::FromInteger(VYNIdentifier(response).Hash());
}

// Opening happens in the constructor, and its result is kept; callers check open_result() before
// using handle().
VotesDatabase::VotesDatabase(const module::DatabaseHost& db, const VYNString& name, uint32_t mode)
    : db_(db), open_result_(db.Open(name, mode, &handle_)) {}

// Only a handle whose open succeeded is closed.
VotesDatabase::~VotesDatabase() {
  if (open_result_ == VYN_OK) db_.Close(&handle_);
}

// Searches by the marker address, never by record position. The unique IPAddress index means at
// most one record can match.
VYNCode FindDefinitionRecord(VotesDatabase* votes, const VYNString& poll_name,
                             const VYNString& owner, bool* searched) {
  const module::DatabaseHost& db = votes->db();
  module::DatabaseHandle* h = votes->handle();
  // Clears any earlier search so only the marker filter applies.
  db.ClearSearch(h);
  module::SearchExpression search;
  search.Equals(kIpAddressField, kDefinitionRecordAddress);
  VYNCode result = db.Search(h, search.Text());
  *searched = result == VYN_OK;
  // A search failure is passed back with *searched false, so the caller can tell it from a
  // creation failure.
  if (result != VYN_OK) return result;
  // The record already exists; it is now current and nothing is written.
  if (db.MoveFirst(h) == VYN_OK) return VYN_OK;
  // The added record stays the current one, so the caller can count on it at once.
  result = db.CreateRecord(h);
  // Each step runs only after the one before it succeeded, and the first error is returned.
  // AddRecord is skipped when any field could not be set.
  if (result == VYN_OK) result = db.SetText(h, kPollNameField, poll_name);
  if (result == VYN_OK) result = db.SetText(h, kUsernameField, owner);
  if (result == VYN_OK) result = db.SetText(h, kIpAddressField, kDefinitionRecordAddress);
  if (result == VYN_OK) result = db.AddRecord(h);
  return result;
}

// Clearing first means no pieces from an earlier call remain past the new count. For example,
// "colour_,_size" split on "_,_" gives 2 items.
uint32_t SplitList(const VYNString& text, const char* separator, VYNStringArray* items) {
  items->Clear();
  VYNStringSplit split(text, separator);
  const uint32_t count = split.Count();
  for (uint32_t i = 0; i < count; ++i) items->At(i) = split.Piece(i);
  return count;
}

// The separator goes only between items, and a count of 0 gives empty text. This reverses
// SplitList: "Red" and "Blue" joined with "_=_" give "Red_=_Blue".
VYNString JoinList(VYNStringArray* items, uint32_t count, const char* separator) {
  VYNString text;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) text.Append(separator);
    text.Append(items->At(i));
  }
  return text;
}

// The true argument makes the comparison ignore case, and the first match wins. A count of 0
// always returns -1.
int32_t FindInList(VYNStringArray* items, uint32_t count, const VYNString& name) {
  for (uint32_t i = 0; i < count; ++i) {
    if (items->At(i).Compare(name, true) == VYNString::kEqual) return static_cast<int32_t>(i);
  }
  return -1;
}

// Post arguments and response groups are paired by index.
uint32_t SplitPoll(const Poll& poll, VYNStringArray* post_arguments, VYNStringArray* groups) {
  const uint32_t count = SplitList(poll.post_argument_names, kListSeparator, post_arguments);
  // There may be fewer groups than post arguments, so this count is ignored and the post-argument
  // count is returned.
  SplitList(poll.response_names, kListSeparator, groups);
  // Every post argument has its group, even one the stored text leaves out (an empty last one).
  if (count > 0) groups->At(count - 1);
  return count;
}

}  // namespace tags::poll
