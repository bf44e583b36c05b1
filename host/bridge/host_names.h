// REMOTE_HOST: the visitor's host name, from a reverse lookup of the address confirmed by a
// forward lookup of the name (a name whose addresses do not include the visitor's is not
// believed: anyone may publish any reverse name for their own addresses).
//
// Lookups are slow and unbounded in the system resolver, so each runs on a thread of its own
// and the page waits at most `timeout` for it; a lookup that takes longer goes on in the
// background and fills the cache for the next request. Results, the empty "no name" included,
// are kept for `ttl` in a cache of at most `capacity` addresses. At most `max_pending` lookups
// run at once: beyond that an address gets no name rather than another thread.
//
// Thread-safe. Lookup() blocks its caller for at most the timeout, and tells the thread it is
// about to wait first (host/waiting.h), so a page waiting here holds up no other visitor.
#ifndef VYN_HOST_BRIDGE_HOST_NAMES_H_
#define VYN_HOST_BRIDGE_HOST_NAMES_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace host::bridge {

class HostNames {
 public:
  struct Options {
    std::chrono::milliseconds timeout{2000};
    std::chrono::seconds ttl{600};
    size_t capacity = 4096;
    size_t max_pending = 16;
  };
  // address (text) -> confirmed host name, or "" for none. May block.
  using Resolve = std::function<std::string(const std::string& address)>;

  explicit HostNames(Options options, Resolve resolve = SystemResolve);
  ~HostNames();

  // The host name of address, or "" (no name, not confirmed, not known in time).
  std::string Lookup(const std::string& address);

  // The system resolver: getnameinfo for the name, getaddrinfo to confirm it maps back.
  static std::string SystemResolve(const std::string& address);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;  // also held by lookups still running
};

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_HOST_NAMES_H_
