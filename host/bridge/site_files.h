// Opening files of the site (static files, pages, includes), confined beneath the site folder.
//
// The kernel resolves the name beneath the site's directory (openat2 with RESOLVE_BENEATH): no
// "..", absolute path or symbolic link can lead out of it, and the whole check is one system
// call. Where openat2 is missing, the lexical check and real-path comparison of the bridge are
// used instead. Thread-safe.
#ifndef VYN_HOST_BRIDGE_SITE_FILES_H_
#define VYN_HOST_BRIDGE_SITE_FILES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace host::bridge {

class SiteFiles {
 public:
  explicit SiteFiles(std::filesystem::path site_folder);
  ~SiteFiles();
  SiteFiles(const SiteFiles&) = delete;
  SiteFiles& operator=(const SiteFiles&) = delete;

  enum class Kind { kMissing, kFile, kDirectory };

  // Opens the site path (decoded, starting with "/"). For kFile, *fd is an open read-only
  // descriptor the caller must close and *size its size; otherwise *fd is -1.
  Kind Open(std::string_view site_path, int* fd, uint64_t* size) const;

  // Reads a whole regular file of at most max_bytes. False when it is missing, not a regular
  // file, larger, or unreadable.
  bool Read(std::string_view site_path, uint64_t max_bytes, std::string* text) const;

 private:
  const std::filesystem::path site_folder_;
  int dir_fd_ = -1;
};

}  // namespace host::bridge

#endif  // VYN_HOST_BRIDGE_SITE_FILES_H_
