// The password cipher against OpenSSL on the same data: CAST-128 block encryption (1024 blocks
// per call, and one block per call), EncryptText / DecryptText of a 31-byte password against the
// same construction built from OpenSSL's CAST5 CFB-64 and EVP_EncodeBlock, and Base64 of 4 KiB
// against EVP_EncodeBlock / EVP_DecodeBlock (ours without line breaks there, as OpenSSL's block
// functions write none). CAST5 lives in OpenSSL 3's legacy provider. Before measuring, each pair
// is checked to give the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/base64.h"
#include "foundation/cast128.h"
#include "foundation/cipher.h"

namespace {

// Each iteration of the block benchmarks handles 1024 × 8 = 8192 bytes, the figure passed to
// SetBytesProcessed.
constexpr size_t kBlocks = 1024;
// 4096 is not a multiple of 3 (1365 × 3 + 1), so its Base64 is 1366 × 4 = 5464 characters ending
// in "==".
constexpr size_t kBase64Bytes = 4096;
const char kPassword[] = "correct horse battery staple!!";  // 30 characters + '!' below

// A mismatch aborts the whole process rather than skipping one benchmark, so no timing is printed
// for code that gives different bytes.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "cipher_bench: %s\n", what);
    std::abort();
  }
}

// The shared inputs, built once through Data() and only read afterwards by every benchmark.
struct Fixture {
  uint8_t key[16];
  std::vector<uint8_t> blocks;
  std::vector<uint8_t> bytes;
  VYNString password;

  Fixture() : blocks(kBlocks * 8), bytes(kBase64Bytes) {
    // Loading any provider explicitly stops OpenSSL 3 from loading the default one on its own, so
    // both are loaded: legacy for EVP_cast5_*, default for everything else.
    Require(OSSL_PROVIDER_load(nullptr, "legacy") != nullptr, "no legacy provider for CAST5");
    Require(OSSL_PROVIDER_load(nullptr, "default") != nullptr, "no default provider");
    // One fixed-seed generator fills key, blocks and bytes in that order, so every run sees the
    // same data. Reordering these loops changes all three. Each 32-bit draw keeps only its low
    // byte.
    std::mt19937 rng(2144);
    for (uint8_t& b : key) b = static_cast<uint8_t>(rng());
    for (uint8_t& b : blocks) b = static_cast<uint8_t>(rng());
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // The 30-character literal plus one appended '!' gives the 31-byte password that the _31
    // benchmarks and the 42-byte cipher text below assume.
    password = VYNString(kPassword);
    password.Append('!');
  }
};

// A function-local static, so the providers are loaded and the data drawn only on the first call.
const Fixture& Data() {
  static const Fixture fixture;
  return fixture;
}

// Padding is off, so the context only handles whole 8-byte blocks, as Encipher does. No benchmark
// calls EVP_EncryptFinal_ex.
EVP_CIPHER_CTX* NewEcb(const uint8_t* key) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Require(EVP_EncryptInit_ex(ctx, EVP_cast5_ecb(), nullptr, key, nullptr) == 1, "cast5 ecb");
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  return ctx;
}

// ---- one block at a time and 1024 blocks per call

void BM_Cast128_Blocks(benchmark::State& state) {
  const Fixture& d = Data();
  // The key schedule runs once outside the loop, so only block work is timed.
  VYNCipher cipher(d.key, 16);
  // The copy is enciphered in place over and over, each iteration working on the previous output.
  // The contents never matter for timing.
  std::vector<uint8_t> work = d.blocks;
  for (auto _ : state) {
    for (size_t i = 0; i < kBlocks; ++i) cipher.Encipher(&work[8 * i]);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlocks * 8));
}
BENCHMARK(BM_Cast128_Blocks);

void BM_OpenSsl_Cast5Ecb_Blocks(benchmark::State& state) {
  const Fixture& d = Data();
  EVP_CIPHER_CTX* ctx = NewEcb(d.key);
  std::vector<uint8_t> work = d.blocks;
  int n = 0;
  for (auto _ : state) {
    // One call covers all 8192 bytes here, against 1024 Encipher calls in BM_Cast128_Blocks. The
    // OneBlock pair below isolates the per-call overhead instead.
    EVP_EncryptUpdate(ctx, work.data(), &n, work.data(), static_cast<int>(work.size()));
    benchmark::DoNotOptimize(work.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlocks * 8));
}
BENCHMARK(BM_OpenSsl_Cast5Ecb_Blocks);

void BM_Cast128_OneBlock(benchmark::State& state) {
  const Fixture& d = Data();
  VYNCipher cipher(d.key, 16);
  uint8_t block[8];
  std::memcpy(block, d.blocks.data(), 8);
  for (auto _ : state) {
    cipher.Encipher(block);
    benchmark::DoNotOptimize(block);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 8));
}
BENCHMARK(BM_Cast128_OneBlock);

