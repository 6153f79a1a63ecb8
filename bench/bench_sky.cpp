// The cost of the satellite decoding per received line, by sentence type:
// the table of a multi-system receiver (GPS, GLONASS, Galileo, BeiDou) kept
// whole, one sentence after the other as they arrive.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "satellites.h"
#include "sentences.h"

namespace {

// A second of a receiver of four systems, 32 satellites in view.
const std::vector<std::string> one_second = {
    checked("GNGGA,123519.00,4807.038,N,01131.000,E,1,18,0.7,545.4,M,46.9,M,,"),
    checked("GNGSA,A,3,04,05,09,12,17,20,24,28,,,,,1.3,0.7,1.1,1"),
    checked("GNGSA,A,3,65,66,73,81,82,,,,,,,,1.3,0.7,1.1,2"),
    checked("GNGSA,A,3,03,05,30,,,,,,,,,,1.3,0.7,1.1,3"),
    checked("GNGSA,A,3,08,11,,,,,,,,,,,1.3,0.7,1.1,4"),
    checked("GPGSV,3,1,10,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45,1"),
    checked("GPGSV,3,2,10,17,08,202,31,20,33,096,40,24,26,247,39,28,12,031,36,1"),
    checked("GPGSV,3,3,10,44,45,171,45,46,45,191,43,1"),
    checked("GLGSV,2,1,08,65,16,026,43,66,40,075,48,67,23,143,22,73,22,320,34,1"),
    checked("GLGSV,2,2,08,79,12,205,20,80,37,257,18,81,45,054,46,82,56,327,48,1"),
    checked("GAGSV,2,1,07,03,44,149,40,05,42,071,39,08,08,190,,09,06,034,,7"),
    checked("GAGSV,2,2,07,13,11,292,,15,56,322,39,30,14,215,16,7"),
    checked("GBGSV,2,1,07,04,01,262,,07,03,328,,08,78,059,44,11,29,115,34,1"),
    checked("GBGSV,2,2,07,27,40,081,42,28,17,036,43,30,39,136,,1"),
    checked("GNRMC,123519.00,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A"),
};

// Each run takes the lines of its type in turn, the others once beforehand
// so that the table is full.
void decode(benchmark::State& state, const std::string& type)
{
    std::vector<std::string> lines;
    for (const std::string& line : one_second)
        if (line.compare(3, 3, type) == 0)
            lines.push_back(line + "\r");
    receiver_status status;
    auto now = std::chrono::steady_clock::now();
    for (const std::string& line : one_second)
        status.take_line(line + "\r", now);
    std::size_t next = 0;
    for (auto _ : state) {
        now += std::chrono::milliseconds(1);
        status.take_line(lines[next], now);
        next = next + 1 < lines.size() ? next + 1 : 0;
        benchmark::DoNotOptimize(status.satellites().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void copy_for_the_window(benchmark::State& state)
{
    receiver_status status;
    for (const std::string& line : one_second)
        status.take_line(line + "\r", std::chrono::steady_clock::now());
    for (auto _ : state) {
        receiver_status copy = status;
        benchmark::DoNotOptimize(copy.satellites().data());
    }
}

BENCHMARK_CAPTURE(decode, gsv, std::string("GSV"));
BENCHMARK_CAPTURE(decode, gsa, std::string("GSA"));
BENCHMARK_CAPTURE(decode, gga, std::string("GGA"));
BENCHMARK_CAPTURE(decode, rmc, std::string("RMC"));
BENCHMARK(copy_for_the_window);

}  // namespace
