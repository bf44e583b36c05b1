/*
 * Tests SmtpMailer against a small SMTP server that runs in-process on the loopback address and
 * records the commands and message data it receives. A second test checks that each malformed
 * message is refused both by CheckMessage and by Send.
 */
#include "host/mail/mailer.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <thread>

namespace host::mail {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A one-connection SMTP server on 127.0.0.1 that accepts one mail and keeps what it was told.
class TinySmtpServer {
 public:
  // Port 0 lets the system pick a free port, which port() reads back; the serving thread starts at
  // once and waits for a single connection.
  TinySmtpServer() : acceptor_(ioc_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinySmtpServer() {
    boost::system::error_code ec;
    // Closing the acceptor makes a pending accept fail, so the destructor can join even when no
    // client ever connected.
    acceptor_.close(ec);
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  const std::string& transcript() const { return transcript_; }
  const std::string& data() const { return data_; }

 private:
  void Serve() {
    boost::system::error_code ec;
    tcp::socket s(ioc_);
    acceptor_.accept(s, ec);
    if (ec) return;
    // A write that fails sets ec, which ends the loop below.
    auto say = [&](const std::string& line) { asio::write(s, asio::buffer(line + "\r\n"), ec); };
    asio::streambuf buf;
    say("220 tiny ESMTP");
    bool in_data = false;
    while (!ec) {
      size_t n = asio::read_until(s, buf, "\r\n", ec);
      if (ec) break;
      // Copies exactly the n bytes up to and including CR LF; any bytes after them stay in buf for
      // the next read.
      std::string line(asio::buffers_begin(buf.data()), asio::buffers_begin(buf.data()) + n);
      buf.consume(n);
      if (in_data) {
        // Only a lone "." ends the data. Other lines are kept as sent, so a dot-stuffed line stays
        // doubled in data_.
        if (line == ".\r\n") {
          in_data = false;
          say("250 queued");
        } else {
          data_ += line;
        }
        continue;
      }
      // The transcript holds commands only; data lines go to data_.
      transcript_ += line;
      // "MAIL FROM:<a@x>" gives "MAIL"; a line shorter than four bytes is taken whole.
      std::string verb = line.substr(0, 4);
      if (verb == "EHLO" || verb == "HELO")
        say("250 tiny");
      else if (verb == "MAIL" || verb == "RCPT")
        say("250 ok");
      else if (verb == "DATA") {
        say("354 go on");
        in_data = true;
      } else if (verb == "QUIT") {
        say("221 bye");
        break;
      } else
        say("500 what");
    }
  }

  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  std::string transcript_;
  std::string data_;
};

TEST(MailerTest, SendsThroughSmtp) {
  TinySmtpServer smtp;
  SmtpMailer mailer(std::chrono::seconds(10));
  MailMessage m{"127.0.0.1:" + std::to_string(smtp.port()), "site@example.test",
                "ann@example.test, bob@example.test", "Your password",
                "Hello Ann\n.line starting with a dot\nbye"};
  Status st = mailer.Send(m);
  ASSERT_TRUE(st.ok()) << st.message();
  EXPECT_NE(std::string::npos, smtp.transcript().find("MAIL FROM:<site@example.test>"));
  EXPECT_NE(std::string::npos, smtp.transcript().find("RCPT TO:<ann@example.test>"));
  EXPECT_NE(std::string::npos, smtp.transcript().find("RCPT TO:<bob@example.test>"));
  EXPECT_NE(std::string::npos, smtp.data().find("Subject: Your password\r\n"));
  // The body follows the blank line, its LF has become CR LF, and its leading dot has been doubled
  // on the wire.
  EXPECT_NE(std::string::npos, smtp.data().find("\r\n\r\nHello Ann\r\n..line starting"));
}

TEST(MailerTest, RefusesHeaderInjectionAndBadAddresses) {
  static const struct {
    const char* name;
    MailMessage m;
  } kBad[] = {
      {"CR LF in subject", {"127.0.0.1", "a@x.test", "b@x.test", "hi\r\nBcc: c@x.test", "body"}},
      {"LF in recipient", {"127.0.0.1", "a@x.test", "b@x.test\nc@x.test", "hi", "body"}},
      {"CR in sender", {"127.0.0.1", "a@x.test\r", "b@x.test", "hi", "body"}},
      {"LF in server", {"127.0.0.1\nRSET", "a@x.test", "b@x.test", "hi", "body"}},
      {"bracket in address", {"127.0.0.1", "a@x.test>", "b@x.test", "hi", "body"}},
      {"no recipient", {"127.0.0.1", "a@x.test", " , ", "hi", "body"}},
      {"no server", {"", "a@x.test", "b@x.test", "hi", "body"}},
      {"no at", {"127.0.0.1", "a", "b@x.test", "hi", "body"}},
  };
  SmtpMailer mailer;
  for (const auto& c : kBad) {
    EXPECT_TRUE(CheckMessage(c.m).IsInvalid()) << c.name;
    // Each of these fails CheckMessage, so Send returns before opening any connection; no server
    // listens here.
    EXPECT_FALSE(mailer.Send(c.m).ok()) << c.name;  // refused before any connection
  }
  // ';' works as a separator, a tab is allowed in the subject, and CR LF is allowed in the body.
  EXPECT_TRUE(CheckMessage({"h", "a@x.test", "b@x.test;c@x.test", "hi\tthere", "x\r\ny"}).ok());
}

}  // namespace
}  // namespace host::mail
