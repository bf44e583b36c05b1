// VYNRandom: the module's random source, an R250 shift-register generator (250 words, feedback
// tap 103) whose table is filled by the minimal standard congruential generator (16807 x s mod
// 2^31 - 1, by Schrage's method).
//
// A VYNRandom value is not thread-safe. The process-wide generators below are: each is created and
// seeded on first use (from the current date and time) and each draw takes that generator's mutex.
// There is one for the cipher's random prefixes, one for the quiz's grade-database keys and one for
// the quiz's composite generation; they are never reseeded.
#ifndef VYN_FOUNDATION_RANDOM_H_
#define VYN_FOUNDATION_RANDOM_H_

#include <cstdint>
#include <mutex>

#include "foundation/byte_string.h"
#include "foundation/object.h"

class VYNRandom : public VYNObject {
 public:
  static constexpr uint32_t kTableSize = 250;
  static constexpr uint32_t kTap = 103;  // word p is combined with word (p + 103) mod 250

  // Seeds from the current date and time (SeedFromStampText of the current stamp text).
  VYNRandom();
  // Seeds from the given stamp text (digits of year, month, day, hour, minute, second).
  explicit VYNRandom(const VYNString& stamp_text);

  // Sets the congruential state to value and refills the table; the position returns to 0.
  void Seed(uint32_t value);
  // Seed with the case-insensitive identifier hash of the stamp text.
  void SeedFromStampText(const VYNString& stamp_text);

  // The next 32-bit value.
  uint32_t Next();
  // Next() mod n, unsigned. REQUIRES: n > 0.
  uint32_t Below(uint32_t n) { return Next() % n; }

  // One step of the congruential generator: state = 16807 x state mod 2147483647, returned.
  uint32_t NextCongruential();

  uint32_t Position() const { return position_; }
  uint32_t Word(uint32_t index) const { return table_[index % kTableSize]; }
  // The index combined with word p by Next: (p + 103) mod 250.
  static uint32_t Partner(uint32_t p) {
    return p < kTableSize - kTap ? p + kTap : p - (kTableSize - kTap);
  }

  // VYNDateTime::Now().StampText(): the year in decimal, then month, day, hour, minute and
  // second in two digits each ("20260312170509").
  static VYNString CurrentStampText();

 private:
  uint32_t state_ = 0;               // congruential state
  uint32_t table_[kTableSize] = {};  // the shift register
  uint32_t position_ = 0;            // 0..249
};

// A process-wide generator: a VYNRandom behind a mutex, so draws from several threads at once
// each get a distinct value of the one sequence.
class VYNSharedRandom {
 public:
  VYNSharedRandom() = default;  // seeded from the current date and time
  explicit VYNSharedRandom(const VYNString& stamp_text) : random_(stamp_text) {}
  VYNSharedRandom(const VYNSharedRandom&) = delete;
  VYNSharedRandom& operator=(const VYNSharedRandom&) = delete;

  uint32_t Next();
  uint32_t Below(uint32_t n);  // REQUIRES: n > 0
  // count consecutive values of the sequence under one lock.
  void Fill(uint32_t* values, uint32_t count);

 private:
  std::mutex mutex_;
  VYNRandom random_;
};

// The process-wide generators, created and seeded on first use.
VYNSharedRandom& VYNCipherRandom();        // the password cipher's random prefixes
VYNSharedRandom& VYNQuizKeyRandom();       // the quiz's grade-database key generator
VYNSharedRandom& VYNQuizQuestionRandom();  // the quiz's composite question draws

#endif  // VYN_FOUNDATION_RANDOM_H_
