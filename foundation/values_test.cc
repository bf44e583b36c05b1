/*
 * Tests the value types by tracing their exact contents after a sequence of calls. For the buffer
 * it checks the resize flags and that copies duplicate the bytes. For both arrays it checks
 * growth, insertion with clamping and the order of disposal. It also checks where the splitter
 * cuts in edge cases, the identifier's hash against fixed values, and IPv4 parsing with its
 * normalised text.
 */
#include "foundation/values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The std::string is built from the length rather than the terminator, so embedded NULs compare
// correctly.
std::string Str(const VYNString& s) { return std::string(s.CString(), s.Length()); }

TEST(VYNBufferTest, ResizeFlags) {
  VYNBuffer zeroed(8, VYNBuffer::kZeroAdded);
  ASSERT_EQ(8u, zeroed.Size());
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(0, zeroed.Data()[i]);
  std::memcpy(zeroed.Data(), "ABCDEFGH", 8);
  // Going from 8 to 12 bytes with both flags copies the 8 old bytes and zeroes the 4 added ones.
  zeroed.Resize(12, VYNBuffer::kKeepOld | VYNBuffer::kZeroAdded);
  EXPECT_EQ(0, std::memcmp(zeroed.Data(), "ABCDEFGH\0\0\0\0", 12));
  zeroed.Resize(3, 0);  // shrinking keeps the block and its bytes
  EXPECT_EQ(3u, zeroed.Size());
  EXPECT_EQ(0, std::memcmp(zeroed.Data(), "ABC", 3));
  zeroed.Resize(6, VYNBuffer::kZeroAdded);  // without kKeepOld every byte is new
  EXPECT_EQ(0, std::memcmp(zeroed.Data(), "\0\0\0\0\0\0", 6));

  // The explicit length keeps the embedded NUL, so the buffer holds 3 bytes.
  VYNBuffer bytes(VYNString("a\0b", 3));
  ASSERT_EQ(3u, bytes.Size());
  VYNBuffer copy(bytes);
  copy.Data()[0] = 'X';
  EXPECT_EQ('a', bytes.Data()[0]) << "copies duplicate the bytes";
  copy = bytes;
  EXPECT_EQ(0, std::memcmp(copy.Data(), "a\0b", 3));
  // Assigning through a reference to the same object goes down the self-assignment path, and the
  // size must survive it.
  VYNBuffer& same = copy;
  copy = same;
  EXPECT_EQ(3u, copy.Size());
  VYNBuffer none;
  EXPECT_EQ(0u, none.Size());
}

// RecordDispose is a plain function pointer, so it reaches the log it appends to through this
// global.
std::vector<VYNArray::Item>* g_disposed = nullptr;
void RecordDispose(VYNArray::Item item) { g_disposed->push_back(item); }

TEST(VYNArrayTest, GrowsInsertsAndDisposesInIndexOrder) {
  std::vector<VYNArray::Item> disposed;
  g_disposed = &disposed;
  {
    VYNArray a(&RecordDispose);
    a.At(2) = 30;  // grows to three items, the new ones zero
    ASSERT_EQ(3u, a.Count());
    EXPECT_EQ(0u, a.At(0));
    EXPECT_EQ(0u, a.At(1));
    // Trace: [0,0,30]; 10 at 0 gives [10,0,0,30]; 40 at 99 clamps to the end, giving
    // [10,0,0,30,40]; 20 at 2 gives [10,0,20,0,30,40].
    a.InsertAt(10, 0);
    a.InsertAt(40, 99);  // clamped to the end
    a.InsertAt(20, 2);
    ASSERT_EQ(6u, a.Count());
    const VYNArray::Item want[] = {10, 0, 20, 0, 30, 40};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(want[i], a.At(i)) << "index " << i;
    a.Clear();
    EXPECT_EQ(0u, a.Count());
    EXPECT_EQ(std::vector<VYNArray::Item>({10, 0, 20, 0, 30, 40}), disposed);
    disposed.clear();
    // After Clear the array takes new items into fresh storage.
    a.InsertAt(7, 0);
    a.InsertAt(8, 1);
  }
  EXPECT_EQ(std::vector<VYNArray::Item>({7, 8}), disposed) << "the destructor clears";
  g_disposed = nullptr;
  VYNArray plain;
  // The last index has no count index + 1, so At throws instead of wrapping around to zero items.
  EXPECT_THROW(plain.At(0xFFFFFFFFu), VYNObject::MemoryAllocationFailure);
}

TEST(VYNStringArrayTest, GrowsAndInserts) {
  VYNStringArray a;
  a.At(1) = "b";
  ASSERT_EQ(2u, a.Count());
  EXPECT_EQ("", Str(a.At(0)));
  // This gives ["a","","b"]; inserting its own item 0 at 3 and then "z" clamped to the end gives
  // the five expected strings.
  a.InsertAt("a", 0);
  a.InsertAt(a.At(0), 3);  // an item of the array itself, which moves as it grows
  a.InsertAt("z", 99);
  ASSERT_EQ(5u, a.Count());
  const char* want[] = {"a", "", "b", "a", "z"};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(want[i], Str(a.At(i))) << "index " << i;
  a.Clear();
  EXPECT_EQ(0u, a.Count());
}

