// Mail sent in the background, so that a page that sends mail never waits for a mail server.
//
// An Outbox checks a message (CheckMessage), queues it and answers at once; a thread of its own
// hands the queued messages, in order, to the Mailer behind it. A delivery that fails is logged
// there, since the page that asked for it has long been answered. At most `capacity` messages
// wait: more are refused (the page's mail record and the log say so), so a mail server that is
// down or slow cannot make the queue grow without end. The destructor goes on delivering what is
// queued for at most `drain_time`, then drops the rest and logs how many.
//
// Thread-safe.
#ifndef VYN_HOST_MAIL_OUTBOX_H_
#define VYN_HOST_MAIL_OUTBOX_H_

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "host/mail/mailer.h"

namespace host::mail {

inline constexpr size_t kDefaultOutboxCapacity = 1000;

class Outbox : public Mailer {
 public:
  explicit Outbox(std::unique_ptr<Mailer> sender, size_t capacity = kDefaultOutboxCapacity,
                  std::chrono::seconds drain_time = std::chrono::seconds(30));
  ~Outbox() override;

  // Ok once the message is queued; Invalid for a message CheckMessage refuses; IoError when the
  // queue is full.
  Status Send(const MailMessage& message) override;

 private:
  void Deliver();

  const std::unique_ptr<Mailer> sender_;
  const size_t capacity_;
  const std::chrono::seconds drain_time_;
  std::mutex mu_;
  std::condition_variable queued_;
  std::deque<MailMessage> queue_;
  bool closing_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace host::mail

#endif  // VYN_HOST_MAIL_OUTBOX_H_
