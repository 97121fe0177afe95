/*
 * Lays a picture, moved, turned or scaled by a matrix, over rows of 32-bit pixels whose colours
 * are already multiplied by their alpha. blend_affine_bilinear works out, for each target row,
 * which pixels can touch the art, and passes a Row of fixed-point positions with an Art to one of
 * three row blenders. The two wide blenders give the same pixels as the plain one and hand it the
 * groups whose positions leave the 32-bit range. Their instructions may be missing on the
 * processor, so the availability checks must pass before they are called. blend_over_row does the
 * same laying over without a matrix, and art_content finds the box that lets the affine blend skip
 * clear margins.
 */
#include "panelhost/render/affine_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The wide versions need per-function instruction sets and a run-time processor check as GCC and
// Clang offer them on x86. Elsewhere the #else branch defines the same names, so the callers need
// no conditions.
#define PANELHOST_WIDE_BLEND 1
#endif

// Every pixel is worked out with the same sums, one at a time or eight at a
// time: the art's four neighbours of the sample mixed down the columns, then
// across, by weights in 1/128 (floored at each step), laid OVER the pixel as
// pixel * (255 - alpha) / 255 rounded. Neighbours outside the art are clear.

namespace panelhost {
namespace {

// The part [from, to) of a row's pixels x (centres x + 0.5) whose
// coordinate start + step * (x + 0.5) lies in [low, high).
void narrow(double start, double step, double low, double high, double& from, double& to) {
    // With no step the coordinate is the same along the row, so the row is kept whole or dropped
    // whole. This also keeps the divisions below from dividing by zero.
    if (step == 0) {
        if (!(start >= low && start < high)) to = from;  // none
        return;
    }
    // Solves start + step * (x + 0.5) = bound for x. With start -0.5, step 0.5, low -1 and high
    // 10, a is -1.5 and b is 20.5; for a row [0, 100) that gives from 0 and to 22, while the last
    // pixel really inside is 20.
    double a = (low - start) / step - 0.5, b = (high - start) / step - 0.5;
    // When the coordinate falls along the row, the high bound is met first.
    if (step < 0) std::swap(a, b);
    // Both ends are rounded outwards, because the blenders walk in rounded fixed-point steps that
    // can differ slightly from these doubles. A pixel too many costs only a test there; one too
    // few would leave a gap at the art's edge.
    from = std::max(from, std::floor(a));
    to = std::min(to, std::ceil(b) + 1);
}

// A view that owns nothing. The stride counts pixels, not bytes, and may exceed the width, as it
// does when the view is a part cut out of larger art.
struct Art {
    const std::uint32_t* pixels;
    int width, height, stride;
};

// One row's pixels [x_from, x_to), the first sampling the art at 16.16
// fixed-point (u, v), each next one a step further.
struct Row {
    // Points at pixel 0 of the target row and is indexed by x itself, whereas u and v belong to
    // x_from. Whoever splits a row must move u and v along with x_from but leave this pointer
    // alone.
    std::uint32_t* pixels;
    int x_from, x_to;
    // Kept in 64 bits, since a steep matrix can carry the positions far past 32 bits. The wide
    // blenders narrow them only after a range check.
    std::int64_t u, v, step_u, step_v;
};

// The art's sample at (u, v) laid over `pixel`.
void blend_pixel(std::uint32_t& pixel, std::int64_t u, std::int64_t v, const Art& art) {
    // The shift rounds down for negative positions too: -0.5 is -32768, which gives pixel -1 and,
    // below, a weight of 64 for its right neighbour.
    const std::int64_t ui = u >> 16, vi = v >> 16;
    // Position -1 is still let through, because its right or lower neighbours are the art's first
    // column or row. That is what fades the edges over one pixel.
    if (ui < -1 || vi < -1 || ui >= art.width || vi >= art.height) return;
    auto fetch = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= art.width || y >= art.height) return 0;
        return art.pixels[y * art.stride + x];
    };
    const std::uint32_t p00 = fetch(ui, vi), p10 = fetch(ui + 1, vi);
    const std::uint32_t p01 = fetch(ui, vi + 1), p11 = fetch(ui + 1, vi + 1);
    // A clear sample would leave the pixel exactly as it was, so this only saves work.
    if ((p00 | p10 | p01 | p11) == 0) return;
    // The top seven bits of the fraction become the weight of the right neighbour, and the rest of
    // 128 goes to the left one. At 1.5 (0x18000) both are 64; at a whole position gx is 128 and
    // the left pixel comes through unchanged.
    const auto fx = static_cast<std::uint32_t>(u >> 9) & 0x7Fu, gx = 128 - fx;
    const auto fy = static_cast<std::uint32_t>(v >> 9) & 0x7Fu, gy = 128 - fy;
    auto channel = [](std::uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; };
    std::uint32_t sample[4];
    for (int c = 0; c < 4; ++c) {
        // The sum is at most 255 * 128 = 32640, so it fits the 16-bit lanes of the wide versions.
        // The order, columns first, and the floor at each step must stay the same in all three
        // blenders, or their pixels would differ.
        const std::uint32_t left = (channel(p00, 8 * c) * gy + channel(p01, 8 * c) * fy) >> 7;
        const std::uint32_t right = (channel(p10, 8 * c) * gy + channel(p11, 8 * c) * fy) >> 7;
        sample[c] = (left * gx + right * fx) >> 7;
    }
    // Channel 3, the top byte, is the alpha.
    const std::uint32_t keep = 255 - sample[3];
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // Adding 128 and then folding in the high byte divides by 255 with rounding and without a
        // division. For a pixel channel of 200 and keep 127: 25400 + 128 = 25528, plus 99 is
        // 25627, shifted gives 100, and 25400 / 255 is 99.6.
        const std::uint32_t kept = channel(pixel, 8 * c) * keep + 128;
        // The limit matters only when a colour is larger than its alpha; otherwise the sum can't
        // pass 255. The wide versions get the same limit from their saturating pack.
        out |= std::min<std::uint32_t>(255, sample[c] + ((kept + (kept >> 8)) >> 8)) << (8 * c);
    }
    pixel = out;
}

