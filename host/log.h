// The host's log: one line per call, written whole under a lock so lines from worker threads
// never interleave. Thread-safe. Paths, errno text and module log text go here, never to a page.
#ifndef VYN_HOST_LOG_H_
#define VYN_HOST_LOG_H_

#include <cstdio>
#include <functional>
#include <string_view>

namespace host {

// Writes one line (a newline is added) to the current sink; the default sink is stderr.
void LogLine(std::string_view line);

// Replaces the sink (null restores stderr); returns the previous one. For the command line
// (--log FILE) and for tests that read the log back. Not to be called while lines are written.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace host

#endif  // VYN_HOST_LOG_H_
