// The cost of one receiver poll with a sentence waiting (open, set up, read,
// decode, close), and of decoding one line without the port.
#include <benchmark/benchmark.h>

#include "gps.h"
#include "pty_receiver.h"
#include "sentences.h"

namespace {

const std::string sentence = worked_example + "\r\n";

void gps_update_with_sentence_waiting(benchmark::State& state)
{
    pty_receiver receiver;
    gps_device gps(receiver.path(), "unused");
    for (auto _ : state) {
        state.PauseTiming();
        receiver.send(sentence);
        state.ResumeTiming();
        gps.gps_update();
    }
    if (!gps.connected || gps.hours != "12")
        state.SkipWithError("the sentence was not decoded");
}
BENCHMARK(gps_update_with_sentence_waiting)->Unit(benchmark::kMicrosecond);

void decode_line(benchmark::State& state)
{
    gps_device gps("unused", "unused");
    const std::string line = worked_example;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gps.decode_line(line));
        gps.derive();
    }
}
BENCHMARK(decode_line);

}  // namespace

BENCHMARK_MAIN();