// `source` laid over `pixel`.
std::uint32_t over_pixel(std::uint32_t pixel, std::uint32_t source) {
    // The same sums as the end of blend_pixel, with the source's own alpha in place of a sampled
    // one.
    const std::uint32_t keep = 255 - (source >> 24);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t kept = ((pixel >> (8 * c)) & 0xFFu) * keep + 128;
        out |= std::min<std::uint32_t>(255, ((source >> (8 * c)) & 0xFFu) + ((kept + (kept >> 8)) >> 8)) << (8 * c);
    }
    return out;
}

// Serves both as the whole path when pixels are done one by one and as the fallback for single
// groups of the wide blenders.
void blend_row(const Row& row, const Art& art) {
    std::int64_t u = row.u, v = row.v;
    for (int x = row.x_from; x < row.x_to; ++x, u += row.step_u, v += row.step_v) blend_pixel(row.pixels[x], u, v, art);
}

#if defined(PANELHOST_WIDE_BLEND)
// Two pixels in each half of the registers, a channel in 16 bits: the four
// neighbours mixed by the weights wx, wy, laid over `under`.
__attribute__((target("avx2"), always_inline)) inline __m256i blend_pairs(__m256i p00, __m256i p10, __m256i p01,
                                                                         __m256i p11, __m256i wx, __m256i wy,
                                                                         __m256i under) {
    // Each channel must arrive widened from 8 to 16 bits, and each weight must be repeated in all
    // four channels of its pixel.
    const __m256i whole = _mm256_set1_epi16(128);
    const __m256i gx = _mm256_sub_epi16(whole, wx), gy = _mm256_sub_epi16(whole, wy);
    const __m256i left =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p00, gy), _mm256_mullo_epi16(p01, wy)), 7);
    const __m256i right =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p10, gy), _mm256_mullo_epi16(p11, wy)), 7);
    const __m256i sample =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(left, gx), _mm256_mullo_epi16(right, wx)), 7);
    // 0xFF picks the fourth 16-bit value of each pixel, its alpha, and copies it over all four
    // channels. One shuffle does the lower pixel of each register half, the other the upper.
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sample, 0xFF), 0xFF);
    // The largest value here is 255 * 255 + 128 = 65153, and adding its high byte gives 65407.
    // That still fits 16 unsigned bits, which is why the shifts must be the logical ones.
    __m256i kept = _mm256_add_epi16(_mm256_mullo_epi16(under, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
                                    _mm256_set1_epi16(128));
    kept = _mm256_srli_epi16(_mm256_add_epi16(kept, _mm256_srli_epi16(kept, 8)), 8);
    // The sum may exceed 255 and is not limited here; the caller's pack to bytes does that.
    return _mm256_add_epi16(sample, kept);
}

