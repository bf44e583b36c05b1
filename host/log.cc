/*
 * Process-wide logging with two files and an optional sink. One Logs object that is never freed
 * holds the access and error LogFiles, the level and the sink. Log filters by level, hands the
 * line to the sink if one is set, and otherwise adds a timestamp and level before writing to the
 * error file; LogAccess writes the line unchanged. OpenLogs switches both files at once, and
 * ReopenLogs reopens the same names, so a file replaced on disk is picked up.
 */
#include "host/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

namespace host {
namespace {

// One log: a descriptor (stderr when no file is named) and the name to reopen.
struct LogFile {
  std::mutex mu;
  std::string name;  // empty: standard error
  // Standard error is used until a name is pointed to, and it is never closed.
  int fd = STDERR_FILENO;

  void Write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mu);
    // One write per line: O_APPEND keeps each whole even with other writers on the file.
    size_t done = 0;
    while (done < line.size()) {
      // Partial writes are continued and EINTR is retried. A write error or a zero-byte write
      // drops the rest of the line.
      ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // nowhere left to report it
      done += static_cast<size_t>(n);
    }
  }
};

struct Logs {
  LogFile access;
  LogFile error;
  LogLevel level = LogLevel::kInfo;
  std::atomic<bool> has_sink{false};  // lets the usual path skip sink_mu
  std::mutex sink_mu;
  LogSink sink;  // guarded by sink_mu
};

Logs& TheLogs() {
  static Logs* logs = new Logs();  // never destroyed: threads may log during exit
  return *logs;
}

bool Stderr(const std::string& name) { return name.empty() || name == "-"; }

Status OpenFile(const std::string& name, int* fd) {
  *fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (*fd < 0) return Status::IoError("cannot open log " + name + ": " + std::strerror(errno));
  return Status::Ok();
}

// Points log at name, keeping its old descriptor on failure.
Status Point(LogFile* log, const std::string& name) {
  // The file is opened before the lock is taken, so writers are never held up by open. Only the
  // swap itself happens under mu.
  int fd = STDERR_FILENO;
  if (!Stderr(name)) {
    Status st = OpenFile(name, &fd);
    if (!st.ok()) return st;
  }
  int old;
  {
    std::lock_guard<std::mutex> lock(log->mu);
    old = log->fd;
    log->fd = fd;
    log->name = Stderr(name) ? std::string() : name;
  }
  // The old file is closed outside the lock. Standard error is never closed, and neither is a
  // descriptor equal to the new one.
  if (old != STDERR_FILENO && old != fd) ::close(old);
  return Status::Ok();
}

bool ToSink(std::string_view line) {
  Logs& logs = TheLogs();
  // The acquire load pairs with the release store in SetLogSink. The sink is tested again under
  // the lock because it may have been cleared in between. The sink runs while sink_mu is held, so
  // it must not log itself.
  if (!logs.has_sink.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(logs.sink_mu);
  if (!logs.sink) return false;
  logs.sink(line);
  return true;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kError: return "error";
    case LogLevel::kWarning: return "warning";
    case LogLevel::kInfo: return "info";
  }
  // Covers a value outside the three named cases.
  return "info";
}

}  // namespace

Status ParseLogLevel(std::string_view text, LogLevel* level) {
  for (LogLevel l : {LogLevel::kError, LogLevel::kWarning, LogLevel::kInfo}) {
    if (text == LevelName(l)) {
      *level = l;
      return Status::Ok();
    }
  }
  return Status::Invalid("log_level must be \"error\", \"warning\" or \"info\"");
}

void Log(LogLevel level, std::string_view line) {
  Logs& logs = TheLogs();
  // A message passes when its level's value is not above the configured one.
  if (static_cast<int>(level) > static_cast<int>(logs.level)) return;
  // Lines sent to the sink get no timestamp, level or newline.
  if (ToSink(line)) return;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &tm);
  std::string whole;
  whole.reserve(line.size() + 48);
  // Each line reads "[stamp] [level] text" followed by a newline.
  whole.append("[").append(stamp).append("] [").append(LevelName(level)).append("] ");
  whole.append(line).push_back('\n');
  logs.error.Write(whole);
}

void LogAccess(std::string_view line) {
  if (ToSink(line)) return;
  std::string whole(line);
  whole.push_back('\n');
  TheLogs().access.Write(whole);
}

Status OpenLogs(const LogTargets& targets) {
  Logs& logs = TheLogs();
  // Both files are opened before either is switched: a bad second name changes nothing.
  int probe = -1;
  // Each named file is opened and closed once as a probe, which also creates it if it is missing.
  for (const std::string* name : {&targets.access_file, &targets.error_file}) {
    if (Stderr(*name)) continue;
    Status st = OpenFile(*name, &probe);
    if (!st.ok()) return st;
    ::close(probe);
  }
  Status st = Point(&logs.access, targets.access_file);
  if (st.ok()) st = Point(&logs.error, targets.error_file);
  // The level changes only when both logs were switched.
  if (st.ok()) logs.level = targets.level;
  return st;
}

Status ReopenLogs() {
  Logs& logs = TheLogs();
  Status result = Status::Ok();
  for (LogFile* log : {&logs.access, &logs.error}) {
    std::string name;
    {
      std::lock_guard<std::mutex> lock(log->mu);
      name = log->name;
    }
    // Logs on standard error have no name and are skipped.
    if (name.empty()) continue;
    Status st = Point(log, name);
    if (!st.ok()) {
      LogError("logs not reopened: " + st.message());
      // The loop still tries the other log, and the last failure is the one returned.
      result = st;
    }
  }
  return result;
}

LogSink SetLogSink(LogSink sink) {
  Logs& logs = TheLogs();
  std::lock_guard<std::mutex> lock(logs.sink_mu);
  LogSink old = std::move(logs.sink);
  logs.sink = std::move(sink);
  // has_sink follows whether the new sink is set. The old sink is returned so the caller can
  // restore it.
  logs.has_sink.store(static_cast<bool>(logs.sink), std::memory_order_release);
  return old;
}

}  // namespace host
