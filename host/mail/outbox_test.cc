// The outbox: a page's mail is queued at once whatever the mail server does, and then delivered
// in order, refused beyond the queue's capacity, and drained when the host stops.
#include "host/mail/outbox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/testing/fixture.h"

namespace host::mail {
namespace {

// A mail server that answers only once opened, and fails the mails addressed to "fail@x".
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool opened = false;
  int entered = 0;                     // mails handed to the server so far
  std::vector<std::string> delivered;  // subjects, in delivery order

  void Open() {
    std::lock_guard<std::mutex> lock(mu);
    opened = true;
    cv.notify_all();
  }
  void AwaitEntered(int n) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return entered >= n; });
  }
};

class GatedMailer : public Mailer {
 public:
  explicit GatedMailer(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  Status Send(const MailMessage& m) override {
    std::unique_lock<std::mutex> lock(gate_->mu);
    ++gate_->entered;
    gate_->cv.notify_all();
    gate_->cv.wait(lock, [&] { return gate_->opened; });
    if (m.to == "fail@x") return Status::IoError("refused by the server");
    gate_->delivered.push_back(m.subject);
    return Status::Ok();
  }

 private:
  std::shared_ptr<Gate> gate_;
};

MailMessage Mail(std::string subject, std::string to = "a@x") {
  return {"127.0.0.1:1", "from@x", std::move(to), std::move(subject), "body"};
}

TEST(OutboxTest, QueuesWhileTheServerIsSlowThenDeliversInOrder) {
  testing::LogCapture log;
  auto gate = std::make_shared<Gate>();
  std::optional<Outbox> outbox(std::in_place, std::make_unique<GatedMailer>(gate), 3);
  // The server holds the first mail and answers nothing: every Send still returns at once.
  EXPECT_TRUE(outbox->Send(Mail("1")).ok());
  gate->AwaitEntered(1);
  EXPECT_TRUE(outbox->Send(Mail("2", "fail@x")).ok());
  EXPECT_TRUE(outbox->Send(Mail("3")).ok());
  EXPECT_TRUE(outbox->Send(Mail("4")).ok());
  EXPECT_EQ(Status::Kind::kIoError, outbox->Send(Mail("5")).kind()) << "beyond the capacity";
  EXPECT_EQ(Status::Kind::kInvalid, outbox->Send(Mail("6", "a@x\r\nBcc: b@x")).kind());
  gate->Open();
  outbox.reset();  // what is queued is delivered before the outbox goes
  EXPECT_EQ((std::vector<std::string>{"1", "3", "4"}), gate->delivered);
  EXPECT_TRUE(log.Contains("mail to fail@x via 127.0.0.1:1: refused by the server"));
}

TEST(OutboxTest, StopsWaitingForAServerThatNeverAnswers) {
  testing::LogCapture log;
  auto gate = std::make_shared<Gate>();
  std::optional<Outbox> outbox(std::in_place, std::make_unique<GatedMailer>(gate), 10,
                               std::chrono::seconds(0));
  EXPECT_TRUE(outbox->Send(Mail("1")).ok());
  EXPECT_TRUE(outbox->Send(Mail("2")).ok());
  gate->AwaitEntered(1);
  // The server answers the mail in hand only while the outbox closes; the other is dropped.
  std::thread opener([gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate->Open();
  });
  outbox.reset();
  opener.join();
  EXPECT_EQ(std::vector<std::string>{"1"}, gate->delivered);
  EXPECT_TRUE(log.Contains("1 mails not delivered"));
}

}  // namespace
}  // namespace host::mail
