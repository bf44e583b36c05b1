#include "foundation/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The path without its trailing "/"; the root stays "/".
VYNString WithoutTrailingSeparators(const VYNString& path) {
  VYNString trimmed(path);
  trimmed.StripTrailing(kVYNPathSeparator);
  if (trimmed.IsEmpty() && !path.IsEmpty()) trimmed.Assign(kVYNPathSeparator);
  return trimmed;
}

// stat of the path with its trailing "/" dropped; false for an empty path or when stat fails.
bool StatItem(const VYNString& path, struct stat* info) {
  if (path.IsEmpty()) return false;
  return ::stat(WithoutTrailingSeparators(path).CString(), info) == 0;
}

// The path up to, not including, its last "/": "/" for an item in the root, the path itself when
// there is no "/".
VYNString ParentPath(const VYNString& path) {
  VYNString trimmed = WithoutTrailingSeparators(path);
  uint32_t last = 0;
  if (!trimmed.Find(kVYNPathSeparator, trimmed.Length() - 1, VYNString::kToEnd,
                    VYNString::kBackward, &last)) {
    return path;
  }
  if (last == 0) return VYNString(kVYNPathSeparator);
  return trimmed.Substring(0, last);
}

int OpenFlags(VYNCode mode, int* lock) {
  switch (mode) {
    case VYNFileSpecification::kReadOnly: *lock = LOCK_SH; return O_RDONLY;
    case VYNFileSpecification::kWriteOnly: *lock = LOCK_EX; return O_WRONLY;
    case VYNFileSpecification::kReadWrite:
    case VYNFileSpecification::kMostAccess: *lock = LOCK_EX; return O_RDWR;
    default: return -1;
  }
}

}  // namespace

// ---- VYNFileSystemItem

bool VYNFileSystemItem::IsFile() const {
  struct stat info;
  return StatItem(path_, &info) && S_ISREG(info.st_mode);
}

bool VYNFileSystemItem::IsFileEntry() const { return IsFile(); }

bool VYNFileSystemItem::IsSpecialItem() const { return false; }

bool VYNFileSystemItem::IsFolder() const {
  struct stat info;
  return StatItem(path_, &info) && S_ISDIR(info.st_mode);
}

VYNFileSpecification VYNFileSystemItem::AsFile() const { return VYNFileSpecification(path_); }

VYNFolderSpecification VYNFileSystemItem::AsFolder() const { return VYNFolderSpecification(path_); }

bool VYNFileSystemItem::Exists() const {
  struct stat info;
  return !path_.IsEmpty() && ::stat(path_.CString(), &info) == 0;
}

VYNString VYNFileSystemItem::FullPath() const {
  VYNString full(path_);
  if (!full.EndsWith("/") && IsFolder()) full.Append(kVYNPathSeparator);
  return full;
}

VYNFolderSpecification VYNFileSystemItem::Parent(uint32_t levels) const {
  VYNString path(path_);
  for (uint32_t i = 0; i < levels; ++i) path = ParentPath(path);
  return VYNFolderSpecification(path, VYNFolderSpecification::Unchecked());
}

bool VYNFileSystemItem::MoveTo(const VYNFileSystemItem& target) {
  if (target.Exists() || !Exists() || !target.Parent().IsFolder()) return false;
  const VYNString to = WithoutTrailingSeparators(target.Path());
  if (::rename(WithoutTrailingSeparators(path_).CString(), to.CString()) != 0) return false;
  path_ = target.Path();
  return true;
}

bool VYNFileSystemItem::Rename(const VYNString& new_name) {
  if (!Exists()) return false;
  VYNString to = Parent().FullPath();
  to.Append(new_name);
  if (::rename(WithoutTrailingSeparators(path_).CString(), to.CString()) != 0) return false;
  path_ = to;
  return true;
}

bool VYNFileSystemItem::Delete() { return false; }

// ---- VYNFileSpecification

VYNFileSpecification::VYNFileSpecification(const VYNString& path) : VYNFileSystemItem(path) {
  if (IsFolder()) throw IsNotAFile();
}

bool VYNFileSpecification::Delete() {
  // unlink, not remove: deleting a file must never take an empty folder with it.
  return !path_.IsEmpty() && ::unlink(FullPath().CString()) == 0;
}

