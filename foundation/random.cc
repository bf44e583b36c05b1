#include "foundation/random.h"

#include "foundation/date_time.h"
#include "foundation/values.h"

namespace {

constexpr uint32_t kModulus = 2147483647;  // 2^31 - 1
constexpr uint32_t kMultiplier = 16807;
constexpr uint32_t kQuotient = 127773;  // kModulus / kMultiplier
constexpr uint32_t kRemainder = 2836;   // kModulus % kMultiplier

}  // namespace

VYNRandom::VYNRandom() { SeedFromStampText(CurrentStampText()); }

VYNRandom::VYNRandom(const VYNString& stamp_text) { SeedFromStampText(stamp_text); }

uint32_t VYNRandom::NextCongruential() {
  uint32_t s = state_;
  if (s <= kQuotient) {
    // s x 16807 fits in 32 bits here.
    s = (s * kMultiplier) % kModulus;
  } else {
    // Schrage: 16807 x (s mod q) - 2836 x (s div q) is the product mod 2^31 - 1, possibly
    // shifted down by one modulus; both terms stay below 2^31.
    int64_t t = int64_t{kMultiplier} * (s % kQuotient) - int64_t{kRemainder} * (s / kQuotient);
    if (t <= 0) t += kModulus;
    s = static_cast<uint32_t>(t);
  }
  state_ = s;
  return s;
}

void VYNRandom::Seed(uint32_t value) {
  state_ = value;
  position_ = 0;
  for (uint32_t& word : table_) word = NextCongruential();
  // The congruential values have at most 31 bits; the top bit comes from a further draw.
  for (uint32_t& word : table_) {
    if (NextCongruential() > 0x40000000u) word |= 0x80000000u;
  }
  // Words 3, 10, ..., 220 get a descending staircase of leading bits, which makes the 32 of them
  // linearly independent, so the register can never fall into a low-rank subspace.
  for (uint32_t j = 0; j < 32; ++j) {
    uint32_t& word = table_[7 * j + 3];
    word = (word & (0xFFFFFFFFu >> j)) | (0x80000000u >> j);
  }
}

void VYNRandom::SeedFromStampText(const VYNString& stamp_text) {
  Seed(VYNIdentifier(stamp_text, true).Hash());
}

uint32_t VYNRandom::Next() {
  uint32_t p = position_;
  table_[p] ^= table_[Partner(p)];
  uint32_t value = table_[p];
  position_ = p + 1 == kTableSize ? 0 : p + 1;
  return value;
}

VYNString VYNRandom::CurrentStampText() { return VYNDateTime::Now().StampText(); }

uint32_t VYNSharedRandom::Next() {
  std::lock_guard<std::mutex> lock(mutex_);
  return random_.Next();
}

uint32_t VYNSharedRandom::Below(uint32_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  return random_.Below(n);
}

void VYNSharedRandom::Fill(uint32_t* values, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t i = 0; i < count; ++i) values[i] = random_.Next();
}

// Function-local statics: created on first use, and the language makes that creation safe when
// several threads arrive at once.
VYNSharedRandom& VYNCipherRandom() {
  static VYNSharedRandom generator;
  return generator;
}

VYNSharedRandom& VYNQuizKeyRandom() {
  static VYNSharedRandom generator;
  return generator;
}

VYNSharedRandom& VYNQuizQuestionRandom() {
  static VYNSharedRandom generator;
  return generator;
}
