// The sampler that lays turned art over a gauge, by path (sixteen, eight or
// one pixel at a time): a compass card filling a 100 x 100 gauge and a thin
// needle across it, both turned, over an opaque dial. Reports the time per
// target pixel visited (the clip's).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "panelhost/render/affine_blend.h"

namespace {

using panelhost::BlendPath;

struct Art {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

// A round card (opaque inside its circle, clear outside) or a needle (opaque
// all over), with a pattern so that neighbours differ.
Art make_art(int width, int height, bool round) {
    Art art{std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height), width, height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            if (round && dx * dx + dy * dy > width * width / 4.0) continue;
            const auto shade = static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF);
            art.pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | shade << 16 | (255 - shade) << 8 | 40;
        }
    return art;
}

void Sampler(benchmark::State& state) {
    const auto path = static_cast<BlendPath>(state.range(0));
    if (!panelhost::blend_path_available(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const Art card = make_art(100, 100, true), needle = make_art(6, 70, false);
    std::vector<std::uint32_t> dial(100 * 100, 0xFF202020u);
    auto turned = [](const Art& art, double degrees) {
        cairo_matrix_t to_art;
        cairo_matrix_init_translate(&to_art, 50.2, 49.7);
        cairo_matrix_rotate(&to_art, degrees * std::numbers::pi / 180);
        cairo_matrix_translate(&to_art, -art.width / 2.0, -art.height / 2.0);
        cairo_matrix_invert(&to_art);
        return to_art;
    };
    const panelhost::BlendBox clip{0, 0, 100, 100};
    double degrees = 0;
    for (auto _ : state) {
        degrees += 7.3;
        std::vector<std::uint32_t> target = dial;
        panelhost::blend_affine_bilinear(target.data(), 100, clip, card.pixels.data(), card.width, card.height,
                                         card.width, turned(card, degrees), path);
        panelhost::blend_affine_bilinear(target.data(), 100, clip, needle.pixels.data(), needle.width,
                                         needle.height, needle.width, turned(needle, -degrees), path);
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * 100 * 100,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sampler)
    ->Arg(static_cast<int>(BlendPath::sixteen_at_a_time))
    ->Arg(static_cast<int>(BlendPath::eight_at_a_time))
    ->Arg(static_cast<int>(BlendPath::one_by_one))
    ->ArgName("path");

}  // namespace

BENCHMARK_MAIN();
