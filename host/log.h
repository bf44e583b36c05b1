// The host's two logs. The access log gets one line per request answered; the error log gets
// everything else (refusals, module log lines, store and mail failures, start and stop), each
// line stamped with the time and a level. Either goes to a file named in the configuration or
// to standard error. Paths, errno text and module log text go here, never to a page.
//
// Lines are written whole, one write(2) each on a file opened for appending, under a lock per
// log: lines from server threads never interleave. ReopenLogs() (on SIGHUP) opens the files
// again by name and swaps them in under the same lock, so every line lands in either the old
// file or the new one: logrotate renames the file, signals, and loses nothing.
//
// Thread-safe, except that OpenLogs and SetLogSink are called while no line is being written.
#ifndef VYN_HOST_LOG_H_
#define VYN_HOST_LOG_H_

#include <functional>
#include <string>
#include <string_view>

#include "host/status.h"

namespace host {

// Error log levels, most severe first. A line is written when its level is at or above the
// configured one.
enum class LogLevel { kError = 0, kWarning = 1, kInfo = 2 };

// Parses "error", "warning" or "info".
Status ParseLogLevel(std::string_view text, LogLevel* level);

// Writes one line (a newline is added) to the error log.
void Log(LogLevel level, std::string_view line);
inline void LogLine(std::string_view line) { Log(LogLevel::kInfo, line); }
inline void LogWarning(std::string_view line) { Log(LogLevel::kWarning, line); }
inline void LogError(std::string_view line) { Log(LogLevel::kError, line); }

// Writes one line to the access log, as given.
void LogAccess(std::string_view line);

struct LogTargets {
  std::string access_file;  // "" or "-": standard error
  std::string error_file;   // "" or "-": standard error
  LogLevel level = LogLevel::kInfo;
};

// Opens the files (created when missing, appended to). On failure the logs are unchanged.
Status OpenLogs(const LogTargets& targets);

// Opens each log file again by its name and closes the old one. On failure the log keeps its
// old file, and the failure is written to it.
Status ReopenLogs();

// Replaces where lines go (null restores the logs above); returns the previous sink. For tests
// that read the log back: the sink sees access lines and error lines as given, unstamped.
using LogSink = std::function<void(std::string_view)>;
LogSink SetLogSink(LogSink sink);

}  // namespace host

#endif  // VYN_HOST_LOG_H_