// Of eight pairs of pixels side by side (four in each of `first` and
// `second`), the left pixels and the right ones, in order.
__attribute__((target("avx2"), always_inline)) inline __m256i left_pixels(__m256i first, __m256i second) {
    // The shuffle works within each register half, so the left pixels of pairs 0 to 7 come out as
    // 0 1 4 5 in the lower half and 2 3 6 7 in the upper.
    const __m256 lows =
        _mm256_shuffle_ps(_mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(2, 0, 2, 0));
    // Swapping the two middle 64-bit blocks puts them back in the order 0 to 7.
    return _mm256_permute4x64_epi64(_mm256_castps_si256(lows), _MM_SHUFFLE(3, 1, 2, 0));
}
__attribute__((target("avx2"), always_inline)) inline __m256i right_pixels(__m256i first, __m256i second) {
    // Takes the odd elements where left_pixels takes the even ones; the reordering is the same.
    const __m256 highs =
        _mm256_shuffle_ps(_mm256_castsi256_ps(first), _mm256_castsi256_ps(second), _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(highs), _MM_SHUFFLE(3, 1, 2, 0));
}

// Eight pixels at a time (the row's last few with the lanes past its end
// left out) while their samples' offsets in the art fit 32 bits; else one
// at a time.
__attribute__((target("avx2"))) void blend_row_wide(const Row& row, const Art& art) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i seven_bits = _mm256_set1_epi32(0x7F);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1), none = _mm256_set1_epi32(-1), two_before = _mm256_set1_epi32(-2);
    const __m256i width = _mm256_set1_epi32(art.width), height = _mm256_set1_epi32(art.height);
    const __m256i stride = _mm256_set1_epi32(art.stride);
    const auto* top = reinterpret_cast<const int*>(art.pixels);
    // One art row further on, so the index of an upper neighbour also finds the one below it.
    const int* bottom = top + art.stride;
    // Samples between a pixel before the art and one after it (the row is
    // narrowed to those), kept well inside 32 bits.
    const std::int64_t low = -2 * 65536;
    // The caller uses this path only for parts under 32000 pixels a side. The bound is then below
    // 32002 * 65536 = 2097283072, which fits a signed 32-bit lane.
    const std::int64_t high_u = (static_cast<std::int64_t>(art.width) + 2) * 65536;
    const std::int64_t high_v = (static_cast<std::int64_t>(art.height) + 2) * 65536;
    std::int64_t u = row.u, v = row.v;
    for (int x = row.x_from; x < row.x_to; x += 8, u += 8 * row.step_u, v += 8 * row.step_v) {
        const int count = std::min(8, row.x_to - x);
        // Positions change evenly along the row, so the first and last pixel of the group bound
        // all those between. The last is that of the pixels really present, not always the eighth.
        const std::int64_t u_last = u + (count - 1) * row.step_u, v_last = v + (count - 1) * row.step_v;
        if (std::min(u, u_last) < low || std::min(v, v_last) < low || std::max(u, u_last) > high_u ||
            std::max(v, v_last) > high_v) {
            // Only this group goes one at a time; the next one is tested afresh.
            blend_row(Row{row.pixels, x, x + count, u, v, row.step_u, row.step_v}, art);
            continue;
        }
        // All ones in the lanes below count: with three pixels left, lanes 0 to 2. These lanes
        // alone may touch the target.
        const __m256i active = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes);
        // The low 32 bits are enough, since the positions in use were just checked to fit. Lanes
        // past the end may wrap, but the active mask leaves them out of every read and write.
        const __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                            _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(row.step_u)), lanes));
        const __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                            _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(row.step_v)), lanes));
        const __m256i ui = _mm256_srai_epi32(uu, 16), vi = _mm256_srai_epi32(vv, 16);
        // The pixels whose sample reaches the art (-1 <= ui < width, the same
        // for vi), and which of their four neighbours lie in it: the others
        // read as clear.
        const __m256i columns = _mm256_and_si256(_mm256_cmpgt_epi32(ui, two_before), _mm256_cmpgt_epi32(width, ui));
        const __m256i rows = _mm256_and_si256(_mm256_cmpgt_epi32(vi, two_before), _mm256_cmpgt_epi32(height, vi));
        const __m256i sampled = _mm256_and_si256(active, _mm256_and_si256(columns, rows));
        // No pixel of the group reaches the art, so the target is neither read nor written.
        if (_mm256_testz_si256(sampled, sampled)) continue;
        const __m256i left_in = _mm256_cmpgt_epi32(ui, none);
        const __m256i right_in = _mm256_cmpgt_epi32(width, _mm256_add_epi32(ui, one));
        const __m256i upper = _mm256_and_si256(sampled, _mm256_cmpgt_epi32(vi, none));
        const __m256i lower = _mm256_and_si256(sampled, _mm256_cmpgt_epi32(height, _mm256_add_epi32(vi, one)));
        // Can be negative for a sample just left of or above the art. At ui = -1, vi = 0 the index
        // is -1: the left neighbour is masked out, and the right one, read from top + 1, is the
        // art's first pixel.
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(vi, stride), ui);
        __m256i p00, p10, p01, p11;
        const __m256i inside = _mm256_and_si256(_mm256_and_si256(upper, lower), _mm256_and_si256(left_in, right_in));
        // Eight bytes are read per pair without any mask, so this branch needs all eight lanes
        // present and both columns and rows of neighbours inside the art.
        if (count == 8 && _mm256_movemask_epi8(inside) == -1) {
            // All four neighbours of all eight in the art: each pair side by
            // side read at once (gathers are slow on some processors).
            alignas(32) int at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
            auto pair = [](const int* row, int offset) {
                long long two;
                // Copying the bytes lets a pair begin at any pixel, whether or not it is aligned
                // for a 64-bit read.
                std::memcpy(&two, row + offset, sizeof two);
                return two;
            };
            // The arguments run from the highest element to the lowest, hence 3 down to 0. Within
            // a pair the left pixel lands in the lower 32 bits.
            const __m256i upper_03 =
                _mm256_set_epi64x(pair(top, at[3]), pair(top, at[2]), pair(top, at[1]), pair(top, at[0]));
            const __m256i upper_47 =
                _mm256_set_epi64x(pair(top, at[7]), pair(top, at[6]), pair(top, at[5]), pair(top, at[4]));
            const __m256i lower_03 =
                _mm256_set_epi64x(pair(bottom, at[3]), pair(bottom, at[2]), pair(bottom, at[1]), pair(bottom, at[0]));
            const __m256i lower_47 =
                _mm256_set_epi64x(pair(bottom, at[7]), pair(bottom, at[6]), pair(bottom, at[5]), pair(bottom, at[4]));
            p00 = left_pixels(upper_03, upper_47);
            p10 = right_pixels(upper_03, upper_47);
            p01 = left_pixels(lower_03, lower_47);
            p11 = right_pixels(lower_03, lower_47);
        } else {
            // Lanes outside the mask are not read and take zero, which is how neighbours outside
            // the art become clear. The upper and lower masks already hold only the sampled lanes.
            p00 = _mm256_mask_i32gather_epi32(zero, top, index, _mm256_and_si256(upper, left_in), 4);
            p10 = _mm256_mask_i32gather_epi32(zero, top + 1, index, _mm256_and_si256(upper, right_in), 4);
            p01 = _mm256_mask_i32gather_epi32(zero, bottom, index, _mm256_and_si256(lower, left_in), 4);
            p11 = _mm256_mask_i32gather_epi32(zero, bottom + 1, index, _mm256_and_si256(lower, right_in), 4);
        }
        const __m256i any = _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11));
        if (_mm256_testz_si256(any, any)) continue;  // nothing of the art here
        // Each pixel's weights in all four of its channels.
        __m256i fx = _mm256_and_si256(_mm256_srli_epi32(uu, 9), seven_bits);
        __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vv, 9), seven_bits);
        // Copies the weight into the upper 16 bits of its lane: 64 becomes 0x00400040. Unpacking
        // the register with itself then fills all four channels of each pixel.
        fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        int* pixels = reinterpret_cast<int*>(row.pixels + x);
        // Lanes past the row's end must stay untouched, as they may lie outside the clip or the
        // target's memory.
        const __m256i under = _mm256_maskload_epi32(pixels, active);
        // Widens the first two pixels of each register half; the call after it takes the other
        // two. The final pack joins them half by half in the same way, so no reordering is needed.
        const __m256i low_pairs = blend_pairs(
            _mm256_unpacklo_epi8(p00, zero), _mm256_unpacklo_epi8(p10, zero), _mm256_unpacklo_epi8(p01, zero),
            _mm256_unpacklo_epi8(p11, zero), _mm256_unpacklo_epi32(fx, fx), _mm256_unpacklo_epi32(fy, fy),
            _mm256_unpacklo_epi8(under, zero));
        const __m256i high_pairs = blend_pairs(
            _mm256_unpackhi_epi8(p00, zero), _mm256_unpackhi_epi8(p10, zero), _mm256_unpackhi_epi8(p01, zero),
            _mm256_unpackhi_epi8(p11, zero), _mm256_unpackhi_epi32(fx, fx), _mm256_unpackhi_epi32(fy, fy),
            _mm256_unpackhi_epi8(under, zero));
        // The pack limits each channel to 255, as std::min does in blend_pixel.
        _mm256_maskstore_epi32(pixels, active, _mm256_packus_epi16(low_pairs, high_pairs));
    }
}

