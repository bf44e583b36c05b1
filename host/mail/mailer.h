// Sending mail for the vynSendMail host tag.
//
// A Mailer delivers one message to the SMTP server the tag names. CheckMessage refuses header
// fields that could carry a second header or a second command (CR, LF or NUL in the address,
// subject or server), so visitor text that reaches a field is refused, never cleaned up.
// SmtpMailer is thread-safe (each Send uses its own connection).
#ifndef VYN_HOST_MAIL_MAILER_H_
#define VYN_HOST_MAIL_MAILER_H_

#include <chrono>
#include <string>

#include "host/status.h"

namespace host::mail {

struct MailMessage {
  std::string server;  // "host" or "host:port" (port 25 when none)
  std::string from;    // one address
  std::string to;      // one or more addresses separated by "," or ";"
  std::string subject;
  std::string body;
};

// Invalid when a field has CR, LF or NUL, an address is empty or malformed, or the server is
// empty.
Status CheckMessage(const MailMessage& message);

class Mailer {
 public:
  virtual ~Mailer() = default;
  virtual Status Send(const MailMessage& message) = 0;
};

// Sends with libcurl over SMTP (no TLS, as the mail servers of the tags are local relays).
class SmtpMailer : public Mailer {
 public:
  explicit SmtpMailer(std::chrono::seconds timeout = std::chrono::seconds(20))
      : timeout_(timeout) {}
  Status Send(const MailMessage& message) override;

 private:
  std::chrono::seconds timeout_;
};

}  // namespace host::mail

#endif  // VYN_HOST_MAIL_MAILER_H_
