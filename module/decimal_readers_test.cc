/*
 * Checks both decimal readers against scripted hosts. DecimalParameter is tested through
 * FakeHost's parameter occurrences. DecimalField is tested through FieldHost, a minimal database
 * callback that follows the out-text rule and records each buffer capacity it is offered, so the
 * tests can check the first 32-byte try and the single retry.
 */
#include "module/decimal_readers.h"

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "module/fake_host.h"

namespace module {
namespace {

using testing::FakeHost;

std::string Text(const VYNDecimal& d) { return d.ToText().CString(); }

TEST(DecimalReadersTest, TagParameter) {
  FakeHost fake;
  fake.parameters = {{"points", {"  2.345 ", "1..2"}}, {"bad", {"12a"}}, {"empty", {""}}};
  Host host(fake.Context(VYN_VTag));
  const VYNDecimal fallback(38, 2, "7.5");
  // Spaces around a number are accepted; an occurrence past the last one is absent and gives the
  // default, while present but unreadable text gives no value.
  static const struct {
    const char* name;
    uint32_t option;
    const char* want;
  } kCases[] = {
      {"points", 0, "2.345"},  // read at the default's scale 2, keeping its rounding digit
      {"points", 1, "0"},      // a second point reads as zero
      {"points", 2, "7.5"},    // no third occurrence: the default
      {"absent", 0, "7.5"},   {"bad", 0, ""},  // bad text is no value, not the default
      {"empty", 0, ""},
  };
  for (const auto& c : kCases) {
    VYNDecimal d = DecimalParameter(host, c.name, c.option, fallback);
    EXPECT_EQ(c.want, Text(d)) << c.name << "[" << c.option << "]";
    // Both the parsed and the default result use the default's scale of 2.
    EXPECT_EQ(2, d.Scale()) << c.name;
  }
}

// A database callback that answers VFGV with one scripted text, by the out-text rule.
struct FieldHost {
  std::string value;
  VYNCode result = VYN_OK;
  bool always_too_small = false;
  std::vector<uint32_t> capacities;

  // a5 points to the capacity word, in and out: the buffer size offered, then the length written
  // or needed.
  static VYNCode Callback(void* user_data, VYNCode selector, VYNSlot, VYNSlot, VYNSlot, VYNSlot a4,
                          VYNSlot a5, VYNSlot) {
    FieldHost* self = static_cast<FieldHost*>(user_data);
    if (selector != VYN_VFGV) return VYN_VUnF;
    uint32_t* size = reinterpret_cast<uint32_t*>(a5);
    // Recorded before any answer, so capacities list every attempt even when the read fails.
    self->capacities.push_back(*size);
    if (self->result != VYN_OK) return self->result;
    if (self->always_too_small) {
      *size = *size + 32;  // asks for more every time
      return VYN_VBtS;
    }
    // A value longer than the buffer asks for exactly its length; the copy below writes no NUL.
    if (self->value.size() > *size) {
      *size = static_cast<uint32_t>(self->value.size());
      return VYN_VBtS;
    }
    std::memcpy(reinterpret_cast<char*>(a4), self->value.data(), self->value.size());
    *size = static_cast<uint32_t>(self->value.size());
    return VYN_OK;
  }
};

TEST(DecimalReadersTest, DatabaseField) {
  static const struct {
    const char* value;
    VYNCode result;
    bool always_too_small;
    const char* want;
    std::vector<uint32_t> capacities;
  } kCases[] = {
      {"-12.50", VYN_OK, false, "-12.5", {32}},
      {"0.123456789", VYN_OK, false, "0.123456789", {32}},
      {"000000000000000000000000000000000012.5", VYN_OK, false, "12.5", {32, 38}},
      {"12", VYN_VNtF, false, "", {32}},
      {"12", VYN_OK, true, "", {32, 64}},  // a second VBtS fails the read
      {"x", VYN_OK, false, "", {32}},
  };
  // The 38-character value overflows the first 32-byte buffer, so the reader retries once at 38;
  // with a host that keeps growing its request, the second VBtS ends the read at {32, 64}.
  for (const auto& c : kCases) {
    FieldHost field{c.value, c.result, c.always_too_small, {}};
    VYNRequestContext context{};
    context.user_data = &field;
    context.database_callback = &FieldHost::Callback;
    DatabaseHandle handle = 7;
    VYNDecimal d = DecimalField(DatabaseHost(&context), &handle, "Grade");
    EXPECT_EQ(c.want, Text(d)) << c.value;
    EXPECT_EQ(c.capacities, field.capacities) << c.value;
  }
  FieldHost field{"2.345", VYN_OK, false, {}};
  VYNRequestContext context{};
  context.user_data = &field;
  context.database_callback = &FieldHost::Callback;
  DatabaseHandle handle = 7;
  // Read at scale 4, 2.345 keeps its last digit, so fixed text at two places rounds to 2.35.
  EXPECT_EQ("2.35", std::string(DecimalField(DatabaseHost(&context), &handle, "Points", 38, 4)
                                    .ToFixedText(2, true)
                                    .CString()));
}

}  // namespace
}  // namespace module