// GCC 12's AVX-512 headers fill registers from a deliberately undefined
// value that it then warns about.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Eight pixels of `colour` laid over eight of `under`, a channel in 16 bits.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i over_16(__m512i colour, __m512i under) {
    // Repeats each pixel's alpha over its four channels. The result may pass 255 and relies on the
    // caller's saturating pack.
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(colour, 0xFF), 0xFF);
    __m512i kept = _mm512_add_epi16(_mm512_mullo_epi16(under, _mm512_sub_epi16(_mm512_set1_epi16(255), alpha)),
                                    _mm512_set1_epi16(128));
    kept = _mm512_srli_epi16(_mm512_add_epi16(kept, _mm512_srli_epi16(kept, 8)), 8);
    return _mm512_add_epi16(colour, kept);
}

// The same sums on sixteen pixels at a time, in registers twice as wide.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i blend_pairs_16(
    __m512i p00, __m512i p10, __m512i p01, __m512i p11, __m512i wx, __m512i wy, __m512i under) {
    const __m512i whole = _mm512_set1_epi16(128);
    const __m512i gx = _mm512_sub_epi16(whole, wx), gy = _mm512_sub_epi16(whole, wy);
    const __m512i left =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p00, gy), _mm512_mullo_epi16(p01, wy)), 7);
    const __m512i right =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p10, gy), _mm512_mullo_epi16(p11, wy)), 7);
    const __m512i sample =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(left, gx), _mm512_mullo_epi16(right, wx)), 7);
    return over_16(sample, under);
}

