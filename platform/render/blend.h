#pragma once
// Blending a row of 32-bit ARGB pixels (alpha in the high byte) over a row of RGBA bytes, tinted
// and faded, with the drawing library's arithmetic for a blended copy: a tinted or faded copy
// multiplies and premultiplies with a rounded division by 255; a plain one (white, opaque) takes
// the library's faster blend, which divides by 256 and writes opaque and empty pixels as they are.
#include <cstddef>
#include <cstdint>

namespace render {

struct Tint {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// a * b / 255, rounded.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) {
  uint32_t x = a * b + 1;
  x += x >> 8;
  return x >> 8;
}

inline void BlendRow(uint8_t* dst, const uint32_t* src, size_t n, Tint t) {
  if (t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255) {
    for (size_t i = 0; i < n; ++i, dst += 4) {
      const uint32_t s = src[i], a = s >> 24;
      if (a == 0) continue;
      const int sr = static_cast<int>(s >> 16 & 0xFF), sg = static_cast<int>(s >> 8 & 0xFF), sb = static_cast<int>(s & 0xFF);
      if (a == 255) {
        dst[0] = static_cast<uint8_t>(sr);
        dst[1] = static_cast<uint8_t>(sg);
        dst[2] = static_cast<uint8_t>(sb);
        dst[3] = 255;
        continue;
      }
      const int ia = static_cast<int>(a);
      dst[0] = static_cast<uint8_t>(dst[0] + (((sr - dst[0]) * ia) >> 8));
      dst[1] = static_cast<uint8_t>(dst[1] + (((sg - dst[1]) * ia) >> 8));
      dst[2] = static_cast<uint8_t>(dst[2] + (((sb - dst[2]) * ia) >> 8));
      dst[3] = static_cast<uint8_t>(a + (((255 - a) * dst[3]) >> 8));
    }
    return;
  }
  for (size_t i = 0; i < n; ++i, dst += 4) {
    const uint32_t s = src[i];
    const uint32_t a = MulDiv255(s >> 24, t.a);
    if (a == 0) continue;
    uint32_t r = MulDiv255(s >> 16 & 0xFF, t.r), g = MulDiv255(s >> 8 & 0xFF, t.g), b = MulDiv255(s & 0xFF, t.b);
    if (a < 255) {
      r = MulDiv255(r, a);
      g = MulDiv255(g, a);
      b = MulDiv255(b, a);
    }
    const uint32_t ia = 255 - a;
    dst[0] = static_cast<uint8_t>(r + MulDiv255(ia, dst[0]));
    dst[1] = static_cast<uint8_t>(g + MulDiv255(ia, dst[1]));
    dst[2] = static_cast<uint8_t>(b + MulDiv255(ia, dst[2]));
    dst[3] = static_cast<uint8_t>(a + MulDiv255(ia, dst[3]));
  }
}

}  // namespace render
