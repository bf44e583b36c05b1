// Region preferences: per region, named values the module keeps (one "yes"/"no" per tag).
//
// Names are looked up ignoring ASCII case: the module reads a tag's preference by the name as the
// page wrote it (<VYNPOLL>), the preferences form stores it by the registered name (vynPoll), and
// both must meet. Values are kept as given. With a file, every change is written through to it
// (a temporary file renamed over the old one) so a restart keeps the switches. Thread-safe.
#ifndef VYN_HOST_BRIDGE_PREFERENCES_H_
#define VYN_HOST_BRIDGE_PREFERENCES_H_

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/status.h"

namespace host::bridge {

class Preferences {
 public:
  // Loads the preferences of file (missing: none stored). An empty path keeps them in memory.
  static Status Open(const std::filesystem::path& file, std::unique_ptr<Preferences>* result);

  std::optional<std::string> Get(std::string_view region, std::string_view name) const;
  Status Set(std::string_view region, std::string_view name, std::string_view value);
  Status Clear(std::string_view region, std::string_view name);

 private:
  explicit Preferences(std::filesystem::path file) : file_(std::move(file)) {}
  static std::string Key(std::string_view region, std::string_view name);
  Status SaveLocked() const;  // REQUIRES: mu_ held

  const std::filesystem::path file_;
  mutable std::mutex mu_;
  std::map<std::string, std::string> values_;  // Key() -> value
};

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_PREFERENCES_H_
