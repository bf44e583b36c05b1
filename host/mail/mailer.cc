/*
 * Checks a mail message and sends it over SMTP with libcurl. CheckMessage refuses line breaks in
 * the header fields and malformed addresses. Send runs the same check again, builds the whole
 * message text (Date, From, To, Subject, MIME headers, then the body with CR LF line ends) in an
 * Upload, and libcurl pulls that text through ReadUpload during curl_easy_perform. Each Send
 * creates and frees its own curl handle; only the libcurl global initialisation is shared, and it
 * runs once.
 */
#include "host/mail/mailer.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace host::mail {
namespace {

bool HasBreak(const std::string& s) {
  // The string is built with an explicit length of 3 so that the NUL belongs to the set; a plain
  // literal would end at the NUL.
  return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  // Trims only spaces and tabs; a string that is all blanks gives an empty string, and "  a@x "
  // gives "a@x".
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool IsAddress(const std::string& a) {
  size_t at = a.find('@');
  // Only the first '@' is checked here: "@x" is refused (at == 0), and so is "a@" (nothing after
  // the '@').
  if (a.empty() || a.size() > 254 || at == 0 || at == std::string::npos || at + 1 >= a.size()) {
    return false;
  }
  for (char c : a) {
    // Any byte up to the space is refused, so controls and blanks inside an address fail; bytes
    // from 0x80 upward pass.
    if (static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' ||
        c == '"' || c == '(' || c == ')' || c == '\\') {
      return false;
    }
  }
  return true;
}

// Splits on ',' or ';' and drops pieces that are blank after trimming: "a@x, ;b@x" gives two
// addresses, and " , " gives none.
std::vector<std::string> SplitAddresses(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : list) {
    if (c == ',' || c == ';') {
      if (!Trim(cur).empty()) out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

// offset counts the bytes libcurl has already taken from data.
struct Upload {
  std::string data;
  size_t offset = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  // Once offset reaches the end, n is 0, which libcurl takes as the end of the upload.
  size_t n = std::min(size * count, up->data.size() - up->offset);
  std::memcpy(buffer, up->data.data() + up->offset, n);
  up->offset += n;
  return n;
}

void GlobalInit() {
  static std::once_flag once;
  // call_once makes the first Sends from several threads initialise libcurl only once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Status CheckMessage(const MailMessage& m) {
  // The raw fields are checked before trimming; the body is not checked, because Send rewrites its
  // line ends.
  if (HasBreak(m.server) || HasBreak(m.from) || HasBreak(m.to) || HasBreak(m.subject)) {
    return Status::Invalid("line break in a mail header field");
  }
  if (Trim(m.server).empty()) return Status::Invalid("no mail server");
  if (!IsAddress(Trim(m.from))) return Status::Invalid("bad sender address");
  std::vector<std::string> to = SplitAddresses(m.to);
  if (to.empty()) return Status::Invalid("no recipient");
  for (const auto& a : to) {
    if (!IsAddress(a)) return Status::Invalid("bad recipient address");
  }
  return Status::Ok();
}

Status SmtpMailer::Send(const MailMessage& m) {
  Status check = CheckMessage(m);
  if (!check.ok()) return check;
  GlobalInit();
  std::vector<std::string> to = SplitAddresses(m.to);
  std::string server = Trim(m.server);
  // "mail.local" becomes "mail.local:25"; a server that already has a colon is left as it is.
  if (server.find(':') == std::string::npos) server += ":25";
  std::string url = "smtp://" + server;

  char date[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // The date is in UTC, labelled +0000; gmtime_r fills the local tm instead of a shared buffer.
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);

  Upload up;
  up.data = "Date: " + std::string(date) + "\r\nFrom: " + Trim(m.from) + "\r\nTo: ";
  // The recipients are joined with ", " after trimming, whichever separator the caller used.
  for (size_t i = 0; i < to.size(); ++i) up.data += (i ? ", " : "") + to[i];
  up.data += "\r\nSubject: " + m.subject +
             "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
  // Body lines end in CR LF; libcurl doubles a leading "." itself.
  for (size_t i = 0; i < m.body.size(); ++i) {
    char c = m.body[i];
    // CRs are dropped and each LF becomes CR LF, so "a\r\nb" and "a\nb" both give "a\r\nb".
    if (c == '\r') continue;
    if (c == '\n') {
      up.data += "\r\n";
    } else {
      up.data.push_back(c);
    }
  }
  // Ends the last body line so that it stands apart from the terminating dot that libcurl adds.
  up.data += "\r\n";

  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Status::IoError("curl_easy_init failed");
  struct curl_slist* rcpt = nullptr;
  // One envelope recipient per address, each in angle brackets.
  for (const auto& a : to) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
  std::string from = "<" + Trim(m.from) + ">";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &up);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // libcurl must not use signals for its timeouts when the program runs several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
  CURLcode rc = curl_easy_perform(curl);
  // The recipient list and the handle are freed on the success path and on the failure path alike,
  // before rc is looked at.
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK)
    return Status::IoError(std::string("mail not sent: ") + curl_easy_strerror(rc));
  return Status::Ok();
}

}  // namespace host::mail
