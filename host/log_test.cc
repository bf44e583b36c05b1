/*
 * Tests both logs through real files in a temporary folder. The first test checks that access
 * lines are written as given, that error lines carry a time stamp and level and are dropped below
 * the configured level, that an OpenLogs that fails leaves the old files in place, and that
 * ParseLogLevel refuses an unknown word. The second runs four writer threads against five renames,
 * each followed by ReopenLogs, and counts every line across all the files. LogsToStderr puts the
 * logs back on standard error after each test.
 */
#include "host/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "host/testing/fixture.h"

namespace host {
namespace {

// Reads the file afresh on each call, so a check made right after a log call sees that call's
// line.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts the logs back on standard error when a test ends, whatever it did.
struct LogsToStderr {
  // Empty targets send both logs to standard error at the default level, info.
  ~LogsToStderr() { OpenLogs({}); }
};

TEST(LogTest, FilesLevelsAndStamps) {
  testing::TempDir dir;
  LogsToStderr restore;
  LogTargets targets;
  targets.access_file = (dir.path() / "access.log").string();
  targets.error_file = (dir.path() / "error.log").string();
  targets.level = LogLevel::kWarning;
  ASSERT_TRUE(OpenLogs(targets).ok());
  LogAccess("127.0.0.1 - - \"GET / HTTP/1.1\" 200");
  LogLine("an info line");
  LogWarning("a warning");
  LogError("an error");
  auto access = Lines(dir.path() / "access.log");
  ASSERT_EQ(1u, access.size());
  EXPECT_EQ("127.0.0.1 - - \"GET / HTTP/1.1\" 200", access[0]) << "access lines as given";
  auto error = Lines(dir.path() / "error.log");
  // Two lines: the info line is below the warning level, and the warning and the error are kept.
  ASSERT_EQ(2u, error.size()) << "info is below the level";
  EXPECT_NE(std::string::npos, error[0].find("] [warning] a warning"));
  EXPECT_EQ('[', error[0][0]) << "stamped with the time";
  EXPECT_NE(std::string::npos, error[1].find("] [error] an error"));

  // A name that cannot be opened changes nothing.
  LogTargets bad = targets;
  bad.error_file = (dir.path() / "no-folder" / "error.log").string();
  Status st = OpenLogs(bad);
  EXPECT_FALSE(st.ok());
  // The failure message names the path that could not be opened.
  EXPECT_NE(std::string::npos, st.message().find("no-folder/error.log")) << st.message();
  LogError("still here");
  // Three lines, the two from before plus "still here": the error log still writes to its old
  // file.
  EXPECT_EQ(3u, Lines(dir.path() / "error.log").size());

  LogLevel level;
  EXPECT_TRUE(ParseLogLevel("info", &level).ok());
  EXPECT_EQ(LogLevel::kInfo, level);
  EXPECT_FALSE(ParseLogLevel("debug", &level).ok());
}

// logrotate renames the file, then the server reopens it: lines written meanwhile by other
// threads land in the old file or the new one, never nowhere, and none is cut in two.
TEST(LogTest, ReopenWhileWritingLosesNoLine) {
  testing::TempDir dir;
  LogsToStderr restore;
  std::filesystem::path file = dir.path() / "access.log";
  LogTargets targets;
  targets.access_file = file.string();
  ASSERT_TRUE(OpenLogs(targets).ok());
  constexpr int kThreads = 4;
  constexpr int kLines = 2000;
  std::atomic<bool> go{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) {
        LogAccess("writer " + std::to_string(t) + " line " + std::to_string(i) + " " +
                  std::string(100, 'x'));
      }
    });
  }
  // Releases all writers at once, so the renames below happen while lines are being written.
  go = true;
  std::vector<std::filesystem::path> rotated;
  for (int r = 0; r < 5; ++r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    rotated.push_back(dir.path() / ("access.log." + std::to_string(r)));
    // The log still holds the renamed file open, so lines keep going into it until ReopenLogs
    // opens a new file by the old name.
    std::filesystem::rename(file, rotated.back());
    ASSERT_TRUE(ReopenLogs().ok());
  }
  for (auto& w : writers) w.join();
  // The file opened by the last reopen holds the lines written after the fifth rename.
  rotated.push_back(file);
  size_t total = 0;
  for (const auto& f : rotated) {
    for (const auto& line : Lines(f)) {
      ++total;
      // Each line must end in its 100 x's; a line cut in two or mixed with another would not.
      EXPECT_EQ(std::string(100, 'x'), line.substr(line.size() - 100)) << "a torn line: " << line;
    }
  }
  // 4 threads times 2000 lines gives 8000 lines, counted across all six files.
  EXPECT_EQ(static_cast<size_t>(kThreads * kLines), total);
}

}  // namespace
}  // namespace host
