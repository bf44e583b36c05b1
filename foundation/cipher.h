// The password cipher: short texts enciphered under a fixed 16-character key, carried as Base64.
//
// The block cipher is CAST-128 (cast128.h) with a 128-bit key: the key text's bytes, at most 16,
// zero-padded to 16. The mode is the OpenPGP cipher feedback with a random 10-byte prefix:
//
//   offset  length           content
//   0       8                random prefix R, enciphered: E(0) xor R
//   8       2                check bytes: R[6], R[7] enciphered with E(C[0..7])
//   10      8 x ceil(n / 8)  the plain text, zero-padded to whole blocks, in CFB-64 with the
//                            register resynchronised to C[2..9]
//
// so n plain bytes give 10 + 8 x ceil(n / 8) cipher bytes (10 for the empty text). The prefix
// comes from the process-wide cipher generator (random.h), so enciphering one text twice gives
// two cipher texts. Deciphering checks the two check bytes; a wrong key fails that check except
// once in 65536.
//
// Secrets: the key schedule, the padded plain text and the key stream are wiped before every
// return. The returned VYNString of DecryptText holds the plain text; wiping it is the caller's.
// Every function here is safe to call from several threads at once.
#ifndef VYN_FOUNDATION_CIPHER_H_
#define VYN_FOUNDATION_CIPHER_H_

#include <cstdint>

#include "foundation/byte_string.h"
#include "foundation/values.h"

// The two module keys, 16 printable characters each.
inline constexpr char kVYNAuthenticationKeyText[] = "qR7#mZ2;kP4!wX9?";  // user passwords
inline constexpr char kVYNQuizLinkKeyText[] = "7h2Qp9Tz4mW1cV8n";        // printable-grades request

// The keys as module-wide strings, built while the module loads (from the runtime heap, before
// the host's allocator is installed) and only read afterwards.
const VYNString& VYNAuthenticationKey();
const VYNString& VYNQuizLinkKey();

inline constexpr uint32_t kVYNCipherPrefixSize = 10;  // the random prefix and its check bytes

// The cipher text of count plain bytes (10 + 8 x ceil(count / 8) bytes).
VYNBuffer EncryptBytes(const VYNString& key, const uint8_t* plain, uint32_t count);
VYNBuffer EncryptBytes(const VYNString& key, const VYNBuffer& plain);

// The same with a given 8-byte prefix instead of a random one: the same inputs always give the
// same cipher text. For known-answer checks; callers that encipher secrets use EncryptBytes.
VYNBuffer EncryptBytesWithPrefix(const VYNString& key, const uint8_t* plain, uint32_t count,
                                 const uint8_t prefix[8]);

// Deciphers m cipher bytes into *plain (m - 10 bytes; a trailing partial block is left zero).
// Returns false, with *plain empty, when m is 10 or less; returns false, with *plain m - 10 zero
// bytes, when the check bytes do not match (wrong key or damaged text).
bool DecryptBytes(const VYNString& key, const VYNBuffer& cipher, VYNBuffer* plain);

// Base64 (lines of 76 characters joined by CR LF) of the cipher text of the text's bytes.
VYNString EncryptText(const VYNString& key, const VYNString& text);

// The plain text of a Base64 cipher text, with every trailing NUL byte removed (so the padding,
// and any NULs the text itself ended with, are gone). The empty text when the cipher text is too
// short or the check fails.
VYNString DecryptText(const VYNString& key, const VYNString& base64);

#endif  // VYN_FOUNDATION_CIPHER_H_
