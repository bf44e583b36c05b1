// Limits on what one visitor may send or hold. Every one is a named constant here so a reviewer
// sees them together; ServerOptions may lower the timeouts (tests do).
#ifndef VYN_HOST_SERVER_LIMITS_H_
#define VYN_HOST_SERVER_LIMITS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace host::server {

// The request line and all header fields together; more is answered 431.
inline constexpr uint32_t kMaxHeaderBytes = 16 * 1024;
// A request body (urlencoded form); more is answered 413.
inline constexpr uint64_t kMaxBodyBytes = 1024 * 1024;
// One form argument's name or value, counted decoded (what the module stores); more is answered
// 413. A page showing a stored value grows with it, so this is far below kMaxBodyBytes.
inline constexpr size_t kDefaultMaxValueBytes = 64 * 1024;
// Time to receive a whole request header, counted from the first byte awaited; a client slower
// than this is disconnected (it holds no worker meanwhile: reads are asynchronous).
inline constexpr std::chrono::milliseconds kHeaderReadTimeout{10'000};
// Time to receive the body once the header is in.
inline constexpr std::chrono::milliseconds kBodyReadTimeout{30'000};
// Time to send a response.
inline constexpr std::chrono::milliseconds kWriteTimeout{30'000};
// Spare threads: this many pages may wait at once (for the store's writer lock, a host-name
// lookup) while every connection thread keeps serving its other connections.
inline constexpr size_t kDefaultWorkers = 8;
// Connections open at once; more are closed as soon as they are accepted.
inline constexpr size_t kMaxConnections = 10'000;

}  // namespace host::server

#endif  // VYN_HOST_SERVER_LIMITS_H_
