// Files and folders: a thin object layer over the server's file system, for the plain text files
// the tags read and write (the user import and export, printed quizzes, grade exports).
//
// Items are named by full paths with "/" as the separator. There is no current folder and no
// resolution of relative names here: callers have the host resolve and approve a page-relative
// name first, and the path is handed to the platform unchanged. A folder's full path ends with
// one "/"; a file's never does. Tests that look at an item drop every trailing "/" first.
//
// Failures are reported by results (false, 0, null), never by exception, except the two type
// checks: a VYNFileSpecification for a path that names an existing folder throws IsNotAFile, a
// VYNFolderSpecification for a path that names an existing file throws IsNotAFolder.
//
// Thread safety: items, lists and streams are values used by one thread at a time. Opening a file
// takes an advisory lock (shared for "RdOn", exclusive for the other modes) that keeps other
// streams of this process, and other processes that lock, from sharing it in a conflicting mode.
#ifndef VYN_FOUNDATION_FILE_SYSTEM_H_
#define VYN_FOUNDATION_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>

#include "foundation/byte_string.h"
#include "foundation/object.h"

class VYNFileSpecification;
class VYNFolderSpecification;
class VYNFileStream;
class VYNItemList;

inline constexpr char kVYNPathSeparator = '/';

// Any item of the file system: a path that may name a file, a folder or nothing.
class VYNFileSystemItem : public VYNObject {
 public:
  class IsNotAFile;
  class IsNotAFolder;

  VYNFileSystemItem() = default;
  explicit VYNFileSystemItem(const VYNString& path) : path_(path) {}
  VYNFileSystemItem(const VYNFileSystemItem&) = default;
  VYNFileSystemItem& operator=(const VYNFileSystemItem&) = default;
  ~VYNFileSystemItem() override = default;

  // The path names an existing regular file (IsFile, IsFileEntry) or folder (IsFolder); false
  // for an empty path. Trailing "/" are dropped before looking.
  virtual bool IsFile() const;
  virtual bool IsFileEntry() const;
  virtual bool IsSpecialItem() const;  // always false
  virtual bool IsFolder() const;

  // The same path as a file or a folder; throw IsNotAFile / IsNotAFolder as the constructors do.
  virtual VYNFileSpecification AsFile() const;
  virtual VYNFolderSpecification AsFolder() const;

  // Moves the item to target's path, only when the target names nothing, this item exists and
  // the target's parent folder exists. On success this item takes the target's path.
  virtual bool MoveTo(const VYNFileSystemItem& target);
  // Renames the existing item within its parent folder; on success this item takes the new path.
  virtual bool Rename(const VYNString& new_name);
  // A plain item deletes nothing and returns false; files and folders override this.
  virtual bool Delete();
  // The folder whose path is this path up to its last "/" (trailing "/" dropped first); "/" for
  // an item directly in the root; the item's own path when the path has no "/". Each level
  // repeats this.
  virtual VYNFolderSpecification Parent(uint32_t levels = 1) const;

  const VYNString& Path() const { return path_; }
  // The path with one "/" appended when it names an existing folder and does not end with "/".
  VYNString FullPath() const;
  // The platform knows the path (stat succeeds); false for an empty path.
  bool Exists() const;

 protected:
  VYNString path_;
};

class VYNFileSystemItem::IsNotAFile : public VYNException {};
class VYNFileSystemItem::IsNotAFolder : public VYNException {};

// A file. Open gives a stream to read and write it.
class VYNFileSpecification : public VYNFileSystemItem {
 public:
  // Access modes of Open.
  static constexpr VYNCode kReadOnly = VYN_CODE('R', 'd', 'O', 'n');    // others may read too
  static constexpr VYNCode kWriteOnly = VYN_CODE('W', 'r', 'O', 'n');   // exclusive
  static constexpr VYNCode kReadWrite = VYN_CODE('X', 'R', '/', 'W');   // exclusive
  static constexpr VYNCode kMostAccess = VYN_CODE('-', '-', '-', '-');  // exclusive; read and
                                                                        // write if allowed

  VYNFileSpecification() = default;
  // Throws IsNotAFile when the path names an existing folder.
  explicit VYNFileSpecification(const VYNString& path);
  VYNFileSpecification(const VYNFileSpecification&) = default;
  VYNFileSpecification& operator=(const VYNFileSpecification&) = default;

  // Removes the file (never a folder); true on success.
  bool Delete() override;
  // The file's size in bytes; 0 when it does not exist.
  uint64_t Size() const;

