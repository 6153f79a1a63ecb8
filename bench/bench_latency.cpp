// How long a fix takes from the receiver to the screen, and what Fixwatch
// costs while a receiver feeds it. Fixwatch runs on a private X server, fed
// through a pseudo-terminal at the pace of a 4800-baud line with the
// simulated receiver's voyage. For each second the delay runs from the write
// of the RMC sentence's last byte to the moment the new time is on screen
// (the screen is read back every millisecond or so, so the figure includes
// that reading).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nmea.h"
#include "pty_receiver.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const int seconds_measured = 60;
const int bytes_per_second = 480;
const std::size_t chunk = 8;
// The time readout, in screen units from the drawing area's top-left corner.
const int time_x = 15, time_y = 34, time_width = 72, time_height = 16;

double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / sysconf(_SC_CLK_TCK);
}

// Sends the bytes at the line's pace; returns when the last byte went out.
clock_type::time_point send_paced(pty_receiver& line, const std::string& bytes)
{
    const auto start = clock_type::now();
    for (std::size_t sent = 0; sent < bytes.size(); sent += chunk) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(sent * 1000000 / bytes_per_second));
        line.send(bytes.substr(sent, chunk));
    }
    return clock_type::now();
}

bool same(const screen_region& a, const screen_region& b)
{
    for (int y = a.y(); y < a.y() + a.height(); ++y)
        for (int x = a.x(); x < a.x() + a.width(); ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

}  // namespace

int main()
{
    virtual_display display;
    pty_receiver line;
    char directory[] = "/tmp/fixwatch-latency-XXXXXX";
    if (!mkdtemp(directory))
        return 1;
    running_program program(FIXWATCH_EXE, directory, line.path());
    window_box window = {}, area = {};
    if (!display.wait_for_window("Fixwatch", window, 30s) ||
        !display.wait_for_child(window, 1000, 500, area, 30s)) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    auto grab_time = [&] {
        return display.grab(area.x + time_x, area.y + time_y, time_width, time_height);
    };

    std::vector<double> delays_ms;
    const double cpu_start = cpu_seconds(program.pid());
    const auto start = clock_type::now();
    for (int second = 0; second < seconds_measured; ++second) {
        std::string burst;
        for (const std::string& sentence : second_of(voyage_at(second)))
            burst += sentence;
        const screen_region before = grab_time();
        const auto last_byte = send_paced(line, burst);
        while (same(grab_time(), before) && clock_type::now() - last_byte < 2s) {
        }
        const auto shown = clock_type::now();
        if (second >= 2 && shown - last_byte < 2s)
            delays_ms.push_back(std::chrono::duration<double, std::milli>(shown - last_byte).count());
        std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
    }
    const double cpu = cpu_seconds(program.pid()) - cpu_start;
    const double wall = std::chrono::duration<double>(clock_type::now() - start).count();

    std::printf("seconds fed: %d, fixes seen on screen: %zu\n", seconds_measured, delays_ms.size());
    if (!delays_ms.empty())
        std::printf("delay from the RMC's last byte to the screen: median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n",
                    percentile(delays_ms, 0.5), percentile(delays_ms, 0.9), percentile(delays_ms, 1.0));
    std::printf("Fixwatch CPU time: %.2f s in %.0f s (%.1f %% of one core)\n", cpu, wall, 100 * cpu / wall);
    return 0;
}
