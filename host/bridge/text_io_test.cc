// The slot codec (words, in-texts, out-texts) and the general callback that uses it, driven by
// hand as a module would. The database callback's slots are tested in database_calls_test.cc.
#include "host/bridge/text_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/bridge/call_state.h"
#include "host/bridge/callbacks.h"
#include "host/bridge/result_codes.h"

namespace host::bridge {
namespace {

VYNSlot S(const void* p) { return reinterpret_cast<VYNSlot>(p); }

TEST(TextIoTest, OutTextHonoursCapacityAndAsksForTheSizeNeeded) {
  std::vector<char> buffer(8, '#');
  uint32_t capacity = 4;
  EXPECT_EQ(VYN_VBtS, WriteOutText(S(buffer.data()), S(&capacity), "hello"));
  EXPECT_EQ(5u, capacity);
  EXPECT_EQ(std::string(8, '#'), std::string(buffer.data(), 8)) << "wrote past the capacity";
  capacity = 5;
  EXPECT_EQ(VYN_OK, WriteOutText(S(buffer.data()), S(&capacity), "hello"));
  EXPECT_EQ(5u, capacity);
  EXPECT_EQ("hello###", std::string(buffer.data(), 8)) << "no NUL when there is no room";
  capacity = 0;
  EXPECT_EQ(VYN_OK, WriteOutText(0, S(&capacity), ""));
  EXPECT_EQ(VYN_VUnk, WriteOutText(S(buffer.data()), 0, "x"));
  EXPECT_EQ(kCodeBadArgument, WriteOutText(S(buffer.data()), 0, "x", kCodeBadArgument));
  // A null buffer is never written to: with room for the value it still asks for a buffer, and
  // an empty value is answered by its count alone (no NUL stored at address 0).
  capacity = 16;
  EXPECT_EQ(VYN_VBtS, WriteOutText(0, S(&capacity), "hello"));
  EXPECT_EQ(5u, capacity);
  capacity = 16;
  EXPECT_EQ(VYN_OK, WriteOutText(0, S(&capacity), ""));
  EXPECT_EQ(0u, capacity);
  // Numbers take no NUL.
  const int32_t n = 7;
  capacity = 8;
  EXPECT_EQ(VYN_OK, WriteOutBytes(S(buffer.data()), S(&capacity), &n, sizeof n));
  EXPECT_EQ(4u, capacity);
  EXPECT_EQ('#', buffer[5]) << "a NUL after a number";
}

TEST(TextIoTest, InTextSizeCountsTheNulAndIsNeverExceeded) {
  const char bytes[3] = {'a', 'b', 'c'};  // no NUL anywhere: only the size bounds the read
  uint32_t size = 3;
  std::string out;
  ASSERT_TRUE(ReadInText(S(bytes), S(&size), &out));
  EXPECT_EQ("ab", out);
  size = 0;
  EXPECT_FALSE(ReadInText(S(bytes), S(&size), &out));
  size = kMaxInTextBytes + 1;
  EXPECT_FALSE(ReadInText(S(bytes), S(&size), &out));
  EXPECT_FALSE(ReadInText(0, S(&size), &out));
  EXPECT_EQ("abc", ReadBoundedText(S(bytes), 3));
  // A counted text (VWtS) is bounded the same way; a fixed-size value needs its full size.
  std::string_view view;
  uint32_t length = kMaxInTextBytes + 1;
  EXPECT_FALSE(ReadCountedText(S(bytes), S(&length), &view));
  int32_t n = 0;
  size = 3;
  EXPECT_FALSE(ReadInBytes(S(bytes), S(&size), &n, sizeof n));
  EXPECT_FALSE(ReadInBytes(S(bytes), 0, &n, sizeof n));
}

TEST(TextIoTest, CallbacksWriteOutputAndAnswerTwoOutTexts) {
  Request request;
  request.form = {{"name-longer-than-the-buffer", "v"}};
  Response response;
  CallState state(VYN_VTag, nullptr, &request, &response);
  // VWtS: the size word is the length without a NUL.
  const char text[] = "xyz";
  uint32_t length = 2;
  EXPECT_EQ(VYN_OK, HostCallback(&state, VYN_VWtS, S(text), S(&length), 0, 0, 0));
  EXPECT_EQ("xy", state.output);
  // VFAI with a name that does not fit: both size words get their need, then the retry works.
  std::vector<char> name(4), value(4);
  uint32_t ncap = 4, vcap = 4, pos = 0;
  EXPECT_EQ(VYN_VBtS, HostCallback(&state, VYN_VFAI, S(name.data()), S(&ncap), S(value.data()),
                                   S(&vcap), S(&pos)));
  EXPECT_EQ(27u, ncap);
  EXPECT_EQ(1u, vcap);
  name.resize(ncap);
  value.resize(vcap);
  EXPECT_EQ(VYN_OK, HostCallback(&state, VYN_VFAI, S(name.data()), S(&ncap), S(value.data()),
                                 S(&vcap), S(&pos)));
  EXPECT_EQ("name-longer-than-the-buffer", std::string(name.data(), ncap));
  pos = 1;
  EXPECT_EQ(VYN_VNtF, HostCallback(&state, VYN_VFAI, S(name.data()), S(&ncap), S(value.data()),
                                   S(&vcap), S(&pos)));
  // An unknown selector and a null state are refused, not crashed on.
  EXPECT_EQ(VYN_VUnF, HostCallback(&state, VYN_CODE('X', 'X', 'X', 'X'), 0, 0, 0, 0, 0));
  EXPECT_EQ(VYN_VUnk, HostCallback(nullptr, VYN_VWtS, 0, 0, 0, 0, 0));
  // Registration outside VIni is not accepted.
  const char tag[] = "t";
  uint32_t tsize = 2, flags = 0x20;
  EXPECT_NE(VYN_OK, HostCallback(&state, VYN_VRfT, S(tag), S(&tsize), 0, 0, S(&flags)));
  // The database callback without a store fails cleanly.
  EXPECT_EQ(VYN_VUnk, DatabaseCallback(&state, VYN_VIni, 0, 0, 0, 0, 0, 0));
}

TEST(TextIoTest, StatusDigitsAreReadWithinTheirBuffer) {
  Response response;
  CallState state(VYN_VTag, nullptr, nullptr, &response);
  const char reason[] = "Gone";
  uint32_t rsize = 5, sixteen = 16;
  static const struct {
    const char digits[16];
    int want;  // 0: refused
  } kCases[] = {{"404", 404}, {"4044", 0}, {"40", 0}, {"abc", 0}, {"099", 0}, {"599", 599}};
  for (const auto& c : kCases) {
    response.status = 200;
    VYNCode rc = HostCallback(&state, VYN_VHRS, S(c.digits), S(&sixteen), S(reason), S(&rsize), 0);
    EXPECT_EQ(c.want != 0, rc == VYN_OK) << c.digits;
    EXPECT_EQ(c.want ? c.want : 200, response.status) << c.digits;
  }
  char full[16];
  std::memset(full, '4', sizeof full);  // no NUL within 16 bytes
  EXPECT_NE(VYN_OK, HostCallback(&state, VYN_VHRS, S(full), S(&sixteen), S(reason), S(&rsize), 0));
}

}  // namespace
}  // namespace host::bridge
