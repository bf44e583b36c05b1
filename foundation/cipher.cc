#include "foundation/cipher.h"

#include <cstring>

#include "foundation/base64.h"
#include "foundation/cast128.h"
#include "foundation/random.h"
#include "foundation/wipe.h"

namespace {

constexpr uint32_t kBlock = VYNCipher::kBlockSize;

// The key text's bytes as they are, at most 16, zero-padded: always a 128-bit key.
void PrepareKey(const VYNString& key, VYNCipher* cipher) {
  uint8_t bytes[VYNCipher::kMaxKeyBytes] = {};
  VYNWiper wipe_bytes(bytes, sizeof(bytes));
  uint32_t length = key.Length();
  if (length > sizeof(bytes)) length = sizeof(bytes);
  if (length != 0) std::memcpy(bytes, key.CString(), length);
  cipher->SetKey(bytes, sizeof(bytes));
}

inline void XorBlock(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(a[i] ^ b[i]);
}

uint32_t CipherSize(uint32_t count) {
  const uint64_t size = kVYNCipherPrefixSize + (uint64_t{count} + kBlock - 1) / kBlock * kBlock;
  if (size > 0xFFFFFFFFu) throw VYNObject::MemoryAllocationFailure();
  return static_cast<uint32_t>(size);
}

}  // namespace

const VYNString& VYNAuthenticationKey() {
  static const VYNString key(kVYNAuthenticationKeyText);
  return key;
}

const VYNString& VYNQuizLinkKey() {
  static const VYNString key(kVYNQuizLinkKeyText);
  return key;
}

namespace {

// Builds both keys while the module is loaded, so they come from the runtime heap and outlive
// every message, like the other module-wide strings.
[[maybe_unused]] const bool g_keys_built = (VYNAuthenticationKey(), VYNQuizLinkKey(), true);

}  // namespace

VYNBuffer EncryptBytesWithPrefix(const VYNString& key, const uint8_t* plain, uint32_t count,
                                 const uint8_t prefix[8]) {
  VYNBuffer out(CipherSize(count), 0);
  uint8_t* c = out.Data();
  VYNCipher cipher;
  PrepareKey(key, &cipher);
  uint8_t x[kBlock] = {};  // enciphered feedback register: the key stream
  uint8_t last[kBlock];    // the final, zero-padded plain block
  VYNWiper wipe_x(x, sizeof(x));
  VYNWiper wipe_last(last, sizeof(last));

  // The prefix block against E(0), then its last two bytes again as the check.
  cipher.Encipher(x);
  XorBlock(c, x, prefix, kBlock);
  std::memcpy(x, c, kBlock);
  cipher.Encipher(x);
  c[8] = static_cast<uint8_t>(x[0] ^ prefix[6]);
  c[9] = static_cast<uint8_t>(x[1] ^ prefix[7]);

  // Resynchronise: the register becomes C[2..9], then each block feeds back its cipher text.
  const uint8_t* feedback = c + 2;
  uint8_t* block_out = c + kVYNCipherPrefixSize;
  for (uint32_t done = 0; done < count; done += kBlock) {
    std::memcpy(x, feedback, kBlock);
    cipher.Encipher(x);
    const uint8_t* p = plain + done;
    if (count - done < kBlock) {
      std::memset(last, 0, sizeof(last));
      std::memcpy(last, p, count - done);
      p = last;
    }
    XorBlock(block_out, x, p, kBlock);
    feedback = block_out;
    block_out += kBlock;
  }
  return out;
}

VYNBuffer EncryptBytes(const VYNString& key, const uint8_t* plain, uint32_t count) {
  uint32_t words[2];
  uint8_t prefix[8];
  VYNWiper wipe_words(words, sizeof(words));
  VYNWiper wipe_prefix(prefix, sizeof(prefix));
  VYNCipherRandom().Fill(words, 2);
  for (uint32_t i = 0; i < 4; ++i) {
    prefix[i] = static_cast<uint8_t>(words[0] >> (24 - 8 * i));
    prefix[4 + i] = static_cast<uint8_t>(words[1] >> (24 - 8 * i));
  }
  return EncryptBytesWithPrefix(key, plain, count, prefix);
}

VYNBuffer EncryptBytes(const VYNString& key, const VYNBuffer& plain) {
  return EncryptBytes(key, plain.Data(), plain.Size());
}

bool DecryptBytes(const VYNString& key, const VYNBuffer& cipher_text, VYNBuffer* plain) {
  // The old contents of *plain may be an earlier plain text: wipe them before they are reused or
  // freed.
  VYNWipeMemory(plain->Data(), plain->Size());
  const uint32_t m = cipher_text.Size();
  if (m <= kVYNCipherPrefixSize) {
    plain->Resize(0, 0);
    return false;
  }
  plain->Resize(m - kVYNCipherPrefixSize, 0);
  std::memset(plain->Data(), 0, plain->Size());

  const uint8_t* c = cipher_text.Data();
  VYNCipher cipher;
  PrepareKey(key, &cipher);
  uint8_t x[kBlock] = {};
  uint8_t y[kBlock];
  VYNWiper wipe_x(x, sizeof(x));
  VYNWiper wipe_y(y, sizeof(y));

  cipher.Encipher(x);
  std::memcpy(y, c, kBlock);
  cipher.Encipher(y);
  if ((c[6] ^ x[6]) != (c[8] ^ y[0]) || (c[7] ^ x[7]) != (c[9] ^ y[1])) return false;

  const uint8_t* feedback = c + 2;
  uint8_t* p = plain->Data();
  for (uint32_t at = kVYNCipherPrefixSize; m - at >= kBlock; at += kBlock) {
    std::memcpy(x, feedback, kBlock);
    cipher.Encipher(x);
    XorBlock(p, x, c + at, kBlock);
    feedback = c + at;
    p += kBlock;
  }
  return true;
}

VYNString EncryptText(const VYNString& key, const VYNString& text) {
  VYNBuffer cipher_text =
      EncryptBytes(key, reinterpret_cast<const uint8_t*>(text.CString()), text.Length());
  return Base64Encode(cipher_text, "\r\n");
}

VYNString DecryptText(const VYNString& key, const VYNString& base64) {
  VYNBuffer cipher_text = Base64Decode(base64);
  VYNBuffer plain;
  struct WipeOnExit {
    VYNBuffer& buffer;
    ~WipeOnExit() { VYNWipeMemory(buffer.Data(), buffer.Size()); }
  } wipe_plain{plain};
  if (!DecryptBytes(key, cipher_text, &plain)) return VYNString();
  VYNString text(reinterpret_cast<const char*>(plain.Data()), plain.Size());
  text.StripTrailing('\0');
  return text;
}
