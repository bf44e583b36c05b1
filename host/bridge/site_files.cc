/*
 * Opens request paths relative to a directory descriptor taken once in the constructor, so each
 * lookup resolves only names beneath the site folder. Open sorts the result into a regular file, a
 * directory or missing, and hands back a descriptor only for a regular file. Read builds on Open
 * to load a whole file of bounded size. When the directory descriptor is unavailable or the kernel
 * lacks openat2, Open resolves the path with ResolveSitePath and opens it by name instead.
 */
#include "host/bridge/site_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/bridge/services.h"

namespace host::bridge {

SiteFiles::SiteFiles(std::filesystem::path site_folder) : site_folder_(std::move(site_folder)) {
  // An O_PATH descriptor serves only as an anchor for openat2; if it fails to open, dir_fd_ stays
  // negative and every Open takes the fallback path.
  dir_fd_ = ::open(site_folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

SiteFiles::~SiteFiles() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

SiteFiles::Kind SiteFiles::Open(std::string_view site_path, int* fd, uint64_t* size) const {
  *fd = -1;
  *size = 0;
  std::string_view rest = site_path;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // Leading slashes are stripped because RESOLVE_BENEATH refuses absolute names; "/" or "///"
  // leave nothing, so "." opens the site folder itself, which is then reported as kDirectory.
  std::string relative = rest.empty() ? std::string(".") : std::string(rest);
  int file = -1;
  bool fallback = dir_fd_ < 0;
  if (!fallback) {
    struct open_how how = {};
    // O_NONBLOCK keeps the open of a FIFO from blocking before fstat gets the chance to reject it.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    file = static_cast<int>(::syscall(SYS_openat2, dir_fd_, relative.c_str(), &how, sizeof how));
    // Only ENOSYS switches to the fallback; any other failure, including a name refused for
    // leading outside, stays a failure and ends as kMissing.
    fallback = file < 0 && errno == ENOSYS;
  }
  if (fallback) {
    std::filesystem::path resolved;
    if (relative == ".") {
      resolved = site_folder_;
    } else if (!ResolveSitePath(site_folder_, "/", site_path, &resolved)) {
      return Kind::kMissing;
    }
    file = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (file < 0) return Kind::kMissing;
  struct stat st;
  if (::fstat(file, &st) != 0) {
    ::close(file);
    return Kind::kMissing;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(file);
    return Kind::kDirectory;
  }
  if (!S_ISREG(st.st_mode)) {  // devices, pipes: never served
    ::close(file);
    return Kind::kMissing;
  }
  *fd = file;
  *size = static_cast<uint64_t>(st.st_size);
  return Kind::kFile;
}

bool SiteFiles::Read(std::string_view site_path, uint64_t max_bytes, std::string* text) const {
  int fd;
  uint64_t size;
  if (Open(site_path, &fd, &size) != Kind::kFile) return false;
  // A file over max_bytes is never read, but its descriptor is still closed below.
  bool ok = size <= max_bytes;
  if (ok) {
    text->resize(size);
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::read(fd, text->data() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      // A zero read means end of file and any other error stops the loop; done then holds what
      // arrived.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text->resize(done);  // a file that shrank meanwhile is read as it is now
  }
  ::close(fd);
  return ok;
}

}  // namespace host::bridge
