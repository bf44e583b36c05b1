// The access gate: modes "authenticate" and "authenticateIPOnly".
//
// "authenticate" runs, in order, the IP test, the page's date window, the page's daily window,
// the cookie login and the Basic login; the first test that fails ends the tag. A visitor whose
// credentials are unknown or wrong, and who has been told nothing else, gets the 401 challenge.
#include <cstdint>

#include "foundation/cipher.h"
#include "foundation/date_time.h"
#include "foundation/decimal.h"
#include "foundation/values.h"
#include "tags/authenticate/authenticate_internal.h"

namespace tags::authenticate {
namespace {

using module::Host;

const VYNIdentifier kDeniedIp("deniedIP");
const VYNIdentifier kAllowedIp("allowedIP");
const VYNIdentifier kStartDate("startDate");
const VYNIdentifier kEndDate("endDate");
const VYNIdentifier kStartTime("startTime");
const VYNIdentifier kEndTime("endTime");
const VYNIdentifier kDailyStartTime("dailyStartTime");
const VYNIdentifier kDailyEndTime("dailyEndTime");
const VYNIdentifier kGroup("group");
const VYNIdentifier kSetCookie("setCookie");
const VYNIdentifier kCookieExpirationDate("cookieExpirationDate");
const VYNIdentifier kCookieExpirationTime("cookieExpirationTime");

// Joins the user name and password inside the login cookie's plain text.
const char kCookieSeparator[] = "__,__";
// Trimmed from both ends of every group name before groups are compared.
const char kBlanks[] = " \t\r\n";

const char kRefused[] = "Sorry, but you are not authorized to access this information.";
const char kRefusedNow[] =
    "Sorry, but you are not authorized to access this information at the current time.";

// A number parameter: decimal text, truncated; 0 when empty.
uint32_t NumberOf(const VYNString& text) { return static_cast<uint32_t>(text.ToInteger(10)); }

// The window test shared by the daily window and the account times: not before the start, and
// not after the end unless the end is 0.
bool Within(uint32_t now, uint32_t start, uint32_t end) {
  return now >= start && (end == 0 || now <= end);
}

// One list of the IP test: every occurrence until the first that matches. *count is the number
// of occurrences looked at.
void ScoreList(const Host& host, const VYNIdentifier& name, const VYNString& address,
               const VYNString& host_name, uint32_t* score, uint32_t* count) {
  VYNString pattern;
  for (uint32_t k = 0; host.TagParameter(name, k, &pattern); ++k) {
    ++*count;
    if (MatchIpPattern(pattern, address, host_name, score)) break;
  }
}

bool SameText(const VYNString& a, const VYNString& b) {
  return a.Compare(b, true) == VYNString::kEqual;
}

// True when some page group equals some group of the record (trimmed, letter case significant).
// An empty name is nobody's group: "staff," on a page and "guest," on an account share nothing.
bool SharesGroup(const VYNStringSplit& page_groups, const VYNString& user_groups) {
  VYNStringSplit mine(user_groups, ",");
  for (uint32_t i = 0; i < page_groups.Count(); ++i) {
    VYNString wanted = page_groups.Piece(i);
    wanted.TrimLeft(kBlanks);
    wanted.TrimRight(kBlanks);
    if (wanted.IsEmpty()) continue;
    for (uint32_t j = 0; j < mine.Count(); ++j) {
      VYNString have = mine.Piece(j);
      have.TrimLeft(kBlanks);
      have.TrimRight(kBlanks);
      if (have.Compare(wanted) == VYNString::kEqual) return true;
    }
  }
  return false;
}

// The account's own date and time windows, on the record that shares a page group. Reports the
// first refusal.
VYNCode AccountWindows(const UserDatabase& users, bool* reported) {
  const VYNDateTime now = VYNDateTime::Now();
  const auto start_date = static_cast<uint32_t>(users.db.GetSigned(users.handle, kStartDateField));
  const auto end_date = static_cast<uint32_t>(users.db.GetSigned(users.handle, kEndDateField));
  if ((start_date != 0 || end_date != 0) && !Within(now.DayNumber(), start_date, end_date)) {
    *reported = true;
    users.host.ReportError(kRefused,
                           "Your username and password have either expired or are not yet active.");
    return VYN_VNAu;
  }
  const auto start_time = static_cast<uint32_t>(users.db.GetSigned(users.handle, kStartTimeField));
  const auto end_time = static_cast<uint32_t>(users.db.GetSigned(users.handle, kEndTimeField));
  if ((start_time != 0 || end_time != 0) &&
      !Within(now.Hour() * 100 + now.Minute(), start_time, end_time)) {
    *reported = true;
    users.host.ReportError(kRefusedNow,
                           "You are not allow to view this information at the current time.  The "
                           "only way to circumvent this protection is to access the page during "
                           "authorized hours.");
    return VYN_VNAu;
  }
  return VYN_OK;
}

// Set-Cookie: the page's path names the cookie; the value is the enciphered user name and
// password.
void SendLoginCookie(const Host& host, const VYNString& user_name, const VYNString& password,
                     const VYNString& expiry_date, const VYNString& expiry_time) {
  VYNString plain = user_name + kCookieSeparator + password;
  TextWiper wipe_plain(&plain);
  VYNString value = EncryptText(VYNAuthenticationKey(), plain);
  // The Base64 text is broken into lines of 76 characters; a line break cannot stand inside a
  // header value, and deciphering skips it anyway.
  value.ReplaceAll("\r\n", "");
  VYNString cookie = host.CgiVariable("SCRIPT_NAME") + "=" + value +
                     "; path=/; domain=" + host.VirtualHostName() + "; ";
  if (!expiry_date.IsEmpty() && !expiry_time.IsEmpty()) {
    cookie.Append(CookieExpiryText(expiry_date, expiry_time));
  }
  host.AddResponseHeader("Set-Cookie", cookie);
}

// The cookie login: the cookie named by the page's path, deciphered, checked like typed
// credentials. 0 when admitted, VGen otherwise (also without a cookie).
VYNCode CookieLogin(const UserDatabase& users, bool* reported) {
  const VYNString cookie = users.host.Cookie(users.host.CgiVariable("SCRIPT_NAME"));
  if (cookie.IsEmpty()) return VYN_VGen;
  VYNString plain = DecryptText(VYNAuthenticationKey(), cookie);
  TextWiper wipe_plain(&plain);
  VYNStringSplit pieces(plain, kCookieSeparator);
  VYNString user_name = pieces.Piece(0);
  VYNString password = pieces.Count() >= 2 ? pieces.Piece(1) : VYNString();
  TextWiper wipe_password(&password);
  return CredentialCheck(users, user_name, password, reported) == VYN_OK ? VYN_OK : VYN_VGen;
}

}  // namespace

uint32_t CurrentClockTime() {
  const VYNDateTime now = VYNDateTime::Now();
  return now.Hour() * 100 + now.Minute();
}

bool MatchIpPattern(const VYNString& pattern, const VYNString& address, const VYNString& host_name,
                    uint32_t* score) {
  if (pattern.IsEmpty()) return true;
  if (SameText(pattern, address) || SameText(pattern, host_name)) {
    *score = 4;
    return true;
  }
  if (!pattern.Find('*')) return false;
  const VYNStringSplit pattern_pieces(pattern, ".");
  const VYNStringSplit address_pieces(address, ".");
  const VYNStringSplit host_pieces(host_name, ".");
  uint32_t wildcards = 0;
  for (uint32_t i = 0; i < pattern_pieces.Count(); ++i) {
    const VYNString piece = pattern_pieces.Piece(i);
    if (piece.Compare("*") == VYNString::kEqual) {
      ++wildcards;
    } else if ((i < address_pieces.Count() && SameText(piece, address_pieces.Piece(i))) ||
               (i < host_pieces.Count() && SameText(piece, host_pieces.Piece(i)))) {
      // A literal piece after wildcards says more about the client than one before them.
      *score += 1 + wildcards;
    } else {
      return false;  // what this pattern added so far stays in the list's score
    }
  }
  return true;
}

VYNCode IpTest(const Host& host, bool ip_only) {
  const VYNString address = host.CgiVariable("REMOTE_ADDR");
  const VYNString host_name = host.CgiVariable("REMOTE_HOST");
  uint32_t denied = 0, denied_count = 0, allowed = 0, allowed_count = 0;
  ScoreList(host, kDeniedIp, address, host_name, &denied, &denied_count);
  ScoreList(host, kAllowedIp, address, host_name, &allowed, &allowed_count);
  if (allowed > denied || (allowed_count == 0 && denied == 0) ||
      (!ip_only && denied == 0 && denied_count > 0 && allowed_count > 0)) {
    return VYN_OK;
  }
  host.ReportError(
      "Sorry, but you are not authorized to access this information from your current IP "
      "address.",
      "Your current IP address is not allowed to view the requested page.  The only way to "
      "circumvent this protection is to access the page from an authorizied IP address.");
  return VYN_VNAu;
}

bool PageDateWindowOpen(const Host& host) {
  const VYNString start_text = host.TextParameter(kStartDate, 0, "");
  const VYNString end_text = host.TextParameter(kEndDate, 0, "");
  if (start_text.IsEmpty() && end_text.IsEmpty()) return true;
  const uint32_t start_date = NumberOf(start_text);
  const uint32_t end_date = NumberOf(end_text);
  if (start_date == 0 && end_date == 0) return true;
  const uint32_t start_time = NumberOf(host.TextParameter(kStartTime, 0, ""));
  const uint32_t end_time = NumberOf(host.TextParameter(kEndTime, 0, ""));
  const VYNDateTime now = VYNDateTime::Now();
  const uint32_t today = now.DayNumber();
  const uint32_t time = now.Hour() * 100 + now.Minute();
  if (today < start_date || (end_date != 0 && today > end_date)) return false;
  if (today == start_date && start_time != 0 && time < start_time) return false;
  if (today == end_date && end_time != 0 && time > end_time) return false;
  return true;
}

bool DailyWindowOpen(const Host& host) {
  const VYNString start = host.TextParameter(kDailyStartTime, 0, "");
  const VYNString end = host.TextParameter(kDailyEndTime, 0, "");
  if (start.IsEmpty() && end.IsEmpty()) return true;
  return Within(CurrentClockTime(), NumberOf(start), NumberOf(end));
}

VYNString CookieExpiryText(const VYNString& date, const VYNString& time) {
  if (!IsValidDateText(date)) return VYNString();
  const VYNString clock = IsValidTimeText(time) ? time : VYNString("23:59");
  const VYNStringSplit day(date, "-");
  const VYNStringSplit hour(clock, ":");
  // The validators accept what ToFloat reads; the pieces are whole numbers by then.
  const auto piece = [](const VYNStringSplit& s, uint32_t i) {
    return static_cast<uint32_t>(s.Piece(i).ToFloat());
  };
  const VYNDateTime expiry(piece(day, 0), piece(day, 1), piece(day, 2), piece(hour, 0),
                           piece(hour, 1), 0);
  return "expires=" + expiry.Format(VYNDateTime::kHttpDateTemplate, false, VYNDecimal("0"));
}

VYNCode CredentialCheck(const UserDatabase& users, const VYNString& user_name,
                        const VYNString& password, bool* reported) {
  const Host& host = users.host;
  const VYNString group = host.TextParameter(kGroup, 0, "");
  const bool set_cookie = host.FlagParameter(kSetCookie, 0, false);
  VYNString expiry_date, expiry_time;
  if (set_cookie) {
    // Without them the cookie lasts for the browser session; their absence is not an error.
    host.TagParameter(kCookieExpirationDate, 0, &expiry_date);
    host.TagParameter(kCookieExpirationTime, 0, &expiry_time);
  }

  // Nobody logs in without a name: a visitor without credentials must never match a record
  // whose user name happens to be empty.
  if (user_name.IsEmpty()) return VYN_VNAu;

  bool found = false;
  VYNCode result = FindFirst(users, kUsernameField, user_name, &found);
  if (result != VYN_OK) return result;
  if (!found) return VYN_VNAu;

  VYNString stored =
      DecryptText(VYNAuthenticationKey(), users.db.GetText(users.handle, kPasswordField));
  TextWiper wipe_stored(&stored);
  if (stored.Compare(password) != VYNString::kEqual) return VYN_VNAu;

  if (!group.IsEmpty()) {
    // The password was checked on the first record only; the groups are looked for in every
    // record the search found.
    const VYNStringSplit page_groups(group, ",");
    for (;;) {
      const VYNString user_groups = users.db.GetText(users.handle, kGroupsField);
      if (user_groups.IsEmpty()) return VYN_VNAu;
      if (SharesGroup(page_groups, user_groups)) {
        result = AccountWindows(users, reported);
        if (result != VYN_OK) return result;
        break;
      }
      if (users.db.MoveNext(users.handle) != VYN_OK) return VYN_VNAu;
    }
  }

  if (set_cookie) SendLoginCookie(host, user_name, password, expiry_date, expiry_time);
  return VYN_OK;
}

VYNCode Authenticate(const UserDatabase& users) {
  const Host& host = users.host;
  if (IpTest(host, false) != VYN_OK) return VYN_VNAu;
  if (!PageDateWindowOpen(host)) {
    host.ReportError(
        "Sorry, but you are not authorized to access this information on the current date.",
        "No one is allowed to view this information on the current date.  The only way to "
        "circumvent this protection is to access the page on an authorized date.");
    return VYN_VNAu;
  }
  if (!DailyWindowOpen(host)) {
    host.ReportError(kRefusedNow,
                     "No one is allowed to view this information at the current time.  The only "
                     "way to circumvent this protection is to access the page during authorized "
                     "hours.");
    return VYN_VNAu;
  }

  bool reported = false;
  if (CookieLogin(users, &reported) == VYN_OK) return VYN_OK;

  // What a refused cookie reported stays reported; the Basic login starts afresh.
  reported = false;
  VYNString password = host.CgiVariable("AUTH_TYPE");
  TextWiper wipe_password(&password);
  const VYNCode result =
      CredentialCheck(users, host.CgiVariable("REMOTE_USER"), password, &reported);
  if (result == VYN_OK) return VYN_OK;
  if (reported) return result;
  host.AddResponseHeader("WWW-Authenticate",
                         "Basic realm=\"" + host.CgiVariable("SCRIPT_NAME") + "\"");
  host.SetHttpStatus(401, "401 Unauthorized");
  return VYN_VNAu;
}

}  // namespace tags::authenticate