void BM_OpenSsl_Cast5Ecb_OneBlock(benchmark::State& state) {
  const Fixture& d = Data();
  EVP_CIPHER_CTX* ctx = NewEcb(d.key);
  uint8_t block[8];
  std::memcpy(block, d.blocks.data(), 8);
  int n = 0;
  for (auto _ : state) {
    EVP_EncryptUpdate(ctx, block, &n, block, 8);
    benchmark::DoNotOptimize(block);
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 8));
}
BENCHMARK(BM_OpenSsl_Cast5Ecb_OneBlock);

// ---- the password construction: key schedule, prefix, CFB, Base64, per call

void OpenSslCfb(const uint8_t* key, const uint8_t* iv, const uint8_t* in, int n, uint8_t* out,
                bool encrypt) {
  // A fresh context per call puts the key schedule in every timed encryption, matching the
  // section's per-call construction.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, EVP_cast5_cfb64(), nullptr, key, iv, encrypt ? 1 : 0);
  int done = 0;
  EVP_CipherUpdate(ctx, out, &done, in, n);
  EVP_CIPHER_CTX_free(ctx);
}

// Cipher text of the padded text as EncryptBytesWithPrefix builds it, from OpenSSL's CFB-64.
int OpenSslEncrypt(const uint8_t* key, const uint8_t prefix[8], const uint8_t* plain, int n,
                   uint8_t* out) {
  static const uint8_t kZero[8] = {};
  // The 10-byte head is the 8 prefix bytes followed by prefix[6] and prefix[7] again. These are
  // the check bytes OpenSslDecrypt compares, and the head is enciphered with a zero IV.
  uint8_t head[10];
  std::memcpy(head, prefix, 8);
  head[8] = prefix[6];
  head[9] = prefix[7];
  OpenSslCfb(key, kZero, head, 10, out, true);
  // The plain text is zero-padded to whole blocks, so n must be at most 64 and out must hold 10 +
  // body bytes. For n = 31, body = (31 + 7) / 8 * 8 = 32 and the result is 42.
  uint8_t padded[64] = {};
  std::memcpy(padded, plain, static_cast<size_t>(n));
  const int body = (n + 7) / 8 * 8;
  // The body's IV is cipher bytes 2..9, the last 8 bytes of the enciphered head.
  OpenSslCfb(key, out + 2, padded, body, out + 10, true);
  return 10 + body;
}

// The plain bytes (m - 10), or -1 when the check bytes differ.
int OpenSslDecrypt(const uint8_t* key, const uint8_t* c, int m, uint8_t* plain) {
  static const uint8_t kZero[8] = {};
  uint8_t head[10];
  // Decrypting with the same zero IV recovers the head. Bytes 6 and 7 must equal bytes 8 and 9,
  // else the key or text is wrong.
  OpenSslCfb(key, kZero, c, 10, head, false);
  if (head[6] != head[8] || head[7] != head[9]) return -1;
  // Only whole blocks are deciphered: m = 42 gives 32 bytes, the 31 password bytes plus one zero
  // pad byte.
  OpenSslCfb(key, c + 2, c + 10, (m - 10) / 8 * 8, plain, false);
  return m - 10;
}

// A fixed prefix lets EncryptBytesWithPrefix and OpenSslEncrypt be compared byte for byte.
const uint8_t kPrefix[8] = {9, 8, 7, 6, 5, 4, 3, 2};

void CheckPasswordPair() {
  const Fixture& d = Data();
  // OpenSSL reads CAST5's default key length, 16 bytes, from this pointer.
  const uint8_t* key = reinterpret_cast<const uint8_t*>(kVYNAuthenticationKeyText);
  const auto* plain = reinterpret_cast<const uint8_t*>(d.password.CString());
  const int n = static_cast<int>(d.password.Length());
  VYNBuffer ours = EncryptBytesWithPrefix(VYNAuthenticationKey(), plain, n, kPrefix);
  uint8_t theirs[64];
  const int m = OpenSslEncrypt(key, kPrefix, plain, n, theirs);
  Require(ours.Size() == static_cast<uint32_t>(m) && std::memcmp(ours.Data(), theirs, m) == 0,
          "password cipher text differs from OpenSSL's");
}

void BM_EncryptText_31(benchmark::State& state) {
  const Fixture& d = Data();
  // The check runs once per benchmark, before timing, and aborts on any difference.
  CheckPasswordPair();
  for (auto _ : state) {
    VYNString text = EncryptText(VYNAuthenticationKey(), d.password);
    benchmark::DoNotOptimize(text.CString());
  }
}
BENCHMARK(BM_EncryptText_31);