TEST(VYNStringSplitTest, Pieces) {
  static const struct {
    const char* source;
    const char* separator;
    bool case_insensitive;
    std::vector<std::string> pieces;
  } kCases[] = {
      {"a,,b", ",", false, {"a", "", "b"}},
      {"", ",", false, {}},
      {"abc", "", false, {}},
      {"abc", ",", false, {"abc"}},
      {"a,b,", ",", false, {"a", "b", ""}},
      {",", ",", false, {"", ""}},
      {"1<br>2<BR>3", "<br>", false, {"1", "2<BR>3"}},
      {"1<br>2<BR>3", "<br>", true, {"1", "2", "3"}},
      {"a--b---c", "--", false, {"a", "b", "-c"}},
  };
  for (const auto& c : kCases) {
    // The cases cover an empty source or separator (no pieces), a trailing separator (an empty
    // last piece), case-insensitive matching and non-overlapping matches.
    VYNStringSplit split(c.source, c.separator, c.case_insensitive);
    std::vector<std::string> got;
    for (uint32_t i = 0; i < split.Count(); ++i) got.push_back(Str(split.Piece(i)));
    EXPECT_EQ(c.pieces, got) << "\"" << c.source << "\" at \"" << c.separator << "\"";
    // The piece at the count is out of range and must be empty, even when there are no pieces.
    EXPECT_EQ("", Str(split.Piece(split.Count()))) << c.source;
  }
}

TEST(VYNIdentifierTest, Hash) {
  static const struct {
    const char* name;
    uint32_t hash;
  } kCases[] = {
      {"abc", 899311407u},    {"", 4294967295u},
      {"\x1c", ~0x14045C4Fu},  // the first byte indexes the table directly: the changed entries
      {"(", ~0x35B5A9FAu},    {"\xb1", ~0xBC66B31Au},
      {"a", ~0x3AB551CEu},  // an unchanged CRC-32 entry (T[0x61])
  };
  // With c starting at 0, a one-byte name hashes to ~entry[b], so these cases read the overwritten
  // entries directly, along with one unchanged entry for comparison.
  for (const auto& c : kCases) {
    EXPECT_EQ(c.hash, VYNIdentifier::HashBytes(c.name, static_cast<uint32_t>(std::strlen(c.name))))
        << "\"" << c.name << "\"";
  }
  EXPECT_EQ(899311407u, VYNIdentifier("ABC").Hash()) << "hashes the lower-cased name";
  EXPECT_EQ("ABC", Str(VYNIdentifier("ABC").Name()));
  // Without case folding, "ABC" hashes its upper-case bytes and so differs.
  EXPECT_NE(899311407u, VYNIdentifier("ABC", false).Hash());
  // Equality compares only the hashes, so names that differ in case are equal under the default
  // case-insensitive hash.
  EXPECT_TRUE(VYNIdentifier("vynPoll") == VYNIdentifier(VYNString("VYNPOLL")));
  EXPECT_FALSE(VYNIdentifier("vynPoll") == VYNIdentifier("vynQuiz"));
  EXPECT_EQ(4294967295u, VYNIdentifier().Hash());
}

TEST(VYNIPAddressTest, Parse) {
  static const struct {
    const char* text;
    bool valid;
    uint32_t value;
    const char* normal;
  } kCases[] = {
      {"192.168.0.1", true, 0xC0A80001u, "192.168.0.1"},
      {" 010.1.1.1", true, 0x0A010101u, "10.1.1.1"},
      {"255.255.255.255", true, 0xFFFFFFFFu, "255.255.255.255"},
      {"1.2.3.4.9", false, 0, ""},
      {"1.2.3", false, 0, ""},
      {"1.2.3.256", false, 0, ""},
      {"1.2.-3.4", false, 0, ""},
      {"1.2.3.", true, 0x01020300u, "1.2.3.0"},  // an empty part reads as 0
      {"a.b.c.d", true, 0, "0.0.0.0"},
      {"1.2.3.nan", false, 0, ""},
      {"1.2.3.1e300", false, 0, ""},
      {"", false, 0, ""},
  };
  // A leading space, a leading zero, an empty part and a non-numeric part are all accepted, the
  // last two reading as 0; parts out of range, NaN, huge values and part counts other than four
  // are rejected with value 0 and empty text.
  for (const auto& c : kCases) {
    VYNIPAddress ip{VYNString(c.text)};
    EXPECT_EQ(c.valid, ip.IsValid()) << c.text;
    EXPECT_EQ(c.value, ip.Value()) << c.text;
    EXPECT_EQ(c.normal, Str(ip.Text())) << c.text;
  }
}

}  // namespace
