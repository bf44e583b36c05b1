#include "host/bridge/host_names.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <thread>

namespace host::bridge {
namespace {

using namespace std::chrono_literals;

// A resolver that counts its calls and may be held back until the test lets it go. Its state
// is shared with the lookups, which may outlive the test's HostNames.
struct FakeResolver {
  struct State {
    std::atomic<int> calls{0};
    std::atomic<bool> hold{false};
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  std::atomic<int>& calls = state->calls;
  std::atomic<bool>& hold = state->hold;
  HostNames::Resolve Fn() {
    return [s = state](const std::string& address) {
      ++s->calls;
      while (s->hold) std::this_thread::sleep_for(1ms);
      return address == "192.0.2.1" ? std::string("one.example") : std::string();
    };
  }
};

TEST(HostNamesTest, CachesNamesAndNoNames) {
  FakeResolver fake;
  HostNames names({}, fake.Fn());
  EXPECT_EQ("one.example", names.Lookup("192.0.2.1"));
  EXPECT_EQ("one.example", names.Lookup("192.0.2.1"));
  EXPECT_EQ("", names.Lookup("192.0.2.2"));
  EXPECT_EQ("", names.Lookup("192.0.2.2"));
  EXPECT_EQ(2, fake.calls) << "each address is looked up once";
}

TEST(HostNamesTest, ExpiredEntriesAreLookedUpAgain) {
  FakeResolver fake;
  HostNames::Options options;
  options.ttl = 0s;
  HostNames names(options, fake.Fn());
  EXPECT_EQ("one.example", names.Lookup("192.0.2.1"));
  EXPECT_EQ("one.example", names.Lookup("192.0.2.1"));
  EXPECT_EQ(2, fake.calls);
}

// A slow lookup costs the page at most the timeout; it finishes in the background and the next
// visitor from that address gets the name from the cache.
TEST(HostNamesTest, SlowLookupIsCutOffThenCached) {
  FakeResolver fake;
  HostNames::Options options;
  options.timeout = 50ms;
  auto names = std::make_unique<HostNames>(options, fake.Fn());
  fake.hold = true;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ("", names->Lookup("192.0.2.1"));
  EXPECT_EQ("", names->Lookup("192.0.2.1")) << "a second page waits for the same lookup";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "the deadline was not kept";
  fake.hold = false;
  for (int i = 0; i < 200 && names->Lookup("192.0.2.1").empty(); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ("one.example", names->Lookup("192.0.2.1"));
  EXPECT_EQ(1, fake.calls) << "waiting pages share one lookup";
  // A lookup still running when the cache goes away finishes harmlessly.
  fake.hold = true;
  EXPECT_EQ("", names->Lookup("192.0.2.3"));
  names.reset();
  fake.hold = false;
  std::this_thread::sleep_for(20ms);
}

// Too many lookups at once: an address gets no name rather than another waiting thread, and
// the cache stays within its size.
TEST(HostNamesTest, BoundedPendingAndCapacity) {
  FakeResolver fake;
  HostNames::Options options;
  options.timeout = 1ms;
  options.max_pending = 2;
  options.capacity = 4;
  HostNames names(options, fake.Fn());
  fake.hold = true;
  for (int i = 10; i < 20; ++i) EXPECT_EQ("", names.Lookup("192.0.2." + std::to_string(i)));
  for (int i = 0; i < 200 && fake.calls < 2; ++i) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(2, fake.calls.load()) << "only two lookups may run at once";
  fake.hold = false;
  for (int i = 0; i < 200 && fake.calls < 3; ++i) {
    names.Lookup("192.0.2.1");
    std::this_thread::sleep_for(5ms);
  }
  for (int i = 0; i < 200 && names.Lookup("192.0.2.1").empty(); ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ("one.example", names.Lookup("192.0.2.1"));
  for (int i = 30; i < 40; ++i) names.Lookup("192.0.2." + std::to_string(i));
}

// The machine's own name for 127.0.0.1, as the system resolver gives it, is confirmed by the
// forward lookup; something that is no address gets nothing.
TEST(HostNamesTest, SystemResolverOnLoopback) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &in.sin_addr);
  char name[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&in), sizeof in, name, sizeof name, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    GTEST_SKIP() << "this machine gives 127.0.0.1 no name";
  }
  EXPECT_EQ(name, HostNames::SystemResolve("127.0.0.1"));
  HostNames names({});
  EXPECT_EQ(name, names.Lookup("127.0.0.1"));
  EXPECT_EQ("", HostNames::SystemResolve("not-an-address"));
}

}  // namespace
}  // namespace host::bridge