uint64_t VYNFileSpecification::Size() const {
  struct stat info;
  if (!StatItem(path_, &info) || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool VYNFileSpecification::CreateEmpty() {
  if (path_.IsEmpty() || Exists()) return false;
  VYNFolderSpecification parent = Parent();
  // A path without "/" is its own parent; creating that as a folder would take the file's name.
  if (parent.Path().Compare(path_) != VYNString::kEqual && !parent.IsFolder() && !parent.Create()) {
    return false;
  }
  // O_EXCL: a file that appeared since the check above is left alone and reported as existing.
  int descriptor = ::open(path_.CString(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

std::unique_ptr<VYNFileStream> VYNFileSpecification::Open(VYNCode mode) const {
  int lock = 0;
  int flags = OpenFlags(mode, &lock);
  if (flags < 0 || path_.IsEmpty()) return nullptr;
  int descriptor = ::open(path_.CString(), flags | O_CLOEXEC);
  if (descriptor < 0 && mode == kMostAccess) {
    // The most the platform grants: reading alone, else writing alone.
    descriptor = ::open(path_.CString(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) descriptor = ::open(path_.CString(), O_WRONLY | O_CLOEXEC);
  }
  if (descriptor < 0) return nullptr;
  struct stat info;
  // A folder opens for reading on POSIX; it is not a file. A held lock is a sharing violation.
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::flock(descriptor, lock | LOCK_NB) != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<VYNFileStream>(new VYNFileStream(*this, descriptor));
}

// ---- VYNItemList

VYNItemList::~VYNItemList() { Clear(); }

VYNFileSystemItem& VYNItemList::At(uint32_t index) {
  if (index >= count_) {
    const uint32_t count = index + 1;
    auto* items = static_cast<VYNFileSystemItem*>(
        VYNAllocateMemoryOrThrow(sizeof(VYNFileSystemItem) * count));
    // Copying an item shares its path string and cannot fail.
    for (uint32_t i = 0; i < count_; ++i) {
      ::new (&items[i]) VYNFileSystemItem(items_[i]);
      items_[i].~VYNFileSystemItem();
    }
    for (uint32_t i = count_; i < count; ++i) ::new (&items[i]) VYNFileSystemItem();
    VYNFreeMemory(items_);
    items_ = items;
    count_ = count;
  }
  return items_[index];
}

void VYNItemList::Clear() {
  for (uint32_t i = 0; i < count_; ++i) items_[i].~VYNFileSystemItem();
  VYNFreeMemory(items_);
  items_ = nullptr;
  count_ = 0;
}

// ---- VYNFolderSpecification

VYNFolderSpecification::VYNFolderSpecification(const VYNString& path) : VYNFileSystemItem(path) {
  if (IsFile()) throw IsNotAFolder();
}

bool VYNFolderSpecification::Create() {
  const VYNString path = WithoutTrailingSeparators(FullPath());
  if (path.IsEmpty()) return false;
  // Every prefix ending at a "/" after the first byte, up to the folder itself; the root (or a
  // first relative name's start) needs no creating.
  bool ok = true;
  uint32_t at = 1;
  uint32_t slash = 0;
  while (ok && at < path.Length() &&
         path.Find(kVYNPathSeparator, at, VYNString::kToEnd, 0, &slash)) {
    VYNFolderSpecification prefix(path.Substring(0, slash + 1), Unchecked());
    if (!prefix.Exists()) ok = ::mkdir(prefix.Path().CString(), 0777) == 0;
    at = slash + 1;
  }
  return ::mkdir(path.CString(), 0777) == 0;
}

bool VYNFolderSpecification::List(VYNItemList* items, ListFilter filter, void* context) const {
  const VYNString folder = FullPath();
  if (folder.IsEmpty()) return false;
  DIR* directory = ::opendir(folder.CString());
  if (directory == nullptr) return false;
  while (const dirent* entry = ::readdir(directory)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    VYNFileSystemItem item(folder + name);
    if (filter != nullptr && !filter(item, context)) continue;
    items->Append(item);
  }
  ::closedir(directory);
  return true;
}

bool VYNFolderSpecification::Delete() {
  VYNItemList items;
  if (!List(&items)) return false;
  for (uint32_t i = 0; i < items.Count(); ++i) {
    const VYNString& path = items.At(i).Path();
    struct stat info;
    if (::lstat(path.CString(), &info) != 0) continue;  // gone meanwhile
    if (S_ISDIR(info.st_mode)) {
      // lstat: a link to a folder is unlinked below, never walked into.
      if (!VYNFolderSpecification(path, Unchecked()).Delete()) return false;
    } else {
      ::unlink(path.CString());
    }
  }
  return ::rmdir(WithoutTrailingSeparators(path_).CString()) == 0;
}

// ---- VYNFileStream

VYNFileStream::~VYNFileStream() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

uint32_t VYNFileStream::Read(uint32_t count, void* buffer) {
  // The position is 32 bits: nothing is read beyond 4 GiB.
  if (count > 0xFFFFFFFFu - position_) count = 0xFFFFFFFFu - position_;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(descriptor_, out + done, count - done, off_t{position_} + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  position_ += done;
  return done;
}

uint32_t VYNFileStream::Write(uint32_t count, const void* buffer) {
  if (count > 0xFFFFFFFFu - position_) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(descriptor_, in + done, count - done, off_t{position_} + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<uint32_t>(n);
  }
  position_ += done;
  return done;
}

VYNString VYNFileStream::ReadLine() {
  VYNString line;
  char chunk[kLineChunk];
  for (;;) {
    const uint32_t n = Read(kLineChunk, chunk);
    if (n == 0) return line;  // the end of the file ends the line
    for (uint32_t i = 0; i < n; ++i) {
      if (chunk[i] != '\r' && chunk[i] != '\n') continue;
      line.Append(chunk, i);
      uint32_t consumed = i + 1;
      if (chunk[i] == '\r') {
        if (i + 1 < n) {
          if (chunk[i + 1] == '\n') ++consumed;
        } else {
          // The CR ends the chunk: one more byte tells whether an LF belongs to it.
          char next = 0;
          uint32_t at = position_;
          if (Read(1, &next) == 1 && next == '\n') ++consumed;
          position_ = at;
        }
      }
      // Give back what was read beyond the terminator.
      position_ = position_ - n + consumed;
      return line;
    }
    line.Append(chunk, n);
  }
}

bool VYNFileStream::WriteLine(const VYNString& text, bool normalise) {
  VYNString line(text);
  if (normalise || !line.EndsWith("\r\n")) {
    line.TrimLeft("\r\n");
    line.TrimRight("\r\n");
    line.Append("\r\n");
  }
  return Write(line.Length(), line.CString()) == line.Length();
}
