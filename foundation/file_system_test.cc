/*
 * Exercises the file system layer against real files in a fresh temporary folder for each test,
 * using std::filesystem and standard streams to set up and check the disk independently of the
 * code under test. Each fixture test builds absolute paths with Path, creates items, folders or
 * streams from them, and compares their results with what the disk holds afterwards. Table-driven
 * cases cover path tests, parents, creation, moves, deletion, listing, open modes and locking,
 * positioned I/O, and line reading and writing. VYNItemList growth is tested on its own, without
 * the fixture.
 */
#include "foundation/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh temporary folder per test, removed afterwards; Path("a/b") names a path inside it.
class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the name is taken from the buffer it
    // filled; root_ therefore never ends with "/".
    std::string pattern = (fs::temp_directory_path() / "vyn_files_XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
    root_ = pattern;
  }
  void TearDown() override {
    // Removal errors are dropped so that cleanup cannot turn a passing test into a failure.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // An empty relative path gives the temporary folder itself, not the folder with a "/" appended.
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? root_ : root_ + "/" + relative;
  }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Passes the length explicitly, so texts with embedded CR or LF bytes keep every byte.
  static VYNString V(const std::string& text) {
    return VYNString(text.data(), static_cast<uint32_t>(text.size()));
  }

  std::string root_;
};

TEST_F(FileSystemTest, WhatAPathNames) {
  fs::create_directory(Path("data"));
  WriteFile("data/a.txt", "x");
  static const struct {
    const char* relative;  // "" is the empty path, not the root
    bool exists, is_file, is_folder;
    const char* full;  // FullPath relative to the root; null: same as the path
  } kCases[] = {
      {"data", true, false, true, "data/"},         {"data/", true, false, true, nullptr},
      {"data//", true, false, true, nullptr},       {"data/a.txt", true, true, false, nullptr},
      {"data/a.txt/", false, true, false, nullptr},  // the tests drop trailing "/"
      {"data/none", false, false, false, nullptr},
  };
  for (const auto& c : kCases) {
    // "data/a.txt/" shows the split: Exists stats the raw path, which fails for a file followed by
    // "/", while IsFile drops the trailing "/" first and finds the regular file.
    VYNFileSystemItem item(V(Path(c.relative)));
    EXPECT_EQ(c.exists, item.Exists()) << c.relative;
    EXPECT_EQ(c.is_file, item.IsFile()) << c.relative;
    EXPECT_EQ(c.is_file, item.IsFileEntry()) << c.relative;
    EXPECT_EQ(c.is_folder, item.IsFolder()) << c.relative;
    EXPECT_FALSE(item.IsSpecialItem()) << c.relative;
    // Only "data" gains a "/": it names a folder and lacks one; paths already ending in "/" and
    // non-folders come back unchanged.
    EXPECT_EQ(c.full ? Path(c.full) : Path(c.relative), item.FullPath().CString()) << c.relative;
  }
  VYNFileSystemItem empty{VYNString()};
  EXPECT_FALSE(empty.Exists() || empty.IsFile() || empty.IsFolder());
  EXPECT_TRUE(VYNFileSystemItem(VYNString("/")).IsFolder());
  // The root keeps its single "/" both when testing it and in FullPath.
  EXPECT_STREQ("/", VYNFileSystemItem(VYNString("/")).FullPath().CString());
}

TEST_F(FileSystemTest, Parents) {
  static const struct {
    const char* path;
    uint32_t levels;
    const char* parent;
  } kCases[] = {
      {"/a/b/c.txt", 1, "/a/b"},
      {"/a/b/c.txt", 2, "/a"},
      {"/a/b/", 1, "/a"},  // a folder written with its "/" is not its own parent
      {"/a", 1, "/"},
      {"/", 1, "/"},
      {"name", 1, "name"},  // no "/": the item's own path
  };
  for (const auto& c : kCases) {
    // For example, "/a/b/" is trimmed to "/a/b"; its last "/" is at index 2, giving "/a"; for "/a"
    // that index is 0, which yields the root.
    EXPECT_STREQ(c.parent, VYNFileSystemItem(VYNString(c.path)).Parent(c.levels).Path().CString())
        << c.path << " levels " << c.levels;
  }
}

