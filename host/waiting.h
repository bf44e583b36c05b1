// Telling the thread that runs a page that the page is about to wait.
//
// The server runs a page on the thread that serves its connection, together with many other
// connections. Code that may wait on something slower than the page itself (the store's writer
// lock held by another request, a host-name lookup, a database across the network) calls
// BeforeWaiting() just before it waits. On a connection thread this hands the thread's other
// connections to a spare thread first, so they are served while the page waits; the page then
// finishes on the thread it started on, which becomes a spare afterwards. On any other thread
// (tests, `vynhost render`, background threads) BeforeWaiting() does nothing.
//
// Only a wait needs the call; work that merely takes time (scanning, formatting, a read that
// needs no lock) is done where it is. The handler is per thread; after it has run once, later
// calls during the same page do nothing.
#ifndef VYN_HOST_WAITING_H_
#define VYN_HOST_WAITING_H_

namespace host {

class WaitHandler {
 public:
  virtual void BeforeWaiting() = 0;

 protected:
  ~WaitHandler() = default;
};

// The handler of the calling thread, or null.
inline thread_local WaitHandler* t_wait_handler = nullptr;

inline void BeforeWaiting() {
  if (WaitHandler* handler = t_wait_handler) {
    t_wait_handler = nullptr;
    handler->BeforeWaiting();
  }
}

}  // namespace host

#endif  // VYN_HOST_WAITING_H_
