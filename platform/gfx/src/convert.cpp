// Palette-index conversion kernels. The portable one looks each index up in the word table;
// the AVX-512 VBMI one looks up 64 indices at a time in three byte planes with two-register
// byte permutes and interleaves the planes into pixels, which keeps presenting the palette
// display close to the cost of writing its result.

#include "convert.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace layer::gfx {

IndexTable::IndexTable(const std::array<std::uint32_t, 256>& colours) {
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = colours[i];
    words_[i] = c | 0xff000000u;
    planes_[0][i] = static_cast<std::uint8_t>(c);
    planes_[1][i] = static_cast<std::uint8_t>(c >> 8);
    planes_[2][i] = static_cast<std::uint8_t>(c >> 16);
  }
}

void IndexTable::ConvertPortable(const IndexTable& t, const std::uint8_t* src, std::uint32_t* dst, int n) {
  const std::uint32_t* lut = t.words_.data();
  int x = 0;
  // Eight indices per load; the lookups and stores are independent, so they overlap.
  for (; x + 8 <= n; x += 8) {
    std::uint64_t v;
    std::memcpy(&v, src + x, sizeof v);
    dst[x] = lut[v & 0xff];
    dst[x + 1] = lut[(v >> 8) & 0xff];
    dst[x + 2] = lut[(v >> 16) & 0xff];
    dst[x + 3] = lut[(v >> 24) & 0xff];
    dst[x + 4] = lut[(v >> 32) & 0xff];
    dst[x + 5] = lut[(v >> 40) & 0xff];
    dst[x + 6] = lut[(v >> 48) & 0xff];
    dst[x + 7] = lut[v >> 56];
  }
  for (; x < n; ++x) dst[x] = lut[src[x]];
}

#if defined(__x86_64__)

bool IndexTable::HasVbmi() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}

namespace {

// One plane's lookup of 64 indices: entries 0-127 and 128-255 each come from a two-register
// permute, and the index's top bit picks between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookupPlane(__m512i index, __mmask64 high,
                                                                                  const std::uint8_t* plane) {
  const __m512i low = _mm512_permutex2var_epi8(_mm512_load_si512(plane), index, _mm512_load_si512(plane + 64));
  const __m512i up = _mm512_permutex2var_epi8(_mm512_load_si512(plane + 128), index, _mm512_load_si512(plane + 192));
  return _mm512_mask_blend_epi8(high, low, up);
}

// The unpacks below interleave within 128-bit lanes: output register j, lane k, holds the
// indices that sat at byte 16k + 4j + m. Reordering the indices first, so that byte
// 16k + 4j + m holds index 16j + 4k + m, makes each output register 16 consecutive pixels.
alignas(64) constexpr std::array<std::uint8_t, 64> kLaneOrder = [] {
  std::array<std::uint8_t, 64> order{};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int m = 0; m < 4; ++m) order[16 * k + 4 * j + m] = static_cast<std::uint8_t>(16 * j + 4 * k + m);
  return order;
}();

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void IndexTable::ConvertVbmi(const IndexTable& t,
                                                                                    const std::uint8_t* src,
                                                                                    std::uint32_t* dst, int n) {
  const __m512i order = _mm512_load_si512(kLaneOrder.data());
  const __m512i opaque = _mm512_set1_epi8(-1);
  for (; n > 0; n -= 64, src += 64, dst += 64) {
    const bool whole = n >= 64;
    const __mmask64 loadMask = whole ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    // (The zero-masking form with every lane kept is the plain permute; GCC's plain intrinsic
    // trips its own uninitialised-value warning.)
    const __m512i index = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_maskz_loadu_epi8(loadMask, src));
    const __mmask64 high = _mm512_movepi8_mask(index);
    const __m512i b = LookupPlane(index, high, t.planes_[0].data());
    const __m512i g = LookupPlane(index, high, t.planes_[1].data());
    const __m512i r = LookupPlane(index, high, t.planes_[2].data());
    const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
    const __m512i raLow = _mm512_unpacklo_epi8(r, opaque), raHigh = _mm512_unpackhi_epi8(r, opaque);
    const __m512i pixels[4] = {_mm512_unpacklo_epi16(bgLow, raLow), _mm512_unpackhi_epi16(bgLow, raLow),
                               _mm512_unpacklo_epi16(bgHigh, raHigh), _mm512_unpackhi_epi16(bgHigh, raHigh)};
    if (whole) {
      for (int j = 0; j < 4; ++j) _mm512_storeu_si512(dst + 16 * j, pixels[j]);
    } else {
      for (int j = 0; j < 4 && 16 * j < n; ++j) {
        const int left = n - 16 * j;
        const __mmask16 storeMask = left >= 16 ? __mmask16(0xffff) : __mmask16((1u << left) - 1);
        _mm512_mask_storeu_epi32(dst + 16 * j, storeMask, pixels[j]);
      }
    }
  }
}

#else

bool IndexTable::HasVbmi() { return false; }
void IndexTable::ConvertVbmi(const IndexTable& t, const std::uint8_t* src, std::uint32_t* dst, int n) {
  ConvertPortable(t, src, dst, n);
}

#endif

void IndexTable::ConvertRow(const std::uint8_t* src, std::uint32_t* dst, int n) const {
  static const auto kernel = HasVbmi() ? &ConvertVbmi : &ConvertPortable;
  kernel(*this, src, dst, n);
}

}  // namespace layer::gfx
