/*
 * Queues checked messages under mu_ and delivers them on thread_, which runs Deliver from
 * construction until the destructor sets closing_. Send and Deliver share queue_ and closing_
 * under mu_, and the queued_ condition variable wakes the thread.
 */
#include "host/mail/outbox.h"

#include <string>

#include "host/log.h"

namespace host::mail {

Outbox::Outbox(std::unique_ptr<Mailer> sender, size_t capacity, std::chrono::seconds drain_time)
    : sender_(std::move(sender)),
      capacity_(capacity),
      drain_time_(drain_time),
      thread_([this] { Deliver(); }) {}

// Sets closing_ under the lock and wakes the thread; join then waits until Deliver has drained the
// queue or given up.
Outbox::~Outbox() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

Status Outbox::Send(const MailMessage& message) {
  Status st = CheckMessage(message);
  if (!st.ok()) return st;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Only messages still waiting count toward the capacity; the one being sent has already been
    // popped. With a capacity of 3, a fourth waiting message is refused.
    if (queue_.size() >= capacity_) {
      return Status::IoError("mail not sent: " + std::to_string(capacity_) +
                             " mails already wait for the mail server");
    }
    queue_.push_back(message);
  }
  queued_.notify_one();
  return Status::Ok();
}

void Outbox::Deliver() {
  std::unique_lock<std::mutex> lock(mu_);
  std::chrono::steady_clock::time_point give_up = std::chrono::steady_clock::time_point::max();
  for (;;) {
    queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    // The deadline is set once, the first time the loop sees closing_. With a drain_time of 0, the
    // message already in hand still completes, but the next pass logs the rest and stops.
    if (closing_ && give_up == std::chrono::steady_clock::time_point::max()) {
      give_up = std::chrono::steady_clock::now() + drain_time_;
    }
    if (queue_.empty()) return;  // closing, nothing left
    if (std::chrono::steady_clock::now() >= give_up) {
      LogError("mail: stopping with " + std::to_string(queue_.size()) +
               " mails not delivered (the mail server was too slow)");
      return;
    }
    MailMessage message = std::move(queue_.front());
    queue_.pop_front();
    // The lock is released during delivery, so a slow server blocks neither Send nor the
    // destructor.
    lock.unlock();
    Status st = sender_->Send(message);
    if (!st.ok())
      LogError("mail to " + message.to + " via " + message.server + ": " + st.message());
    lock.lock();
  }
}

}  // namespace host::mail