// Sixteen pixels at a time, as blend_row_wide does eight. A group whose
// samples have all four neighbours in the art reads each pair of neighbours
// side by side (two pixels in one 64-bit read); the others read each
// neighbour on its own, those outside the art as clear.
__attribute__((target("avx512f,avx512bw"))) void blend_row_16(const Row& row, const Art& art) {
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i seven_bits = _mm512_set1_epi32(0x7F);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1), none = _mm512_set1_epi32(-1), two_before = _mm512_set1_epi32(-2);
    const __m512i width = _mm512_set1_epi32(art.width), height = _mm512_set1_epi32(art.height);
    const __m512i stride = _mm512_set1_epi32(art.stride);
    // The left and the right pixels of sixteen pairs, in order.
    const __m512i lefts = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    // The odd elements. In the two-register permutes below, numbers from 16 up select from the
    // second register, so 16 is the left pixel of pair 8.
    const __m512i rights = _mm512_add_epi32(lefts, one);
    const auto* top = reinterpret_cast<const int*>(art.pixels);
    // Lets one index serve the upper and the lower neighbours, as in blend_row_wide.
    const int* bottom = top + art.stride;
    const std::int64_t low = -2 * 65536;
    const std::int64_t high_u = (static_cast<std::int64_t>(art.width) + 2) * 65536;
    const std::int64_t high_v = (static_cast<std::int64_t>(art.height) + 2) * 65536;
    std::int64_t u = row.u, v = row.v;
    for (int x = row.x_from; x < row.x_to; x += 16, u += 16 * row.step_u, v += 16 * row.step_v) {
        const int count = std::min(16, row.x_to - x);
        const std::int64_t u_last = u + (count - 1) * row.step_u, v_last = v + (count - 1) * row.step_v;
        // The same range check as for eight, over up to sixteen pixels; a group that fails it goes
        // to blend_row by itself.
        if (std::min(u, u_last) < low || std::min(v, v_last) < low || std::max(u, u_last) > high_u ||
            std::max(v, v_last) > high_v) {
            blend_row(Row{row.pixels, x, x + count, u, v, row.step_u, row.step_v}, art);
            continue;
        }
        // A bit for each pixel present: 3 gives 0b111, and 16 gives 0xFFFF, since the shift is
        // done in 32 bits.
        const __mmask16 active = static_cast<__mmask16>((1u << count) - 1);
        const __m512i uu = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(u)),
                                            _mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(row.step_u)), lanes));
        const __m512i vv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(v)),
                                            _mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(row.step_v)), lanes));
        const __m512i ui = _mm512_srai_epi32(uu, 16), vi = _mm512_srai_epi32(vv, 16);
        const __mmask16 sampled = active & _mm512_cmpgt_epi32_mask(ui, two_before) &
                                  _mm512_cmpgt_epi32_mask(width, ui) & _mm512_cmpgt_epi32_mask(vi, two_before) &
                                  _mm512_cmpgt_epi32_mask(height, vi);
        if (sampled == 0) continue;
        const __mmask16 left_in = _mm512_cmpgt_epi32_mask(ui, none);
        const __mmask16 right_in = _mm512_cmpgt_epi32_mask(width, _mm512_add_epi32(ui, one));
        const __mmask16 upper = sampled & _mm512_cmpgt_epi32_mask(vi, none);
        const __mmask16 lower = sampled & _mm512_cmpgt_epi32_mask(height, _mm512_add_epi32(vi, one));
        const __m512i index = _mm512_add_epi32(_mm512_mullo_epi32(vi, stride), ui);
        __m512i p00, p10, p01, p11;
        // Compared with active rather than with all sixteen, so a short last group can take this
        // way too; its reads are masked.
        if ((upper & lower & left_in & right_in) == active) {
            // A gather of 64-bit values fills a register with eight, so the sixteen indices are
            // split in two.
            const __m256i first = _mm512_castsi512_si256(index), second = _mm512_extracti64x4_epi64(index, 1);
            const auto low_lanes = static_cast<__mmask8>(active), high_lanes = static_cast<__mmask8>(active >> 8);
            // The scale is 4 because the index counts single pixels, although each read covers two
            // of them.
            const __m512i upper_0 = _mm512_mask_i32gather_epi64(zero, low_lanes, first, top, 4);
            const __m512i upper_8 = _mm512_mask_i32gather_epi64(zero, high_lanes, second, top, 4);
            const __m512i lower_0 = _mm512_mask_i32gather_epi64(zero, low_lanes, first, bottom, 4);
            const __m512i lower_8 = _mm512_mask_i32gather_epi64(zero, high_lanes, second, bottom, 4);
            p00 = _mm512_permutex2var_epi32(upper_0, lefts, upper_8);
            p10 = _mm512_permutex2var_epi32(upper_0, rights, upper_8);
            p01 = _mm512_permutex2var_epi32(lower_0, lefts, lower_8);
            p11 = _mm512_permutex2var_epi32(lower_0, rights, lower_8);
        } else {
            // Here the pairs may straddle the art's edge, so each neighbour has its own mask and
            // masked lanes stay zero.
            p00 = _mm512_mask_i32gather_epi32(zero, upper & left_in, index, top, 4);
            p10 = _mm512_mask_i32gather_epi32(zero, upper & right_in, index, top + 1, 4);
            p01 = _mm512_mask_i32gather_epi32(zero, lower & left_in, index, bottom, 4);
            p11 = _mm512_mask_i32gather_epi32(zero, lower & right_in, index, bottom + 1, 4);
        }
        const __m512i any = _mm512_or_si512(_mm512_or_si512(p00, p10), _mm512_or_si512(p01, p11));
        if (_mm512_test_epi32_mask(any, any) == 0) continue;  // nothing of the art here
        __m512i fx = _mm512_and_si512(_mm512_srli_epi32(uu, 9), seven_bits);
        __m512i fy = _mm512_and_si512(_mm512_srli_epi32(vv, 9), seven_bits);
        fx = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
        fy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
        int* pixels = reinterpret_cast<int*>(row.pixels + x);
        const __m512i under = _mm512_maskz_loadu_epi32(active, pixels);
        // A register holds eight pixels at 16 bits a channel, so the sixteen take two calls.
        const __m512i low_pairs = blend_pairs_16(
            _mm512_unpacklo_epi8(p00, zero), _mm512_unpacklo_epi8(p10, zero), _mm512_unpacklo_epi8(p01, zero),
            _mm512_unpacklo_epi8(p11, zero), _mm512_unpacklo_epi32(fx, fx), _mm512_unpacklo_epi32(fy, fy),
            _mm512_unpacklo_epi8(under, zero));
        const __m512i high_pairs = blend_pairs_16(
            _mm512_unpackhi_epi8(p00, zero), _mm512_unpackhi_epi8(p10, zero), _mm512_unpackhi_epi8(p01, zero),
            _mm512_unpackhi_epi8(p11, zero), _mm512_unpackhi_epi32(fx, fx), _mm512_unpackhi_epi32(fy, fy),
            _mm512_unpackhi_epi8(under, zero));
        _mm512_mask_storeu_epi32(pixels, active, _mm512_packus_epi16(low_pairs, high_pairs));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Sixteen pixels laid over at a time; groups all clear are left as they
