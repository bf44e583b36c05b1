#include "host/log.h"

#include <mutex>
#include <string>

namespace host {
namespace {

std::mutex& LogMutex() {
  static std::mutex mu;
  return mu;
}

LogSink& Sink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void LogLine(std::string_view line) {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (Sink()) {
    Sink()(line);
    return;
  }
  std::string whole(line);
  whole.push_back('\n');
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

LogSink SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(LogMutex());
  LogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace host