// Only the root folder exists: a, a/b and a/b/c are all made.
TEST_F(FileSystemTest, CreateMakesMissingParents) {
  VYNFolderSpecification folder(V(Path("a/b/c/")));
  // Create makes each missing prefix ending in "/" in turn, then the folder itself.
  EXPECT_TRUE(folder.Create());
  EXPECT_TRUE(fs::is_directory(Path("a")));
  EXPECT_TRUE(fs::is_directory(Path("a/b")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_FALSE(folder.Create()) << "the folder itself already exists";

  WriteFile("file", "");
  // The constructor does not throw because "file/sub/x" names nothing; mkdir of the prefix under
  // the file fails, and so does the final mkdir.
  EXPECT_FALSE(VYNFolderSpecification(V(Path("file/sub/x"))).Create()) << "a file is in the way";
}

TEST_F(FileSystemTest, CreateEmpty) {
  VYNFileSpecification file(V(Path("new/dir/empty.txt")));
  // The parent "new/dir" is missing, so CreateEmpty has Create make both folders before opening
  // the file with O_EXCL.
  EXPECT_TRUE(file.CreateEmpty());
  EXPECT_TRUE(fs::is_regular_file(Path("new/dir/empty.txt")));
  EXPECT_EQ(0u, file.Size());

  WriteFile("kept.txt", "content");
  VYNFileSpecification existing(V(Path("kept.txt")));
  // Exists is checked first, so the file is never reopened and its seven bytes survive.
  EXPECT_FALSE(existing.CreateEmpty());
  EXPECT_EQ("content", ReadFile("kept.txt"));
  EXPECT_EQ(7u, existing.Size());
}

TEST_F(FileSystemTest, TypeChecks) {
  fs::create_directory(Path("folder"));
  WriteFile("file.txt", "x");
  const VYNString folder = V(Path("folder"));
  const VYNString file = V(Path("file.txt"));
  const VYNString nothing = V(Path("nothing"));

  EXPECT_THROW(VYNFileSystemItem(file).AsFolder(), VYNFileSystemItem::IsNotAFolder);
  EXPECT_THROW(VYNFolderSpecification{file}, VYNFileSystemItem::IsNotAFolder);
  EXPECT_THROW(VYNFileSystemItem(folder).AsFile(), VYNFileSystemItem::IsNotAFile);
  // IsNotAFile derives from VYNException, so the base type also matches.
  EXPECT_THROW(VYNFileSpecification{folder}, VYNException);
  // A path naming nothing passes both type checks, since each throws only for an existing item of
  // the other kind.
  EXPECT_NO_THROW(VYNFileSystemItem(nothing).AsFile());
  EXPECT_NO_THROW(VYNFileSystemItem(nothing).AsFolder());
  EXPECT_STREQ(file.CString(), VYNFileSystemItem(file).AsFile().Path().CString());
}

TEST_F(FileSystemTest, MoveToAndRename) {
  fs::create_directory(Path("to"));
  WriteFile("a.txt", "a");
  WriteFile("taken.txt", "t");

  VYNFileSystemItem item(V(Path("a.txt")));
  EXPECT_FALSE(item.MoveTo(VYNFileSystemItem(V(Path("taken.txt"))))) << "target exists";
  // MoveTo refuses when the target's parent is not an existing folder, before rename is called.
  EXPECT_FALSE(item.MoveTo(VYNFileSystemItem(V(Path("missing/a.txt"))))) << "no parent";
  EXPECT_FALSE(VYNFileSystemItem(V(Path("none"))).MoveTo(VYNFileSystemItem(V(Path("to/n")))));
  EXPECT_EQ("t", ReadFile("taken.txt"));

  EXPECT_TRUE(item.MoveTo(VYNFileSystemItem(V(Path("to/b.txt")))));
  EXPECT_EQ("a", ReadFile("to/b.txt"));
  EXPECT_FALSE(fs::exists(Path("a.txt")));
  // On success the item takes the target's path, so the Rename below works within "to".
  EXPECT_EQ(Path("to/b.txt"), item.Path().CString());

  EXPECT_TRUE(item.Rename("c.txt"));
  EXPECT_EQ("a", ReadFile("to/c.txt"));
  EXPECT_EQ(Path("to/c.txt"), item.Path().CString());

  VYNFolderSpecification folder(V(Path("to/")));
  // Parent of "to/" is the temporary root; its FullPath gains a "/", giving ".../moved", and the
  // source's trailing "/" is dropped before rename.
  EXPECT_TRUE(folder.Rename("moved"));
  EXPECT_EQ("a", ReadFile("moved/c.txt"));
  EXPECT_FALSE(VYNFileSystemItem(V(Path("none"))).Rename("x"));
}

TEST_F(FileSystemTest, DeleteWalksFoldersButNeverFollowsLinks) {
  fs::create_directories(Path("tree/one/two"));
  WriteFile("tree/a.txt", "a");
  WriteFile("tree/one/b.txt", "b");
  WriteFile("tree/one/two/c.txt", "c");
  fs::create_directory(Path("outside"));
  WriteFile("outside/keep.txt", "keep");
  // Delete uses lstat, so this link is seen as a non-folder and unlinked; "outside" and its file
  // must survive.
  fs::create_directory_symlink(Path("outside"), Path("tree/one/link"));

  EXPECT_FALSE(VYNFileSystemItem(V(Path("tree"))).Delete()) << "a plain item deletes nothing";
  EXPECT_TRUE(VYNFolderSpecification(V(Path("tree"))).Delete());
  EXPECT_FALSE(fs::exists(Path("tree")));
  EXPECT_EQ("keep", ReadFile("outside/keep.txt"));

  WriteFile("f.txt", "f");
  EXPECT_TRUE(VYNFileSpecification(V(Path("f.txt"))).Delete());
  EXPECT_FALSE(fs::exists(Path("f.txt")));
  // The second unlink fails because the file is already gone.
  EXPECT_FALSE(VYNFileSpecification(V(Path("f.txt"))).Delete());
  // List cannot open a missing folder, so Delete returns false before rmdir is attempted.
  EXPECT_FALSE(VYNFolderSpecification(V(Path("nothing"))).Delete());
}

TEST_F(FileSystemTest, ListWithAndWithoutFilter) {
  fs::create_directory(Path("dir"));
  fs::create_directory(Path("dir/sub"));
  WriteFile("dir/a.txt", "");
  WriteFile("dir/b.log", "");

  auto listed = [](const VYNItemList& items) {
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < items.Count(); ++i) {
      paths.push_back(const_cast<VYNItemList&>(items).At(i).Path().CString());
    }
    // Sorted because readdir returns entries in whatever order the platform keeps.
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  VYNItemList items;
  ASSERT_TRUE(VYNFolderSpecification(V(Path("dir"))).List(&items));
  EXPECT_EQ((std::vector<std::string>{Path("dir/a.txt"), Path("dir/b.log"), Path("dir/sub")}),
            listed(items));

  VYNItemList files;
  int asked = 0;
  // Written with "/" this time: FullPath adds one only when it is missing, so the item paths match
  // the first listing.
  ASSERT_TRUE(VYNFolderSpecification(V(Path("dir/")))
                  .List(
                      &files,
                      [](const VYNFileSystemItem& entry, void* context) {
                        ++*static_cast<int*>(context);
                        return entry.IsFile();
                      },
                      &asked));
  // The filter runs once for each of the three entries, with "." and ".." skipped before it is
  // called.
  EXPECT_EQ(3, asked);
  EXPECT_EQ((std::vector<std::string>{Path("dir/a.txt"), Path("dir/b.log")}), listed(files));

  VYNItemList none;
  EXPECT_FALSE(VYNFolderSpecification(V(Path("missing"))).List(&none));
  // A failed List appends nothing.
  EXPECT_EQ(0u, none.Count());
}

TEST_F(FileSystemTest, OpenModesAndSharing) {
  WriteFile("f.txt", "data");
  VYNFileSpecification file(V(Path("f.txt")));

  {
    auto reader = file.Open(VYNFileSpecification::kReadOnly);
    ASSERT_NE(nullptr, reader);
    auto second_reader = file.Open(VYNFileSpecification::kReadOnly);
    EXPECT_NE(nullptr, second_reader) << "readers share";
    // flock works per open descriptor, so a shared lock held by this same process still refuses an
    // exclusive one.
    EXPECT_EQ(nullptr, file.Open(VYNFileSpecification::kReadWrite)) << "a reader holds it";
    EXPECT_EQ(nullptr, file.Open(VYNFileSpecification::kWriteOnly));
    // pwrite on a read-only descriptor fails, and Write reports 0.
    EXPECT_EQ(0u, reader->Write(1, "x")) << "read only";
  }
  for (VYNCode mode : {VYNFileSpecification::kWriteOnly, VYNFileSpecification::kReadWrite,
                       VYNFileSpecification::kMostAccess}) {
    // Each stream is destroyed at the end of its iteration, which releases its exclusive lock
    // before the next mode is tried.
    auto stream = file.Open(mode);
    ASSERT_NE(nullptr, stream) << std::hex << mode;
    EXPECT_EQ(nullptr, file.Open(VYNFileSpecification::kReadOnly))
        << "exclusive " << std::hex << mode;
    EXPECT_EQ(nullptr, file.Open(mode)) << "exclusive " << std::hex << mode;
  }
  auto most = file.Open(VYNFileSpecification::kMostAccess);
  ASSERT_NE(nullptr, most);
  // The descriptor is read-write here, so "D" overwrites the first byte and the file reads "Data".
  EXPECT_EQ(1u, most->Write(1, "D"));
  most->SetPosition(0);
  char bytes[4];
  EXPECT_EQ(4u, most->Read(4, bytes));
  EXPECT_EQ("Data", std::string(bytes, 4));
  most.reset();

  EXPECT_EQ(nullptr,
            VYNFileSpecification(V(Path("missing"))).Open(VYNFileSpecification::kReadOnly));
  EXPECT_EQ(nullptr, VYNFileSpecification().Open(VYNFileSpecification::kReadOnly));
  // OpenFlags returns -1 for a code outside the four modes.
  EXPECT_EQ(nullptr, file.Open(VYN_CODE('R', 'd', 'W', 'r'))) << "unknown mode";
}

// A folder is not a file: even reached through a copied VYNFileSpecification, Open refuses it.
TEST_F(FileSystemTest, OpenRefusesAFolder) {
  // Built while nothing exists at the path, so the constructor's folder check cannot throw; the
  // later fstat check in Open catches the folder.
  VYNFileSpecification file(V(Path("later")));
  fs::create_directory(Path("later"));
  EXPECT_EQ(nullptr, file.Open(VYNFileSpecification::kReadOnly));
}

TEST_F(FileSystemTest, PositionedReadAndWrite) {
  WriteFile("f.txt", "");
  auto stream = VYNFileSpecification(V(Path("f.txt"))).Open(VYNFileSpecification::kReadWrite);
  ASSERT_NE(nullptr, stream);
  EXPECT_EQ(5u, stream->Write(5, "hello"));
  EXPECT_EQ(6u, stream->Write(6, " world"));
  EXPECT_EQ(11u, stream->Position());
  stream->SetPosition(6);
  EXPECT_EQ(5u, stream->Write(5, "WORLD"));
  stream->SetPosition(3);
  char bytes[16] = {};
  // Reading starts at 3 in the eleven-byte file, so only 8 bytes remain; the position then stops
  // at 11.
  EXPECT_EQ(8u, stream->Read(16, bytes)) << "fewer at the end";
  EXPECT_EQ("lo WORLD", std::string(bytes, 8));
  EXPECT_EQ(11u, stream->Position());
  EXPECT_EQ(0u, stream->Read(4, bytes));
  EXPECT_EQ(11u, stream->Position());
  stream.reset();
  EXPECT_EQ("hello WORLD", ReadFile("f.txt"));
}

// Reads every line of a file, with the position after each.
std::vector<std::pair<std::string, uint32_t>> ReadLines(VYNFileStream* stream, int max_lines) {
  std::vector<std::pair<std::string, uint32_t>> lines;
  for (int i = 0; i < max_lines; ++i) {
    VYNString line = stream->ReadLine();
    lines.emplace_back(std::string(line.CString(), line.Length()), stream->Position());
  }
  return lines;
}

TEST_F(FileSystemTest, ReadLineTerminators) {
  using Lines = std::vector<std::pair<std::string, uint32_t>>;
  static const struct {
    const char* name;
    std::string bytes;
    Lines want;  // each line and the position after it; the last is the end
  } kCases[] = {
      {"mixed", "one\r\ntwo\nthree", {{"one", 5}, {"two", 9}, {"three", 14}, {"", 14}}},
      {"lone CR", "a\rb\r", {{"a", 2}, {"b", 4}, {"", 4}}},
      {"CR CR", "a\r\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
      {"LF CR", "a\n\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
      {"CR LF at end", "x\r\n", {{"x", 3}, {"", 3}}},
      {"empty", "", {{"", 0}}},
  };
  for (const auto& c : kCases) {
    WriteFile("lines.txt", c.bytes);
    auto stream = VYNFileSpecification(V(Path("lines.txt"))).Open(VYNFileSpecification::kReadOnly);
    ASSERT_NE(nullptr, stream) << c.name;
    EXPECT_EQ(c.want, ReadLines(stream.get(), static_cast<int>(c.want.size()))) << c.name;
  }
}

// Lines that cross the 1024-byte chunks, and terminators cut by a chunk boundary.
TEST_F(FileSystemTest, ReadLineAcrossChunks) {
  using Lines = std::vector<std::pair<std::string, uint32_t>>;
  const std::string a1023(1023, 'a');
  const std::string b3000(3000, 'b');
  static const struct {
    const char* name;
    std::string bytes;
    Lines want;
  } kCases[] = {
      {"CR LF split at 1024", a1023 + "\r\nnext", {{a1023, 1025}, {"next", 1029}, {"", 1029}}},
      {"CR at 1023, other byte", a1023 + "\rnext", {{a1023, 1024}, {"next", 1028}}},
      {"CR last byte of file", a1023 + "\r", {{a1023, 1024}, {"", 1024}}},
      {"LF at 1024", std::string(1024, 'a') + "\nz", {{std::string(1024, 'a'), 1025}, {"z", 1026}}},
      {"long line", b3000 + "\r\n" + "c", {{b3000, 3002}, {"c", 3003}, {"", 3003}}},
  };
  for (const auto& c : kCases) {
    WriteFile("lines.txt", c.bytes);
    auto stream = VYNFileSpecification(V(Path("lines.txt"))).Open(VYNFileSpecification::kReadOnly);
    ASSERT_NE(nullptr, stream) << c.name;
    Lines got = ReadLines(stream.get(), static_cast<int>(c.want.size()));
    ASSERT_EQ(c.want.size(), got.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.want[i].first.size(), got[i].first.size()) << c.name << " line " << i;
      EXPECT_TRUE(c.want[i].first == got[i].first) << c.name << " line " << i;
      EXPECT_EQ(c.want[i].second, got[i].second) << c.name << " line " << i;
    }
  }
}

TEST_F(FileSystemTest, WriteLine) {
  static const struct {
    std::string text;
    bool normalise;
    std::string written;
  } kCases[] = {
      {"abc", false, "abc\r\n"},
      {"abc\r\n", false, "abc\r\n"},
      {"abc\r\n", true, "abc\r\n"},
      {"\r\nabc\n", false, "abc\r\n"},
      {"a\r\nb\r\n", false, "a\r\nb\r\n"},  // unchanged: only the ends are looked at
      {"\n\r\nabc\r\n\r\n", true, "abc\r\n"},
      {"", false, "\r\n"},
  };
  for (const auto& c : kCases) {
    WriteFile("out.txt", "");
    {
      auto stream = VYNFileSpecification(V(Path("out.txt"))).Open(VYNFileSpecification::kWriteOnly);
      ASSERT_NE(nullptr, stream);
      EXPECT_TRUE(stream->WriteLine(V(c.text), c.normalise));
      // Write advances the position by every byte it wrote, so the position equals the written
      // length.
      EXPECT_EQ(c.written.size(), stream->Position());
    }
    EXPECT_EQ(c.written, ReadFile("out.txt")) << "text \"" << c.text << "\" " << c.normalise;
  }
}

TEST(VYNItemListTest, GrowsAndClears) {
  VYNItemList items;
  // Index 2 grows the empty list to three items; items 0 and 1 are default-constructed with empty
  // paths.
  items.At(2) = VYNFileSystemItem(VYNString("/c"));
  EXPECT_EQ(3u, items.Count());
  EXPECT_TRUE(items.At(0).Path().IsEmpty());
  // Append calls At(3), which regrows the storage to exactly four items and copies the first three
  // across.
  items.Append(VYNFileSystemItem(VYNString("/d")));
  EXPECT_STREQ("/c", items.At(2).Path().CString());
  EXPECT_STREQ("/d", items.At(3).Path().CString());
  items.Clear();
  EXPECT_EQ(0u, items.Count());
}

}  // namespace
