// What the poll tag's three modes share: the two kinds of database and their schemas, the poll
// record as the modes read it, finding a poll and its votes' definition record, the names of the
// count fields, and the two lists a poll keeps its questions and answers in.
//
// A poll's definition lives in one record of "__VYNDB__PollDefs__". Its post-argument names are
// joined by "_,_"; its responses are one group per post argument, in the same order, the groups
// joined by "_,_" and the names inside a group by "_=_". Its counts live in its own votes database
// ("__VYNDB__Poll<id>__"): one definition record (IPAddress "DefinitionRecord") holding every
// count, and one address record per remembered voter.
//
// Thread safety: everything here works on the objects of one message.
#ifndef VYN_TAGS_POLL_POLL_INTERNAL_H_
#define VYN_TAGS_POLL_POLL_INTERNAL_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"
#include "module/database.h"
#include "module/host_bridge.h"
#include "vyn/abi.h"

namespace tags::poll {

// ---- parameters shared by the modes
extern const VYNIdentifier kNameParameter;
extern const VYNIdentifier kUsernameParameter;
inline constexpr char kDefaultOwner[] = "Admin";

// ---- the definitions database
inline constexpr char kDefinitionsDatabase[] = "__VYNDB__PollDefs__";
inline constexpr char kPollNameField[] = "PollName";
inline constexpr char kUsernameField[] = "Username";
inline constexpr char kActiveField[] = "Active";
inline constexpr char kPostArgumentNamesField[] = "PostArgumentNames";
inline constexpr char kResponseNamesField[] = "ResponseNames";
inline constexpr char kTallyMethodField[] = "TallyMethod";
inline constexpr char kBarGraphLengthField[] = "BarGraphLength";
inline constexpr char kBarGraphWidthField[] = "BarGraphWidth";
inline constexpr char kIpProtectionField[] = "IPProtection";
inline constexpr char kMaximumIpsRetainedField[] = "MaximumIPsRetained";
inline constexpr char kCookieProtectionField[] = "CookieProtection";
inline constexpr char kCookieExpirationField[] = "CookieExpiration";
inline constexpr char kColorCycleField[] = "ColorCycle";
inline constexpr char kColorCycleMethodField[] = "ColorCycleMethod";
inline constexpr uint32_t kColorCount = 8;
extern const char* const kColorFields[kColorCount];    // "Color1" ... "Color8"
extern const char* const kDefaultColors[kColorCount];  // "Red" ... "White"
extern const module::FieldDefinition kDefinitionFields[];
extern const uint32_t kDefinitionFieldCount;

// ---- a poll's votes database
inline constexpr char kIpAddressField[] = "IPAddress";
inline constexpr char kVoteCountField[] = "VoteCount";
inline constexpr char kMaximumFieldValueField[] = "MaximumFieldValue";
inline constexpr char kDefinitionRecordAddress[] = "DefinitionRecord";
inline constexpr char kRecordIdField[] = "VYNIDFIELD";
extern const module::FieldDefinition kVotesFields[];
extern const uint32_t kVotesFieldCount;
// A count field: integer.
inline constexpr uint32_t kCountFieldDescriptor = VYN_FIELD_DESCRIPTOR(0, VYN_FIELD_INTEGER, 0);

// ---- list separators
inline constexpr char kListSeparator[] = "_,_";   // between post arguments, between groups
inline constexpr char kGroupSeparator[] = "_=_";  // between the responses of one group

// Tally methods and colour cycle methods as stored.
inline constexpr uint32_t kPercentageOfTotalVotes = 1;  // any other value: "Total Votes"
inline constexpr uint32_t kPerPostArgument = 0;         // any other value: "Per Response"

// The poll record as the modes use it.
struct Poll {
  uint32_t id = 0;  // VYNIDFIELD
  VYNString name;
  bool active = false;
  VYNString post_argument_names;
  VYNString response_names;
  uint32_t tally_method = 0;
  uint32_t bar_graph_length = 0;
  uint32_t bar_graph_width = 0;
  bool ip_protection = false;
  uint32_t maximum_ips_retained = 0;
  bool cookie_protection = false;
  uint32_t cookie_expiration = 0;
  uint32_t color_cycle = 0;
  uint32_t color_cycle_method = 0;
  VYNString colors[kColorCount];
};

// The open definitions database of one message.
struct Definitions {
  const module::Host& host;
  const module::DatabaseHost& db;
  module::DatabaseHandle* handle;
  const VYNString& owner;  // the tag's username
};

// Searches the poll of that name and owner (quotes doubled) and moves to it. Returns the
// search's result; *found tells whether a record is current.
VYNCode FindPoll(const Definitions& defs, const VYNString& name, bool* found);
// Reads the current poll record.
void ReadPoll(const Definitions& defs, Poll* poll);

// "__VYNDB__Poll" + id + "__".
VYNString VotesDatabaseName(uint32_t poll_id);
// post_argument + "_VYN_" + the decimal case-insensitive hash of response.
VYNString ResponseFieldName(const VYNString& post_argument, const VYNString& response);

// A second database open beside the definitions, closed when the object goes.
class VotesDatabase {
 public:
  VotesDatabase(const module::DatabaseHost& db, const VYNString& name, uint32_t mode);
  ~VotesDatabase();
  VotesDatabase(const VotesDatabase&) = delete;
  VotesDatabase& operator=(const VotesDatabase&) = delete;

  VYNCode open_result() const { return open_result_; }
  const module::DatabaseHost& db() const { return db_; }
  module::DatabaseHandle* handle() { return &handle_; }

 private:
  const module::DatabaseHost& db_;
  module::DatabaseHandle handle_ = 0;
  VYNCode open_result_;
};

// Makes the definition record of the votes database current, creating it (PollName, Username,
// IPAddress) when it is missing. It is found by its IPAddress, never by position: with IP
// protection the first voter's address record is stored before it. Returns the search's result
// when that fails (*searched false), else the creation's result (0 when it was there).
VYNCode FindDefinitionRecord(VotesDatabase* votes, const VYNString& poll_name,
                             const VYNString& owner, bool* searched);

// ---- lists
// Cuts text at separator into *items (an empty text gives none); returns the count.
uint32_t SplitList(const VYNString& text, const char* separator, VYNStringArray* items);
// The first count items joined by separator.
VYNString JoinList(VYNStringArray* items, uint32_t count, const char* separator);
// The index of name among the first count items ignoring letter case, or -1.
int32_t FindInList(VYNStringArray* items, uint32_t count, const VYNString& name);

// The response group of every post argument: one group per name of post_argument_names, by
// position (a missing group is empty). Returns the post-argument count.
uint32_t SplitPoll(const Poll& poll, VYNStringArray* post_arguments, VYNStringArray* groups);

// ---- the modes (each called with the definitions database open)
VYNCode Collect(const Definitions& defs);
VYNCode Tally(const Definitions& defs, VYNString* output);
VYNCode Console(const Definitions& defs, VYNString* output);

}  // namespace tags::poll

#endif  // VYN_TAGS_POLL_POLL_INTERNAL_H_