// are, groups all opaque are copied.
__attribute__((target("avx512f,avx512bw"))) void over_row_16(std::uint32_t* target, const std::uint32_t* source,
                                                             int count) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int x = 0; x < count; x += 16) {
        // The last group may be short; its mask keeps both reads and writes within count.
        const auto active = static_cast<__mmask16>(count - x >= 16 ? 0xFFFF : (1u << (count - x)) - 1);
        const __m512i from = _mm512_maskz_loadu_epi32(active, source + x);
        const __mmask16 shows = _mm512_test_epi32_mask(from, from);
        if (shows == 0) continue;
        // Opaque pixels keep nothing of what is under them, so copying gives what the sums would,
        // without reading the target.
        if (_mm512_mask_cmpeq_epi32_mask(active, _mm512_and_si512(from, opaque), opaque) == active) {
            _mm512_mask_storeu_epi32(target + x, active, from);
            continue;
        }
        const __m512i under = _mm512_maskz_loadu_epi32(active, target + x);
        const __m512i low = over_16(_mm512_unpacklo_epi8(from, zero), _mm512_unpacklo_epi8(under, zero));
        const __m512i high = over_16(_mm512_unpackhi_epi8(from, zero), _mm512_unpackhi_epi8(under, zero));
        _mm512_mask_storeu_epi32(target + x, active, _mm512_packus_epi16(low, high));
    }
}

