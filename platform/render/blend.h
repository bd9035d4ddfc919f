#pragma once
// Blending a row of 32-bit ARGB pixels (alpha in the high byte) over a row of RGBA bytes, tinted
// and faded, with the drawing library's arithmetic for a blended copy: a tinted or faded copy
// multiplies and premultiplies with a rounded division by 255; a plain one (white, opaque) takes
// the library's faster blend, which divides by 256 and writes opaque and empty pixels as they are.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The plain blend of four pixels at once: for a pixel neither empty nor opaque, each colour
// d + (s - d) a / 256 rounded down, that is (d (256 - a) + s a) / 256, and the alpha
// a + (255 - a) d / 256.
inline void BlendQuadPlain(uint8_t* dst, const uint32_t* src) {
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  // ARGB words to R, G, B, A bytes: red and blue swapped.
  const __m128i ga = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
  const __m128i rgba = _mm_or_si128(_mm_and_si128(s, ga), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(s, 16), low),
                                                                       _mm_slli_epi32(_mm_and_si128(s, low), 16)));
  __m128i alpha = _mm_srli_epi32(s, 24);
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), whole = _mm_set1_epi16(256);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  auto half = [&](__m128i sw, __m128i dw, __m128i aw) {
    const __m128i colour = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dw, _mm_sub_epi16(whole, aw)), _mm_mullo_epi16(sw, aw)), 8);
    const __m128i cover = _mm_add_epi16(aw, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, aw), dw), 8));
    __m128i out = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour), _mm_and_si128(alphaLanes, cover));
    const __m128i opaque = _mm_cmpeq_epi16(aw, full), empty = _mm_cmpeq_epi16(aw, zero);
    out = _mm_or_si128(_mm_andnot_si128(opaque, out), _mm_and_si128(opaque, sw));
    return _mm_or_si128(_mm_andnot_si128(empty, out), _mm_and_si128(empty, dw));
  };
  const __m128i lo = half(_mm_unpacklo_epi8(rgba, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(alpha, zero));
  const __m128i hi = half(_mm_unpackhi_epi8(rgba, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(alpha, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
}
#endif

inline void BlendRow(uint8_t* dst, const uint32_t* src, size_t n, Tint t) {
  if (t.r == 255 && t.g == 255 && t.b == 255 && t.a == 255) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4, dst += 16) {
      if ((src[i] | src[i + 1] | src[i + 2] | src[i + 3]) >> 24 == 0) continue;
      BlendQuadPlain(dst, src + i);
    }
#endif
    for (; i < n; ++i, dst += 4) {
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
