// The drawing cost of one whole dashboard frame off-screen at 1000 by 500,
// the receiver polled once beforehand and not in the timed loop, and the
// number of quads a frame sends.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <GL/gl.h>

#include "gui.h"
#include "osmesa_context.h"
#include "pty_receiver.h"
#include "sentences.h"

namespace {

void frame_drawing(benchmark::State& state, const std::string& sentence)
{
    pty_receiver receiver;
    setenv("FIXWATCH_COM5", receiver.path().c_str(), 1);
    osmesa_context context;
    gui dashboard;
    receiver.send_line(sentence);
    dashboard.gps->gps_update();
    if (!dashboard.gps->connected || dashboard.gps->hours.empty())
        state.SkipWithError("the sentence was not decoded");

    for (auto _ : state) {
        context.clear();
        dashboard.draw_layers();
        glFinish();
    }
    state.counters["quads"] = context.primitives_sent([&] { dashboard.draw_layers(); });
}
// Real time: the rasteriser works on threads of its own until glFinish.
BENCHMARK_CAPTURE(frame_drawing, twenty_bars, worked_example)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(frame_drawing, no_bar, south_west)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