// The processor is asked once and the answer kept for later calls.
bool eight_available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
bool sixteen_available() {
    // Both sets are required because the functions for sixteen are compiled for both.
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return available;
}
#else
// Without the wide code these do the same work a pixel at a time. The checks below answer false,
// so the choices made further down don't lead here.
void blend_row_wide(const Row& row, const Art& art) { blend_row(row, art); }
void blend_row_16(const Row& row, const Art& art) { blend_row(row, art); }
void over_row_16(std::uint32_t* target, const std::uint32_t* source, int count) {
    for (int x = 0; x < count; ++x) target[x] = over_pixel(target[x], source[x]);
}

bool eight_available() { return false; }
bool sixteen_available() { return false; }
#endif

}  // namespace

// Paths other than the two wide ones need no special instructions. That includes best, which
// settles on whatever the processor has.
bool blend_path_available(BlendPath path) {
    switch (path) {
    case BlendPath::sixteen_at_a_time: return sixteen_available();
    case BlendPath::eight_at_a_time: return eight_available();
    default: return true;
    }
}

// There is no version for eight: that path, and sixteen where the processor lacks it, use the
// plain loop. The result is the same either way; count is in pixels.
void blend_over_row(std::uint32_t* target, const std::uint32_t* source, int count, BlendPath path) {
    if ((path == BlendPath::best || path == BlendPath::sixteen_at_a_time) && sixteen_available()) {
        over_row_16(target, source, count);
        return;
    }
    for (int x = 0; x < count; ++x) {
        if (source[x] == 0) continue;
        // Opaque pixels are copied, which is what over_pixel would return for them.
        target[x] = source[x] >> 24 == 0xFF ? source[x] : over_pixel(target[x], source[x]);
    }
}

// Finds the smallest box, with its far edges exclusive, around the pixels that are not zero. A
// lone run in columns 1 to 2 of row 3 gives x 1 to 3 and y 3 to 4.
BlendBox art_content(const std::uint32_t* art, int art_width, int art_height, int art_stride) {
    // Starts inside out, so the first row with content sets every edge through min and max.
    BlendBox box{art_width, art_height, 0, 0};
    for (int y = 0; y < art_height; ++y) {
        const std::uint32_t* row = art + static_cast<std::ptrdiff_t>(y) * art_stride;
        int first = 0, last = art_width;
        while (first < art_width && row[first] == 0) ++first;
        // Skipping clear rows also guarantees that the search from the right meets a pixel and
        // stops before running off the row.
        if (first == art_width) continue;
        while (row[last - 1] == 0) --last;
        box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last), y + 1};
    }
    // With no content the box is still inside out, and BlendBox{} is returned in its place.
    return box.x0 < box.x1 ? box : BlendBox{};
}

