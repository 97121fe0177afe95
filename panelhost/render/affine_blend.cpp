#include "panelhost/render/affine_blend.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace panelhost {
namespace {

// Two 8-bit channels a word apart, mixed by f/128.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 128 - f;
    const std::uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 7) & 0xFF00FFu;
    const std::uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) >> 7) & 0xFF00FFu;
    return rb | (ag << 8);
}

// dst * (255 - alpha) / 255 per channel, rounded.
inline std::uint32_t fade(std::uint32_t d, std::uint32_t keep) {
    std::uint32_t rb = (d & 0xFF00FFu) * keep + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t ag = ((d >> 8) & 0xFF00FFu) * keep + 0x800080u;
    ag = ((ag + ((ag >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}

// The part [from, to) of a row's pixels x (centres x + 0.5) whose
// coordinate start + step * (x + 0.5) lies in [low, high).
void narrow(double start, double step, double low, double high, double& from, double& to) {
    if (step == 0) {
        if (!(start >= low && start < high)) to = from;  // none
        return;
    }
    double a = (low - start) / step - 0.5, b = (high - start) / step - 0.5;
    if (step < 0) std::swap(a, b);
    from = std::max(from, std::floor(a));
    to = std::min(to, std::ceil(b) + 1);
}

}  // namespace

void blend_affine_bilinear(std::uint32_t* target, int target_stride, BlendBox clip, const std::uint32_t* art,
                           int art_width, int art_height, int art_stride, const cairo_matrix_t& to_art) {
    const double values[] = {to_art.xx, to_art.yx, to_art.xy, to_art.yy, to_art.x0, to_art.y0};
    for (double value : values)
        if (!std::isfinite(value) || std::abs(value) > 1e6) return;
    if (art_width <= 0 || art_height <= 0 || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    constexpr double one = 65536.0;  // 16.16 fixed point
    const auto step_u = static_cast<std::int64_t>(std::llround(to_art.xx * one));
    const auto step_v = static_cast<std::int64_t>(std::llround(to_art.yx * one));
    auto fetch = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= art_width || y >= art_height) return 0;
        return art[y * art_stride + x];
    };
    for (int y = clip.y0; y < clip.y1; ++y) {
        // Sample positions (art pixel centres at +0.5): u = start_u + step * (x + 0.5).
        const double start_u = to_art.xy * (y + 0.5) + to_art.x0 - 0.5;
        const double start_v = to_art.yy * (y + 0.5) + to_art.y0 - 0.5;
        double from = clip.x0, to = clip.x1;
        narrow(start_u, to_art.xx, -1.0, art_width, from, to);
        narrow(start_v, to_art.yx, -1.0, art_height, from, to);
        if (!(from < to)) continue;
        const int x_from = static_cast<int>(from), x_to = static_cast<int>(to);
        // From the row's pixel 0, so that a pixel samples the same wherever the clip starts.
        std::int64_t u = std::llround((start_u + to_art.xx * 0.5) * one) + step_u * x_from;
        std::int64_t v = std::llround((start_v + to_art.yx * 0.5) * one) + step_v * x_from;
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * target_stride;
        for (int x = x_from; x < x_to; ++x, u += step_u, v += step_v) {
            const std::int64_t ui = u >> 16, vi = v >> 16;
            if (ui < -1 || vi < -1 || ui >= art_width || vi >= art_height) continue;
            const auto fx = static_cast<std::uint32_t>(u >> 9) & 0x7Fu;
            const auto fy = static_cast<std::uint32_t>(v >> 9) & 0x7Fu;
            std::uint32_t p00, p10, p01, p11;
            if (ui >= 0 && vi >= 0 && ui + 1 < art_width && vi + 1 < art_height) {
                const std::uint32_t* s = art + vi * art_stride + ui;
#if defined(__SSE2__)
                // The same sums four channels at a time.
                const __m128i zero = _mm_setzero_si128();
                const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), zero);
                const __m128i bottom =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + art_stride)), zero);
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(top, bottom), zero)) == 0xFFFF) continue;
                const __m128i fy_lanes = _mm_set1_epi16(static_cast<short>(fy));
                const __m128i gy_lanes = _mm_set1_epi16(static_cast<short>(128 - fy));
                const __m128i column = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(top, gy_lanes), _mm_mullo_epi16(bottom, fy_lanes)), 7);
                const __m128i weights = _mm_set_epi16(static_cast<short>(fx), static_cast<short>(fx),
                                                      static_cast<short>(fx), static_cast<short>(fx),
                                                      static_cast<short>(128 - fx), static_cast<short>(128 - fx),
                                                      static_cast<short>(128 - fx), static_cast<short>(128 - fx));
                const __m128i weighted = _mm_mullo_epi16(column, weights);
                const __m128i sample = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 7);
                const std::uint32_t alpha = static_cast<std::uint32_t>(_mm_extract_epi16(sample, 3));
                if (alpha == 0 && _mm_cvtsi128_si32(_mm_packus_epi16(sample, zero)) == 0) continue;
                __m128i out = sample;
                if (alpha != 255) {
                    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - alpha));
                    __m128i under = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[x])), zero), keep);
                    under = _mm_add_epi16(under, _mm_set1_epi16(128));
                    under = _mm_srli_epi16(_mm_add_epi16(under, _mm_srli_epi16(under, 8)), 8);
                    out = _mm_add_epi16(out, under);
                }
                row[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
                continue;
#else
                p00 = s[0];
                p10 = s[1];
                p01 = s[art_stride];
                p11 = s[art_stride + 1];
#endif
            } else {
                p00 = fetch(ui, vi);
                p10 = fetch(ui + 1, vi);
                p01 = fetch(ui, vi + 1);
                p11 = fetch(ui + 1, vi + 1);
            }
            if ((p00 | p10 | p01 | p11) == 0) continue;
            const std::uint32_t s = mix(mix(p00, p10, fx), mix(p01, p11, fx), fy);
            const std::uint32_t keep = 255 - (s >> 24);
            row[x] = keep == 0 ? s : s + fade(row[x], keep);
        }
    }
}

}  // namespace panelhost
