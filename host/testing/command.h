// Running the vynhost binary from a test: one shell command, its output and its exit code.
#ifndef VYN_HOST_TESTING_COMMAND_H_
#define VYN_HOST_TESTING_COMMAND_H_

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace host::testing {

// Runs command with the shell and returns what it wrote on standard output (add " 2>&1" to the
// command for standard error too); *status receives its exit code, or -1 when it did not exit.
inline std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  int rc = pclose(pipe);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace host::testing

#endif  // VYN_HOST_TESTING_COMMAND_H_
