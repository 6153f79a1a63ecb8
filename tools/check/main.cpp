// fixwatch-check: reads a GPS receiver for a few seconds from a terminal and
// says what it found, as a report or as one JSON object per position
// sentence. The receiver is read on a thread of its own (receiver_thread);
// this thread waits for its updates until the time is up, then stops it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check_command_line.h"
#include "check_report.h"
#include "receiver_thread.h"
#include "status_json.h"
#include "usage_error.h"

namespace {

const char program_name[] = "fixwatch-check";

using clock_type = std::chrono::steady_clock;

// The reading thread's word that an update changed something. Set on the
// reading thread, taken on the main thread.
class update_signal {
public:
    void raise()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            raised_ = true;
        }
        condition_.notify_one();
    }
    // True when raised before `deadline`; lowered again.
    bool wait_until(clock_type::time_point deadline)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        const bool raised = condition_.wait_until(hold, deadline, [this] { return raised_; });
        raised_ = false;
        return raised;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool raised_ = false;
};

// Reads the source until the time is up; with --json, prints each update
// that decoded a position sentence. Returns the receiver as the reading left
// it.
gps_device read_source(const check_command& command)
{
    update_signal updated;
    gps_device seen(command.source);
    receiver_thread reader(command.source, [&updated] { updated.raise(); });
    const clock_type::time_point deadline = clock_type::now() + command.reading_time;
    while (updated.wait_until(deadline)) {
        reader.latest(seen);
        if (command.json && seen.decoded) {
            std::fputs((status_json(seen.receiver) + "\n").c_str(), stdout);
            std::fflush(stdout);
        }
    }
    reader.stop();
    reader.latest(seen);
    return seen;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    check_command command;
    if (const std::optional<int> exit_code =
            answer_on_the_console(program_name, FIXWATCH_VERSION, arguments, check_usage_text(),
                                  parse_check_command_line(arguments, command)))
        return *exit_code;
    const gps_device seen = read_source(command);
    if (!command.json)
        std::fputs(check_report(seen, command.reading_time, clock_type::now()).c_str(), stdout);
    return verdict_of(seen);
}
