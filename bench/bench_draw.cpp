// The drawing toolkit off-screen at 1000 by 500: the heaviest colour-map
// panel (all twenty bars lit) with a line of text, as every frame draws it,
// and the start-up upload of the fourteen pictures.
#include <benchmark/benchmark.h>

#include <string>

#include <malloc.h>

#include <GL/gl.h>

#include "osmesa_context.h"
#include "textures.h"

namespace {

const std::string forty_characters = "2026-12-12 13:52:07 48 07.0N 011 31.0E  ";

void panel_all_bars_and_text(benchmark::State& state)
{
    osmesa_context context;
    textures registry;
    for (auto _ : state) {
        registry.showPicOverColourmap(registry.tex_out.tex_id, 0, 0, 1000, 500, true, true, true,
                                      20);
        glColor4f(1, 1, 1, 1);
        registry.showTxt(15, 470, forty_characters);
        glFinish();
    }
}
BENCHMARK(panel_all_bars_and_text)->Unit(benchmark::kMillisecond);

// Each upload into a new context, as at start-up. A fixed mmap threshold
// keeps the C library from recycling the freed texture storage of the last
// run, so every run touches fresh pages as a starting process does.
void upload_all_pictures(benchmark::State& state)
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        {
            osmesa_context context;
            state.ResumeTiming();
            textures registry;
            glFinish();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(upload_all_pictures)->Unit(benchmark::kMillisecond);

}  // namespace
