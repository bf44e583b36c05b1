// Vote collection: the posted form's values counted against the poll's responses, with the
// repeat-voter checks by address and by cookie.
#include "foundation/date_time.h"
#include "tags/poll/poll_internal.h"

namespace tags::poll {
namespace {

const char kCookieValue[] = "I Voted";

// The voter's address against the addresses remembered. True when it voted before; otherwise the
// address is remembered, after the oldest ones are dropped so that at most maximum remain.
bool AlreadyVoted(const module::Host& host, VotesDatabase* votes, uint32_t maximum) {
  const module::DatabaseHost& db = votes->db();
  module::DatabaseHandle* h = votes->handle();
  const VYNString address = host.CgiVariable("REMOTE_ADDR");

  db.ClearSearch(h);
  module::SearchExpression same;
  same.Equals(kIpAddressField, address);
  if (db.Search(h, same.Text()) != VYN_OK) return false;
  if (db.MoveFirst(h) == VYN_OK) return true;

  if (maximum != 0) {
    // Only address records are pruned, oldest first: the definition record holds every count and
    // may sit anywhere among them.
    db.ClearSearch(h);
    VYNString addresses = kIpAddressField;
    addresses.Append("<>");
    addresses.Append(module::SearchExpression::Quote(kDefinitionRecordAddress));
    addresses.Append(" ORDER BY ");
    addresses.Append(kRecordIdField);
    if (db.Search(h, addresses) == VYN_OK) {
      uint32_t remembered = db.SearchResultCount(h);
      // The numbers are taken first and deleted afterwards, so the deletions cannot disturb the
      // walk over the search.
      VYNArray doomed;
      uint32_t count = 0;
      VYNCode moved = db.MoveFirst(h);
      while (remembered >= maximum && moved == VYN_OK) {
        doomed.At(count++) = db.GetUnsigned(h, kRecordIdField);
        --remembered;
        moved = db.MoveNext(h);
      }
      for (uint32_t i = 0; i < count; ++i) {
        db.DeleteRecord(h, static_cast<int32_t>(doomed.At(i)));
      }
    }
  }

  db.CreateRecord(h);
  db.SetText(h, kIpAddressField, address);
  db.AddRecord(h);
  return false;
}

// Adds 1 to the count field, when the poll has it; keeps the highest new count in *highest.
bool CountResponse(VotesDatabase* votes, const VYNString& field, uint32_t* highest) {
  const module::DatabaseHost& db = votes->db();
  module::DatabaseHandle* h = votes->handle();
  uint32_t index = 0;
  if (db.FieldIndex(h, field, &index) != VYN_OK) return false;
  const uint32_t count = db.GetUnsigned(h, field) + 1;
  db.SetUnsigned(h, field, count);
  if (count > *highest) *highest = count;
  return true;
}

VYNCode RecordVote(const Definitions& defs, const Poll& poll) {
  VotesDatabase votes(defs.db, VotesDatabaseName(poll.id), VYN_OPEN_NORMAL);
  if (votes.open_result() != VYN_OK) return VYN_OK;
  if (poll.ip_protection && AlreadyVoted(defs.host, &votes, poll.maximum_ips_retained)) {
    return VYN_OK;
  }

  bool searched = false;
  VYNCode result = FindDefinitionRecord(&votes, poll.name, defs.owner, &searched);
  if (!searched) return VYN_OK;
  if (result != VYN_OK) return result;

  const module::DatabaseHost& db = votes.db();
  module::DatabaseHandle* h = votes.handle();
  uint32_t highest = 0;
  bool counted = false;
  VYNString name;
  VYNString value;
  for (uint32_t position = 0; defs.host.FormArgumentAt(position, &name, &value); ++position) {
    if (CountResponse(&votes, ResponseFieldName(name, value), &highest)) {
      counted = true;
      continue;
    }
    // A checkbox group arrives as one value listing every box ticked; a response whose own name
    // holds a comma was counted whole above.
    VYNStringSplit pieces(value, ",");
    if (pieces.Count() <= 1) continue;
    for (uint32_t i = 0; i < pieces.Count(); ++i) {
      VYNString piece = pieces.Piece(i);
      piece.TrimLeft(" \t\r\n");
      piece.TrimRight(" \t\r\n");
      if (CountResponse(&votes, ResponseFieldName(name, piece), &highest)) counted = true;
    }
  }
  if (!counted) return VYN_OK;
  if (db.GetUnsigned(h, kMaximumFieldValueField) < highest) {
    db.SetUnsigned(h, kMaximumFieldValueField, highest);
  }
  db.SetUnsigned(h, kVoteCountField, db.GetUnsigned(h, kVoteCountField) + 1);
  return db.UpdateRecord(h);
}

// "name=I Voted; path=/; domain=host;" and, when the cookie lasts, " expires=" and the date.
VYNString ProtectionCookie(const module::Host& host, const VYNString& cookie_name, uint32_t days) {
  VYNString header =
      cookie_name + "=" + kCookieValue + "; path=/; domain=" + host.VirtualHostName() + ";";
  if (days != 0) {
    const VYNDateTime now = VYNDateTime::Now();
    const VYNDateTime expiry = VYNDateTime::FromDayNumber(now.DayNumber() + days, now.Seconds());
    header.Append(" expires=");
    header.Append(expiry.Format(VYNDateTime::kHttpDateTemplate));
  }
  return header;
}

}  // namespace

VYNCode Collect(const Definitions& defs) {
  const module::Host& host = defs.host;
  VYNString name;
  if (!host.RequiredParameter(kNameParameter, &name)) return VYN_VMRP;

  bool found = false;
  Poll poll;
  const VYNCode searched = FindPoll(defs, name, &found);
  if (searched == VYN_OK && !found) {
    host.ReportError("The specified poll is undefined.",
                     "Please verify the poll name is spelled properly.");
    return VYN_VGen;
  }
  if (searched == VYN_OK) ReadPoll(defs, &poll);
  if (!poll.active) {
    host.ReportError("This poll has not been activated.",
                     "Please wait for poll activation before submitting your responses.");
    return VYN_VGen;
  }

  const VYNString cookie_name = name + "_VYN_" + defs.owner;
  if (poll.cookie_protection && !host.Cookie(cookie_name).IsEmpty()) return VYN_OK;
  VYNCode result = RecordVote(defs, poll);
  if (result == VYN_OK && poll.cookie_protection) {
    const bool sent = host.AddResponseHeader(
        "Set-Cookie", ProtectionCookie(host, cookie_name, poll.cookie_expiration));
    result = sent ? VYN_OK : VYN_VGen;
  }
  return result;
}

}  // namespace tags::poll