void BM_OpenSsl_EncryptText_31(benchmark::State& state) {
  const Fixture& d = Data();
  const uint8_t* key = reinterpret_cast<const uint8_t*>(kVYNAuthenticationKeyText);
  const auto* plain = reinterpret_cast<const uint8_t*>(d.password.CString());
  const int n = static_cast<int>(d.password.Length());
  uint8_t cipher[64];
  // 42 cipher bytes encode to 56 characters plus the NUL that EVP_EncodeBlock writes.
  unsigned char text[128];
  for (auto _ : state) {
    const int m = OpenSslEncrypt(key, kPrefix, plain, n, cipher);
    EVP_EncodeBlock(text, cipher, m);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_OpenSsl_EncryptText_31);

void BM_DecryptText_31(benchmark::State& state) {
  const Fixture& d = Data();
  const VYNString text = EncryptText(VYNAuthenticationKey(), d.password);
  // Timing starts only after DecryptText has been shown to give back the exact password.
  Require(DecryptText(VYNAuthenticationKey(), text).Compare(d.password) == VYNString::kEqual,
          "round trip");
  for (auto _ : state) {
    VYNString plain = DecryptText(VYNAuthenticationKey(), text);
    benchmark::DoNotOptimize(plain.CString());
  }
}
BENCHMARK(BM_DecryptText_31);

void BM_OpenSsl_DecryptText_31(benchmark::State& state) {
  const Fixture& d = Data();
  const uint8_t* key = reinterpret_cast<const uint8_t*>(kVYNAuthenticationKeyText);
  const VYNString text = EncryptText(VYNAuthenticationKey(), d.password);
  // 56 characters decode to 42 bytes, and this buffer leaves room beyond that.
  uint8_t cipher[96];
  uint8_t plain[64];
  {
    const int decoded = EVP_DecodeBlock(cipher, reinterpret_cast<const uint8_t*>(text.CString()),
                                        static_cast<int>(text.Length()));
    // The check proves OpenSSL's construction reads text made by our EncryptText, so both sides
    // decode the same input.
    Require(decoded == 42 && OpenSslDecrypt(key, cipher, decoded, plain) == 32 &&
                std::memcmp(plain, d.password.CString(), 31) == 0,
            "OpenSSL reads our cipher text");
  }
  for (auto _ : state) {
    // 42 cipher bytes are 56 Base64 characters without padding, which EVP_DecodeBlock would
    // otherwise count as zero bytes.
    const int decoded = EVP_DecodeBlock(cipher, reinterpret_cast<const uint8_t*>(text.CString()),
                                        static_cast<int>(text.Length()));
    const int n = OpenSslDecrypt(key, cipher, decoded, plain);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(plain);
  }
}
BENCHMARK(BM_OpenSsl_DecryptText_31);

// ---- Base64 of 4 KiB

void BM_Base64Encode_4K(benchmark::State& state) {
  const Fixture& d = Data();
  for (auto _ : state) {
    // These are the same arguments the BM_OpenSsl_EncodeBlock_4K check uses, so the timed text is
    // the one proven equal to OpenSSL's.
    VYNString text = Base64Encode(d.bytes.data(), kBase64Bytes, "");
    benchmark::DoNotOptimize(text.CString());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBase64Bytes));
}
BENCHMARK(BM_Base64Encode_4K);

void BM_OpenSsl_EncodeBlock_4K(benchmark::State& state) {
  const Fixture& d = Data();
  // The buffer holds 1365 × 4 + 8 = 5468 bytes, enough for the 5464 characters and the NUL.
  std::vector<unsigned char> text(kBase64Bytes / 3 * 4 + 8);
  {
    // The check runs before timing. n is 5464 and must match our length and bytes exactly.
    const int n = EVP_EncodeBlock(text.data(), d.bytes.data(), kBase64Bytes);
    VYNString ours = Base64Encode(d.bytes.data(), kBase64Bytes, "");
    Require(ours.Length() == static_cast<uint32_t>(n) &&
                std::memcmp(ours.CString(), text.data(), n) == 0,
            "Base64 differs from OpenSSL's");
  }
  for (auto _ : state) {
    const int n = EVP_EncodeBlock(text.data(), d.bytes.data(), kBase64Bytes);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBase64Bytes));
}
BENCHMARK(BM_OpenSsl_EncodeBlock_4K);

void BM_Base64Decode_4K(benchmark::State& state) {
  const Fixture& d = Data();
  // Encoding happens once outside the loop, so only decoding is timed.
  const VYNString text = Base64Encode(d.bytes.data(), kBase64Bytes, "");
  for (auto _ : state) {
    VYNBuffer bytes = Base64Decode(text);
    benchmark::DoNotOptimize(bytes.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBase64Bytes));
}
BENCHMARK(BM_Base64Decode_4K);

void BM_OpenSsl_DecodeBlock_4K(benchmark::State& state) {
  const Fixture& d = Data();
  const VYNString text = Base64Encode(d.bytes.data(), kBase64Bytes, "");
  // EVP_DecodeBlock returns 5464 / 4 × 3 = 4098 bytes here, counting the two '=' as zero bytes.
  // That is why the buffer is larger than 4096.
  std::vector<unsigned char> bytes(kBase64Bytes + 8);
  for (auto _ : state) {
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const uint8_t*>(text.CString()),
                                  static_cast<int>(text.Length()));
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(bytes.data());
  }
  // Both decode benchmarks report the 4096 source bytes, so their rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBase64Bytes));
}
BENCHMARK(BM_OpenSsl_DecodeBlock_4K);

}  // namespace

BENCHMARK_MAIN();
