// The cost of one receiver poll with a sentence waiting (open, set up, read,
// decode, close), the same through the GPS daemon, of decoding one line
// without the port, and how soon a network source gives up a connect when
// told to stop.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "gps.h"
#include "loopback_server.h"
#include "net/network_source.h"
#include "pty_receiver.h"
#include "sentences.h"

namespace {

// The GPS daemon reading one line, as its replay harness gpsfake starts it
// (in the foreground, reading from the start, never writing to the
// receiver), until destroyed.
class gps_daemon {
public:
    gps_daemon(const std::string& line, int port)
        : process_(child_command({"gpsd", "-N", "-n", "-b", "-S", std::to_string(port), line})
                       .set("PATH", path_with_sbin())
                       .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                       .redirect(STDERR_FILENO, "/dev/null", O_WRONLY))
    {
    }
    ~gps_daemon()
    {
        process_.signal(SIGTERM);
        process_.wait();
    }
    gps_daemon(const gps_daemon&) = delete;
    gps_daemon& operator=(const gps_daemon&) = delete;

private:
    child_process process_;
};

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

// Seconds from the write of the sentence on the line to the end of the
// update that decodes it.
double written_to_decoded(pty_receiver& receiver, gps_device& gps)
{
    const auto written = std::chrono::steady_clock::now();
    receiver.send(sentence);
    gps.gps_update();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count();
}

// The sentence written to the line that the daemon reads, as gpsfake writes
// it, up to the receiver's update that has read it through the daemon: the
// daemon's relay, from its read of the line to its write on the socket,
// included.
void sentence_written_to_fix_through_the_daemon(benchmark::State& state)
{
    pty_receiver receiver;
    chmod(receiver.path().c_str(), 0666);  // the daemon gives up root
    // A private port for the daemon.
    const int port = free_loopback_port(socket_kind::stream);
    gps_daemon daemon(receiver.path(), port);
    gps_device gps(gps_source{"gpsd://127.0.0.1:" + std::to_string(port), 4800});
    // Until the daemon listens, has recognised the receiver and passes its
    // sentences, a sentence every 50 ms; then the sentences still on their
    // way are read away, until half a second passes without one.
    std::atomic<bool> passing{false};
    std::thread feeder([&] {
        while (!passing) {
            receiver.send(sentence);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gps.hours != "12" && std::chrono::steady_clock::now() < give_up)
        gps.gps_update();
    passing = true;
    feeder.join();
    if (gps.hours != "12") {
        state.SkipWithError("the daemon passed no sentence on");
        return;
    }
    while (!gps.link.network->get().empty()) {
    }
    for (auto _ : state) {
        gps.hours.clear();
        state.SetIterationTime(written_to_decoded(receiver, gps));
    }
    if (!gps.connected || gps.hours != "12")
        state.SkipWithError("the sentence was not decoded");
}
BENCHMARK(sentence_written_to_fix_through_the_daemon)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same sentence on the line that the receiver reads itself, timed the
// same way: the update opens the port, reads the sentence and closes it.
void sentence_written_to_fix_on_the_line(benchmark::State& state)
{
    pty_receiver receiver;
    gps_device gps(gps_source{receiver.path(), 4800});
    for (auto _ : state) {
        gps.hours.clear();
        state.SetIterationTime(written_to_decoded(receiver, gps));
    }
    if (!gps.connected || gps.hours != "12")
        state.SkipWithError("the sentence was not decoded");
}
BENCHMARK(sentence_written_to_fix_on_the_line)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From a stop request to the end of an open() that waits for a server whose
// packets are lost: the network source's part in a shutdown.
void stop_request_to_connect_given_up(benchmark::State& state)
{
    const stalled_port dropping;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        network_source source("tcp://" + dropping.address(), &stop);
        std::chrono::steady_clock::time_point requested;
        std::thread quit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            requested = std::chrono::steady_clock::now();
            stop = true;
        });
        const bool opened = source.open();
        const auto given_up = std::chrono::steady_clock::now();
        quit.join();
        if (opened)
            state.SkipWithError("the stalled port took the connection");
        state.SetIterationTime(std::chrono::duration<double>(given_up - requested).count());
    }
}
BENCHMARK(stop_request_to_connect_given_up)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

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