  // Creates the file empty, and its missing parent folders first. False when the path already
  // names something or a step fails.
  bool CreateEmpty();
  // A stream at position 0 on the existing regular file, in one of the four modes; null when the
  // file is missing, is not a regular file, the access is refused, another stream holds it in a
  // conflicting mode, or the mode is unknown. The caller owns the stream; destroying it closes.
  std::unique_ptr<VYNFileStream> Open(VYNCode mode) const;
};

// A growable array of items, stored by value. Storage is reallocated to exactly the new count
// whenever the count grows; Clear and destruction destroy the items in index order.
class VYNItemList : public VYNObject {
 public:
  VYNItemList() = default;
  VYNItemList(const VYNItemList&) = delete;
  VYNItemList& operator=(const VYNItemList&) = delete;
  ~VYNItemList() override;

  uint32_t Count() const { return count_; }
  // An index past the end first grows the list to index + 1 items (new items have empty paths).
  VYNFileSystemItem& At(uint32_t index);
  void Append(const VYNFileSystemItem& item) { At(count_) = item; }
  void Clear();

 private:
  VYNFileSystemItem* items_ = nullptr;
  uint32_t count_ = 0;
};

// A folder.
class VYNFolderSpecification : public VYNFileSystemItem {
 public:
  // Declared for completeness of the type family; nothing here throws it.
  class ItemNotFound;

  // Asked about each entry List finds; true keeps it. context is List's.
  using ListFilter = bool (*)(const VYNFileSystemItem& entry, void* context);

  VYNFolderSpecification() = default;
  // Throws IsNotAFolder when the path names an existing file.
  explicit VYNFolderSpecification(const VYNString& path);
  VYNFolderSpecification(const VYNFolderSpecification&) = default;
  VYNFolderSpecification& operator=(const VYNFolderSpecification&) = default;

  // Removes the folder and everything in it. Entries that are not folders (files, links) are
  // unlinked; subfolders are deleted the same way, and one that cannot be deleted ends the walk.
  // A link is never followed. False when the folder or a subfolder could not be removed.
  bool Delete() override;

  // Creates the folder, and first every missing folder above it. The result is whether the
  // folder itself was created (false when it already existed).
  bool Create();

  // Appends an item (full path of this folder + entry name) for each entry except "." and "..",
  // in the platform's order, that filter (when given) keeps. False when the folder cannot be
  // read.
  bool List(VYNItemList* items, ListFilter filter = nullptr, void* context = nullptr) const;

 private:
  friend class VYNFileSystemItem;
  struct Unchecked {};
  // No type check: Parent's result for a path without "/" is the item's own path.
  VYNFolderSpecification(const VYNString& path, Unchecked) : VYNFileSystemItem(path) {}
};

class VYNFolderSpecification::ItemNotFound : public VYNException {};

// An open file: a copy of its item, the position (bytes from the start) and the descriptor.
class VYNFileStream : public VYNObject {
 public:
  VYNFileStream(const VYNFileStream&) = delete;
  VYNFileStream& operator=(const VYNFileStream&) = delete;
  ~VYNFileStream() override;  // closes, releasing the lock

  const VYNFileSpecification& File() const { return file_; }
  uint32_t Position() const { return position_; }
  void SetPosition(uint32_t position) { position_ = position; }

  // count bytes at the position; returns the count done (fewer at the end of the file, 0 on
  // failure) and advances the position by it.
  uint32_t Read(uint32_t count, void* buffer);
  uint32_t Write(uint32_t count, const void* buffer);

  // The next line without its terminator: CR LF, a lone CR or a lone LF, even when a CR LF is
  // split between two 1024-byte chunks; the end of the file ends the last line. The position
  // advances past the terminator. At the end of the file: the empty string.
  VYNString ReadLine();
  // Writes the text and CR LF at the position. A text that already ends in CR LF is written as
  // it is unless normalise is set; otherwise CR and LF are trimmed from both ends first. True
  // when every byte was written.
  bool WriteLine(const VYNString& text, bool normalise = false);

  static constexpr uint32_t kLineChunk = 1024;  // ReadLine reads this many bytes at a time

 private:
  friend class VYNFileSpecification;
  VYNFileStream(const VYNFileSpecification& file, int descriptor)
      : file_(file), descriptor_(descriptor) {}

  VYNFileSpecification file_;
  uint32_t position_ = 0;
  int descriptor_ = -1;
};

#endif  // VYN_FOUNDATION_FILE_SYSTEM_H_