// The matrix leads from target positions to art positions, the reverse of the one that places the
// art. Rows and columns of clip are written without further checks, so it must lie within the
// target.
void blend_affine_bilinear(std::uint32_t* target, int target_stride, BlendBox clip, const std::uint32_t* art,
                           int art_width, int art_height, int art_stride, const cairo_matrix_t& to_art,
                           BlendPath path, const BlendBox* content) {
    // Nothing is drawn for values that are not finite or exceed a million, which keeps the
    // conversion to 64-bit fixed point in range.
    const double values[] = {to_art.xx, to_art.yx, to_art.xy, to_art.yy, to_art.x0, to_art.y0};
    for (double value : values)
        if (!std::isfinite(value) || std::abs(value) > 1e6) return;
    if (art_width <= 0 || art_height <= 0 || clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    // Only the part that is not clear is sampled: what lies around it reads
    // as clear either way.
    BlendBox part{0, 0, art_width, art_height};
    if (content != nullptr)
        part = {std::max(0, content->x0), std::max(0, content->y0), std::min(art_width, content->x1),
                std::min(art_height, content->y1)};
    // What lies outside this part reads as clear, so a content box smaller than the real content
    // would cut the art off.
    if (part.x0 >= part.x1 || part.y0 >= part.y1) return;
    constexpr double one = 65536.0;  // 16.16 fixed point
    const auto step_u = static_cast<std::int64_t>(std::llround(to_art.xx * one));
    const auto step_v = static_cast<std::int64_t>(std::llround(to_art.yx * one));
    const int part_width = part.x1 - part.x0, part_height = part.y1 - part.y0;
    // Many at a time while the art's offsets fit 32 bits.
    if (path == BlendPath::best)
        path = sixteen_available() ? BlendPath::sixteen_at_a_time
               : eight_available() ? BlendPath::eight_at_a_time
                                   : BlendPath::one_by_one;
    // The side limit keeps positions within 32 bits, and the stride limit does so for row times
    // stride plus column. A wide path the processor lacks also ends up one by one.
    if (!blend_path_available(path) || part_width >= 32000 || part_height >= 32000 ||
        static_cast<std::int64_t>(art_stride) * (part_height + 2) >= (std::int64_t{1} << 30))
        path = BlendPath::one_by_one;
    // The part becomes an Art of its own, starting at its corner but keeping the whole art's
    // stride.
    const Art source{art + static_cast<std::ptrdiff_t>(part.y0) * art_stride + part.x0, part_width, part_height,
                     art_stride};
    for (int y = clip.y0; y < clip.y1; ++y) {
        // Sample positions (art pixel centres at +0.5): u = start_u + step * (x + 0.5).
        const double start_u = to_art.xy * (y + 0.5) + to_art.x0 - 0.5;
        // The -0.5 turns centre positions into pixel numbers. With the identity matrix, pixel 3
        // samples at 3.5 - 0.5 = 3, a whole position, so the art is copied unblurred.
        const double start_v = to_art.yy * (y + 0.5) + to_art.y0 - 0.5;
        double from = clip.x0, to = clip.x1;
        // The lower bound is one pixel before the part, since a sample there still mixes in its
        // first column. Bounds are in whole-art coordinates here; the part's corner is subtracted
        // only when the Row is built.
        narrow(start_u, to_art.xx, part.x0 - 1.0, part.x1, from, to);
        narrow(start_v, to_art.yx, part.y0 - 1.0, part.y1, from, to);
        if (!(from < to)) continue;
        // After narrowing both ends lie within the clip and are whole numbers, so the casts lose
        // nothing.
        const int x_from = static_cast<int>(from), x_to = static_cast<int>(to);
        // From the row's pixel 0, so that a pixel samples the same wherever
        // the clip starts; counted from the part's corner.
        const Row row{target + static_cast<std::ptrdiff_t>(y) * target_stride,
                      x_from,
                      x_to,
                      std::llround((start_u + to_art.xx * 0.5) * one) + step_u * x_from - std::int64_t{part.x0} * 65536,
                      std::llround((start_v + to_art.yx * 0.5) * one) + step_v * x_from - std::int64_t{part.y0} * 65536,
                      step_u,
                      step_v};
        // best was replaced by a concrete path above, so the default is the one-by-one case.
        switch (path) {
        case BlendPath::sixteen_at_a_time: blend_row_16(row, source); break;
        case BlendPath::eight_at_a_time: blend_row_wide(row, source); break;
        default: blend_row(row, source);
        }
    }
}

}  // namespace panelhost
