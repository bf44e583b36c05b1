/*
 * Caches confirmed host names per address. Each slow resolve runs on a detached thread, and a
 * caller waits for it only up to the timeout. All state lives in one Shared block, held through a
 * shared_ptr by the object and by every running lookup thread. Lookup, under mu, either finds a
 * fresh or pending entry or marks an entry pending and starts a thread, within max_pending and
 * capacity. It then waits on done until the entry stops being pending. The thread stores the name
 * with a new expiry, clears pending and wakes all waiters.
 */
#include "host/bridge/host_names.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "host/waiting.h"

namespace host::bridge {

using Clock = std::chrono::steady_clock;

struct HostNames::Shared {
  Options options;
  Resolve resolve;
  std::mutex mu;
  std::condition_variable done;
  struct Entry {
    std::string name;
    Clock::time_point expires;
    // A pending entry counts as fresh whatever its expiry, and Evict never removes it.
    bool pending = false;
  };
  std::unordered_map<std::string, Entry> cache;  // guarded by mu
  // The number of lookups now running, compared with max_pending before a thread is started.
  size_t pending = 0;                            // guarded by mu

  // REQUIRES: mu held. Makes room for one more address.
  void Evict(Clock::time_point now) {
    // The first pass drops expired finished entries. The second drops finished ones in map order
    // until there is room. Example: capacity 4 with 4 pending entries erases nothing, and Lookup
    // then refuses.
    if (cache.size() < options.capacity) return;
    for (auto it = cache.begin(); it != cache.end();) {
      it = !it->second.pending && it->second.expires <= now ? cache.erase(it) : std::next(it);
    }
    // Still full of live names: forget the finished ones; a visitor costs one lookup again.
    for (auto it = cache.begin(); cache.size() >= options.capacity && it != cache.end();) {
      it = it->second.pending ? std::next(it) : cache.erase(it);
    }
  }
};

HostNames::HostNames(Options options, Resolve resolve) : shared_(std::make_shared<Shared>()) {
  shared_->options = options;
  shared_->resolve = std::move(resolve);
}

HostNames::~HostNames() = default;

std::string HostNames::Lookup(const std::string& address) {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mu);
  Clock::time_point now = Clock::now();
  auto it = s.cache.find(address);
  bool fresh = it != s.cache.end() && (it->second.pending || it->second.expires > now);
  if (!fresh) {
    // At the limit an expired entry's old name is not returned either; the caller gets "".
    if (s.pending >= s.options.max_pending) return std::string();
    if (it == s.cache.end()) {
      s.Evict(now);
      if (s.cache.size() >= s.options.capacity) return std::string();  // all pending
      it = s.cache.emplace(address, Shared::Entry()).first;
    }
    // An expired entry is reused in place; its old name stays until the thread overwrites it.
    it->second.pending = true;
    ++s.pending;
    // The thread holds the shared state, so a lookup outliving this object (or the server) only
    // writes into a cache nobody reads.
    std::thread([shared = shared_, address] {
      std::string name = shared->resolve(address);
      std::lock_guard<std::mutex> l(shared->mu);
      Shared::Entry& e = shared->cache[address];
      e.name = std::move(name);
      // The TTL counts from when the lookup finished, not from when it started.
      e.expires = Clock::now() + shared->options.ttl;
      e.pending = false;
      --shared->pending;
      shared->done.notify_all();
    }).detach();
  }
  // Another visitor's lookup of the same address may be under way: wait for it too.
  if (auto e = s.cache.find(address); e != s.cache.end() && e->second.pending) {
    lock.unlock();  // handing the thread's connections over takes the server's lock
    BeforeWaiting();
    lock.lock();
  }
  // The deadline counts from entry, so time spent in BeforeWaiting uses up part of the timeout.
  Clock::time_point deadline = now + s.options.timeout;
  bool ready = s.done.wait_until(lock, deadline, [&] {
    auto e = s.cache.find(address);
    return e == s.cache.end() || !e->second.pending;
  });
  // After a timeout the thread keeps running and fills the cache for a later request.
  if (!ready) return std::string();
  auto e = s.cache.find(address);
  return e == s.cache.end() ? std::string() : e->second.name;
}

// Parses the text as IPv4, then IPv6; NI_NAMEREQD makes getnameinfo fail when there is no name,
// instead of giving back the numeric form.
std::string HostNames::SystemResolve(const std::string& address) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof(sockaddr_in6);
  } else {
    return std::string();
  }
  char name[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&storage), length, name, sizeof name, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    return std::string();
  }
  addrinfo hints{};
  // The forward lookup asks only for the same family, so each result is compared with the parsed
  // address of that family.
  hints.ai_family = storage.ss_family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return std::string();
  bool confirmed = false;
  for (addrinfo* a = found; a != nullptr && !confirmed; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
      // Confirmed only when some forward result holds exactly the visitor's address bytes.
      confirmed = std::memcmp(&in->sin_addr, &v4->sin_addr, sizeof in->sin_addr) == 0;
    } else if (a->ai_family == AF_INET6) {
      auto* in = reinterpret_cast<sockaddr_in6*>(a->ai_addr);
      confirmed = std::memcmp(&in->sin6_addr, &v6->sin6_addr, sizeof in->sin6_addr) == 0;
    }
  }
  freeaddrinfo(found);
  return confirmed ? std::string(name) : std::string();
}

}  // namespace host::bridge
