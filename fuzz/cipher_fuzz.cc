// Feeds hostile bytes to the cipher's readers: Base64Decode and DecryptText of any text, and
// DecryptBytes of any bytes, must never crash or read out of bounds. Each result is also checked:
// the decoded size is bounded by the text, a deciphered buffer has m - 10 bytes, Base64 re-encodes
// and decodes back to the same bytes, and whatever DecryptText gives back enciphers and deciphers
// to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/base64.h"
#include "foundation/cipher.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

bool SameBytes(const VYNBuffer& a, const VYNBuffer& b) {
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), a.Size()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  const VYNString text(reinterpret_cast<const char*>(data), n);

  // Exactly-sized copy, so ASan sees any read past the input.
  VYNBuffer raw(n, 0);
  if (n != 0) std::memcpy(raw.Data(), data, n);

  VYNBuffer decoded = Base64Decode(text);
  Check(decoded.Size() <= (n / 4 + 1) * 3, "decoded size bounded by the text");
  Check(SameBytes(Base64Decode(Base64Encode(decoded, "\r\n")), decoded), "base64 round trip");

  VYNBuffer plain;
  const bool ok = DecryptBytes(VYNAuthenticationKey(), raw, &plain);
  Check(plain.Size() == (n > 10 ? n - 10 : 0), "deciphered size is m - 10");
  Check(!ok || n > 10, "short cipher text fails");

  const VYNString& key = (n & 1) ? VYNAuthenticationKey() : VYNQuizLinkKey();
  VYNString back = DecryptText(key, text);
  VYNString again = DecryptText(key, EncryptText(key, back));
  Check(again.Compare(back) == VYNString::kEqual, "decrypted text re-enciphers to itself");
  return 0;
}
