// The grade database keys of composite quizzes.
//
// A key is made of the client's address, the host's number, the second of the day and a counter,
// each written in one radix drawn at random from 20 to 36. That alone only keeps keys of this
// process apart: the counter restarts with the process and the seconds repeat every day, and two
// hosts on one store seed their generators alike when they start in the same second. So a key is
// only handed out once the store shows that no quiz definition holds it and no grade database
// carries it; otherwise the next counter value makes another one. The check and the caller's
// insert of the definition record run in one database session, and the store runs writing
// sessions one at a time (across processes too), so no other host can take the key in between.
//
// Thread safety: the generator's counter and last key are guarded by the key lock; the random
// radix comes from the process-wide key generator (foundation/random.h).
#include <mutex>

#include "foundation/date_time.h"
#include "foundation/random.h"
#include "module/database.h"
#include "tags/quiz/quiz_internal.h"

namespace tags::quiz {
namespace {

// Draws before giving up: every draw takes a new counter value, so a second one already differs
// from every key the store had; the bound only keeps a misbehaving host from looping forever.
constexpr int kMaxKeyDraws = 64;

struct KeyGenerator {
  std::mutex lock;       // the key lock: radix, counter and last key change together
  uint32_t counter = 0;  // incremented before each use, so the first key writes 1
  VYNString last;        // the key made last, for the repeat check
};

// A function-local static: the language makes its creation safe when several threads arrive at
// once, which a lazily created lock of our own would not be.
KeyGenerator& Generator() {
  static KeyGenerator generator;
  return generator;
}

VYNString DrawKey(uint32_t address, uint32_t host_number, uint32_t seconds) {
  KeyGenerator& g = Generator();
  std::lock_guard<std::mutex> hold(g.lock);
  uint32_t radix = 0;
  while (radix < 20) radix = ((radix + (VYNQuizKeyRandom().Next() & 0xFF)) % 256) % 37;
  VYNString key =
      VYNString::FromInteger(address, radix) + VYNString::FromInteger(host_number, radix) +
      VYNString::FromInteger(seconds, radix) + VYNString::FromInteger(++g.counter, radix);
  while (key.Compare(g.last) == VYNString::kEqual)
    key.Append(VYNString::FromInteger(++g.counter, radix));
  g.last = key;
  return key;
}

// *taken becomes true when a composite quiz's definition record holds key. Any owner counts:
// grade databases are named by the key alone.
VYNCode DefinitionHasKey(Console& console, const VYNString& key, bool* taken) {
  module::SearchExpression e;
  e.Equals(kQuestionIdField, key).FlagEquals(kDefinitionRecordField, true);
  console.db.ClearSearch(console.storage);
  VYNCode r = console.db.Search(console.storage, e.Text());
  if (r != VYN_OK) return r;
  *taken = console.db.MoveFirst(console.storage) == VYN_OK;
  return VYN_OK;
}

// *taken becomes true when the grade database of key exists with fields. Opening a database
// makes it when it is missing, so the one this check made (no fields) is deleted again; a grade
// database without fields holds nothing, and printing would give it its fields anyway.
VYNCode GradeDatabaseHasKey(Console& console, const VYNString& key, bool* taken) {
  const VYNString name = module::DatabaseName(key);
  module::DatabaseHandle handle = 0;
  VYNCode r = console.db.Open(name, VYN_OPEN_NORMAL, &handle);
  if (r != VYN_OK) return r;
  // The field count reads 0 on failure too; only "no field at the first position" says the
  // database is empty, so a failing host never has a real grade database deleted.
  VYNString field;
  uint32_t descriptor = 0;
  r = console.db.FieldAt(&handle, 0, &field, &descriptor);
  console.db.Close(&handle);
  if (r == VYN_OK) {
    *taken = true;
    return VYN_OK;
  }
  if (r != VYN_VNtF) return r;
  *taken = false;
  return console.db.Delete(name);
}

}  // namespace

VYNCode NewGradeKey(Console& console, VYNString* key) {
  const uint32_t address = VYNIPAddress(console.host.CgiVariable("REMOTE_ADDR")).Value();
  const uint32_t host_number = console.host.HostNumber();
  for (int draw = 0; draw < kMaxKeyDraws; ++draw) {
    VYNString candidate = DrawKey(address, host_number, VYNDateTime::Now().Seconds());
    bool taken = false;
    VYNCode r = DefinitionHasKey(console, candidate, &taken);
    if (r == VYN_OK && !taken) r = GradeDatabaseHasKey(console, candidate, &taken);
    if (r != VYN_OK) return r;
    if (!taken) {
      *key = candidate;
      return VYN_OK;
    }
  }
  return VYN_VGen;
}

}  // namespace tags::quiz
