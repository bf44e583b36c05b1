// Private to the CAST-128 engine (cast128.cc): the eight substitution boxes.
#ifndef VYN_FOUNDATION_CAST128_SBOXES_H_
#define VYN_FOUNDATION_CAST128_SBOXES_H_

#include <cstdint>

namespace foundation::cast128 {

extern const uint32_t kS1[256];
extern const uint32_t kS2[256];
extern const uint32_t kS3[256];
extern const uint32_t kS4[256];
extern const uint32_t kS5[256];
extern const uint32_t kS6[256];
extern const uint32_t kS7[256];
extern const uint32_t kS8[256];

}  // namespace foundation::cast128

#endif  // VYN_FOUNDATION_CAST128_SBOXES_H_
