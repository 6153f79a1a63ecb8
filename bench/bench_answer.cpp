// Whether Fixwatch's window answers while its source gives nothing to read,
// and what it costs when nothing changes. For each source (a silent serial
// line, silent UDP, no receiver at all, a receiver sending a fix a second)
// it starts the program on a private X server and measures:
// - the wait of a message: the window is told it was uncovered, and the
//   time until it has drawn again is taken, 20 times;
// - Escape to exit: from the key press to the program's end, over 20 starts
//   (silent sources only);
// - the CPU it uses over 10 seconds, in cores.
// Medians and maxima are printed as a Markdown table.
//
//   bench_answer [--tries N] FIXWATCH...
//
// Each FIXWATCH is a fixwatch executable (another build, say of an older
// commit, measures a change before and after).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "pty_receiver.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const auto settle = 3s;
const auto cpu_measured = 10s;
const auto longest_wait = 30s;

// A source as the program is started on it.
struct source {
    const char* name;
    bool silent;  // Escape to exit is measured on it
    std::function<std::string()> port;
};

double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15)
            ticks += std::stoull(field);
        if (index == 15)
            break;
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string directory_for_run()
{
    char name[] = "/tmp/fixwatch-answer-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("cannot make a directory");
    return name;
}

struct started {
    std::unique_ptr<running_program> program;
    window_box area;
};

started start(virtual_display& display, const std::string& fixwatch, const std::string& directory,
              const std::string& port)
{
    started run;
    run.program = std::make_unique<running_program>(fixwatch, directory, "/dev/null/none",
                                                    std::vector<std::string>{"--port", port});
    window_box window = {};
    if (!display.wait_for_window("Fixwatch", window, 30s) ||
        !display.wait_for_child(window, 1000, 500, run.area, 30s))
        throw std::runtime_error("no window from " + fixwatch);
    return run;
}

struct figures {
    std::vector<double> message_ms, exit_ms;
    double cores = 0;
};

figures measure(virtual_display& display, const std::string& fixwatch, const source& tested,
                int tries)
{
    figures result;
    const std::string directory = directory_for_run();
    const std::string port = tested.port();
    {
        started run = start(display, fixwatch, directory, port);
        std::this_thread::sleep_for(settle);
        const double before = cpu_seconds(run.program->pid());
        std::this_thread::sleep_for(cpu_measured);
        result.cores = (cpu_seconds(run.program->pid()) - before) /
                       std::chrono::duration<double>(cpu_measured).count();
        for (int attempt = 0; attempt < tries; ++attempt)
            result.message_ms.push_back(
                static_cast<double>(display.time_to_repaint(run.area.id, longest_wait).count()));
    }
    for (int attempt = 0; tested.silent && attempt < tries; ++attempt) {
        started run = start(display, fixwatch, directory, port);
        std::this_thread::sleep_for(1s);
        const auto pressed = clock_type::now();
        xdotool("key --window " + std::to_string(run.area.id) + " Escape");
        run.program->exit_code(longest_wait);
        result.exit_ms.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - pressed).count());
    }
    std::filesystem::remove_all(directory);
    return result;
}

std::string median_and_max(std::vector<double> values)
{
    if (values.empty())
        return "–";
    std::sort(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.0f / %.0f", values[values.size() / 2], values.back());
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    int tries = 20;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--tries" && i + 1 < argc)
            tries = std::atoi(argv[++i]);
        else
            programs.push_back(argv[i]);
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: bench_answer [--tries N] FIXWATCH...\n");
        return 2;
    }
    virtual_display display;
    pty_receiver silent_line;
    pty_receiver talking_line;
    std::atomic<bool> stop{false};
    std::thread one_hertz([&] {
        while (!stop) {
            if (talking_line.pending() == 0)
                talking_line.send_line(worked_example);
            std::this_thread::sleep_for(1s);
        }
    });
    const source sources[] = {
        {"silent serial line", true, [&] { return silent_line.path(); }},
        {"silent UDP", true,
         [] {
             return "udp://127.0.0.1:" +
                    std::to_string(free_loopback_port(socket_kind::datagram));
         }},
        {"no receiver", false, [] { return std::string("/dev/null/no-receiver"); }},
        {"a fix a second", false, [&] { return talking_line.path(); }},
    };
    std::printf("| program | source | message wait, ms (median / max) | Escape to exit, ms "
                "(median / max) | CPU, cores |\n|---|---|---|---|---|\n");
    for (const std::string& fixwatch : programs) {
        for (const source& tested : sources) {
            const figures result = measure(display, fixwatch, tested, tries);
            std::printf("| %s | %s | %s | %s | %.3f |\n", fixwatch.c_str(), tested.name,
                        median_and_max(result.message_ms).c_str(),
                        median_and_max(result.exit_ms).c_str(), result.cores);
            std::fflush(stdout);
        }
    }
    stop = true;
    one_hertz.join();
    return 0;
}
