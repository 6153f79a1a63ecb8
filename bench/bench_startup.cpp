// The real program's start-up on a private X server: from starting the
// process to its first frame on the screen, with a sentence waiting on the
// receiver's line and with no receiver at all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "pty_receiver.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

const std::string sentence =
    checked("GPRMC,123519.000,A,4916.000,N,12311.000,W,022.4,084.4,230394,003.1,W");
// /dev/null is no directory, so nothing below it can be opened.
const char missing_port[] = "/dev/null/fixwatch-no-receiver";

// A frame is on the screen once a row across the middle of the drawing area
// is no longer the black of the empty screen. The window's drawing area
// starts below a menu bar of 25 pixels.
bool frame_shown(virtual_display& display)
{
    const int left = 20;
    const int middle = 20 + 25 + 250;
    const screen_region row = display.grab(left, middle, 1000, 1);
    for (int x = left; x < left + 1000; ++x) {
        const auto pixel = row.at(x, middle);
        if (pixel[0] || pixel[1] || pixel[2])
            return true;
    }
    return false;
}

void StartupToFirstFrame(benchmark::State& state)
{
    static virtual_display display;
    const bool with_receiver = state.range(0) != 0;
    pty_receiver receiver;
    for (auto _ : state) {
        if (with_receiver)
            receiver.send_line(sentence);
        const auto start = std::chrono::steady_clock::now();
        auto program = std::make_unique<running_program>(
            FIXWATCH_EXE, FIXWATCH_DIR, with_receiver ? receiver.path() : missing_port);
        // Polled every millisecond: the figure is a few tens of them.
        const auto limit = start + 60s;
        while (!frame_shown(display) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
        if (!frame_shown(display)) {
            state.SkipWithError("no frame within a minute");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        program.reset();
        eventually([&] { return display.window_gone("Fixwatch"); }, 10s);
    }
}

BENCHMARK(StartupToFirstFrame)
    ->ArgName("receiver")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
