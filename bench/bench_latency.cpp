// Fixwatch beside other GPS display programs, on one private X server and
// one receiver capture. Each program is given as a shell command, started
// with PORT (and FIXWATCH_COM5) naming a pseudo-terminal that plays the
// receiver; a program may come with a daemon command that reads PORT and
// feeds it. The programs take turns, round after round, and for each the
// table gives the median and 90th percentile of:
// - the delay from the write of the RMC sentence's last byte to the next
//   damage of the program's window, both on the monotonic clock;
// - the CPU time of the program and its daemon per minute of feeding;
// - its anonymous memory after the feeding;
// - the time from exec to its window being mapped, and to its first content
//   on screen with a fix already waiting on the line;
// - without a receiver (the port missing), its CPU use and frames a second.
// Frames are seen as X DAMAGE events on the window and its descendants, so
// nothing reads the screen back.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pty_receiver.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const int bytes_per_second = 480;
const std::size_t chunk = 8;
const auto idle_measured = 5s;
// Damage closer together than this belongs to one frame.
const auto same_frame = 2ms;
const char missing_port[] = "/dev/null/no-receiver";
// Tall enough for the tallest of the programs' windows: what lies off the
// screen is never drawn, so it is never damaged.
const char screen[] = "1920x1200x24";

struct program_spec {
    std::string name;
    std::string command;
    std::string daemon;
    // The size of the window that carries the frames; 0 by 0 for the whole
    // window tree.
    int content_width = 0;
    int content_height = 0;
    bool idle = false;
    bool reference = false;
};

struct options {
    std::string capture;
    int rounds = 3;
    int seconds = 60;
    int starts = 5;
    std::vector<program_spec> programs;
};

// The samples of one measure for one program.
using samples = std::vector<double>;
struct results {
    samples latency_ms, cpu_per_minute_s, anonymous_mib, mapped_ms, content_ms, idle_cores,
        idle_frames;
};

// --- the receiver's bytes ----------------------------------------------------

// The capture's sentences grouped by fix: each group ends with its RMC line.
std::vector<std::string> read_cycles(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> cycles(1);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        cycles.back() += line + "\r\n";
        if (line.compare(0, 6, "$GPRMC") == 0)
            cycles.emplace_back();
    }
    cycles.pop_back();
    if (cycles.empty())
        throw std::runtime_error("no $GPRMC sentence in " + path);
    return cycles;
}

// --- processes ---------------------------------------------------------------

child_process spawn(const std::string& command, const std::string& port)
{
    // The table is the output; what the programs say would break it up.
    return child_process(child_command({"/bin/sh", "-c", command})
                             .set("PORT", port)
                             .set("FIXWATCH_COM5", port)
                             .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                             .redirect(STDERR_FILENO, "/dev/null", O_WRONLY));
}

double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto after_name = text.rfind(')');
    if (after_name == std::string::npos)
        return 0;
    // Fields from the state on: utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            user = std::stoull(field);
        if (i == 13)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double anonymous_mib(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double kib = 0;
    while (rollup >> key) {
        if (key == "Anonymous:") {
            rollup >> kib;
            break;
        }
    }
    return kib / 1024;
}

// --- the X server's view -------------------------------------------------------

int ignore_error(Display*, XErrorEvent*)
{
    return 0;
}

// Watches the windows of whatever program runs: top-level windows as they
// are mapped, and damage to them and their descendants.
class window_watch {
public:
    explicit window_watch(const std::string& display_name)
        : display_(XOpenDisplay(display_name.c_str()))
    {
        if (!display_ || !XDamageQueryExtension(display_, &damage_event_, &damage_error_))
            throw std::runtime_error("no X server with the DAMAGE extension");
        XSetErrorHandler(ignore_error);
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~window_watch() { XCloseDisplay(display_); }

    void expect_content(int width, int height)
    {
        content_width_ = width;
        content_height_ = height;
    }

    // Forgets the windows seen so far: the next program starts.
    void reset()
    {
        for (const auto& entry : damages_)
            XDamageDestroy(display_, entry.second);
        damages_.clear();
        mapped_at_.reset();
        content_.clear();
        drain(clock_type::now());
    }

    // Handles the events that arrive until the time given.
    void run_until(clock_type::time_point until)
    {
        while (true) {
            drain(clock_type::now());
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
            if (left.count() <= 0)
                return;
            pollfd request = {ConnectionNumber(display_), POLLIN, 0};
            poll(&request, 1, static_cast<int>(left.count()) + 1);
        }
    }

    std::optional<clock_type::time_point> mapped_at() const { return mapped_at_; }
    // When content was drawn, one entry per frame.
    const std::vector<clock_type::time_point>& content() const { return content_; }

    std::optional<clock_type::time_point> first_content_after(clock_type::time_point moment) const
    {
        const auto found = std::upper_bound(content_.begin(), content_.end(), moment);
        if (found == content_.end())
            return std::nullopt;
        return *found;
    }

private:
    void drain(clock_type::time_point now)
    {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event, now);
        }
    }

    void handle(const XEvent& event, clock_type::time_point now)
    {
        if (event.type == damage_event_ + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display_, damage.damage, None, None);
            if (is_content(damage.drawable) &&
                (content_.empty() || now - content_.back() > same_frame))
                content_.push_back(now);
        } else if (event.type == MapNotify) {
            handle_map(event.xmap, now);
        }
    }

    // Every top-level window the program maps is watched with all that it
    // holds; the first one mapped counts as the window appearing.
    void handle_map(const XMapEvent& map, clock_type::time_point now)
    {
        const bool top = map.event == DefaultRootWindow(display_);
        if (top && map.override_redirect)
            return;
        if (top && !mapped_at_)
            mapped_at_ = now;
        if (top || damages_.count(map.event))
            watch_tree(map.window);
    }

    bool is_content(Window drawable)
    {
        if (!content_width_)
            return true;
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, drawable, &attributes) &&
               attributes.width == content_width_ && attributes.height == content_height_;
    }

    void watch_tree(Window id)
    {
        if (!damages_.count(id)) {
            damages_[id] = XDamageCreate(display_, id, XDamageReportNonEmpty);
            XSelectInput(display_, id, SubstructureNotifyMask);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, id, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i)
            watch_tree(children[i]);
        if (children)
            XFree(children);
    }

    Display* display_;
    int damage_event_ = 0;
    int damage_error_ = 0;
    int content_width_ = 0;
    int content_height_ = 0;
    std::map<Window, Damage> damages_;
    std::optional<clock_type::time_point> mapped_at_;
    std::vector<clock_type::time_point> content_;
};

double ms_between(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// --- one program's turn --------------------------------------------------------

class turn {
public:
    turn(const program_spec& program, const std::vector<std::string>& cycles, window_watch& watch,
         results& out)
        : program_(program), cycles_(cycles), watch_(watch), out_(out)
    {
        watch_.expect_content(program.content_width, program.content_height);
    }

    void measure(int starts, int seconds)
    {
        pty_receiver line;
        std::optional<child_process> daemon;
        if (!program_.daemon.empty()) {
            daemon = spawn(program_.daemon, line.path());
            std::this_thread::sleep_for(1s);
        }
        for (int i = 0; i < starts; ++i)
            start_up(line);
        feed(line, daemon, seconds);
        if (daemon)
            daemon->stop(2s);
        if (program_.idle)
            idle();
    }

private:
    // Exec to window mapped and to first content, a fix waiting on the line.
    void start_up(pty_receiver& line)
    {
        line.send(cycles_[0]);
        std::this_thread::sleep_for(200ms);
        watch_.reset();
        const auto exec = clock_type::now();
        child_process client = spawn(program_.command, line.path());
        wait_for_content(exec + 30s);
        if (watch_.mapped_at())
            out_.mapped_ms.push_back(ms_between(exec, *watch_.mapped_at()));
        if (!watch_.content().empty())
            out_.content_ms.push_back(ms_between(exec, watch_.content().front()));
        client.stop(2s);
        watch_.run_until(clock_type::now() + 300ms);
    }

    void wait_for_content(clock_type::time_point limit)
    {
        while (watch_.content().empty() && clock_type::now() < limit)
            watch_.run_until(std::min(limit, clock_type::now() + 10ms));
    }

    // One cycle of the capture a second at the line's pace.
    void feed(pty_receiver& line, std::optional<child_process>& daemon, int seconds)
    {
        watch_.reset();
        child_process client = spawn(program_.command, line.path());
        wait_for_content(clock_type::now() + 30s);
        watch_.run_until(clock_type::now() + 2s);
        auto cpu = [&] {
            return cpu_seconds(client.pid()) + (daemon ? cpu_seconds(daemon->pid()) : 0);
        };
        const double cpu_start = cpu();
        const auto start = clock_type::now();
        std::vector<clock_type::time_point> rmc_ends;
        for (int second = 0; second < seconds; ++second)
            rmc_ends.push_back(send_cycle(line, cycles_[second % cycles_.size()],
                                          start + std::chrono::seconds(second)));
        watch_.run_until(start + std::chrono::seconds(seconds));
        const double cpu_used = cpu() - cpu_start;
        out_.cpu_per_minute_s.push_back(cpu_used * 60 / seconds);
        out_.anonymous_mib.push_back(anonymous_mib(client.pid()));
        for (std::size_t i = 0; i < rmc_ends.size(); ++i) {
            const auto shown = watch_.first_content_after(rmc_ends[i]);
            const auto next = start + std::chrono::seconds(i + 1);
            if (shown && *shown < next)
                out_.latency_ms.push_back(ms_between(rmc_ends[i], *shown));
        }
        client.stop(2s);
    }

    // Sends the bytes paced from the given moment on; returns when the last
    // byte of the RMC sentence, which ends the cycle, went out.
    clock_type::time_point send_cycle(pty_receiver& line, const std::string& bytes,
                                      clock_type::time_point from)
    {
        clock_type::time_point sent_at = from;
        for (std::size_t sent = 0; sent < bytes.size(); sent += chunk) {
            watch_.run_until(from + std::chrono::microseconds(sent * 1000000 / bytes_per_second));
            line.send(bytes.substr(sent, chunk));
            sent_at = clock_type::now();
        }
        return sent_at;
    }

    void idle()
    {
        watch_.reset();
        child_process client = spawn(program_.command, missing_port);
        wait_for_content(clock_type::now() + 30s);
        watch_.run_until(clock_type::now() + 1s);
        const double cpu_start = cpu_seconds(client.pid());
        const std::size_t frames_start = watch_.content().size();
        const auto start = clock_type::now();
        watch_.run_until(start + idle_measured);
        const double wall = std::chrono::duration<double>(clock_type::now() - start).count();
        out_.idle_cores.push_back((cpu_seconds(client.pid()) - cpu_start) / wall);
        out_.idle_frames.push_back(static_cast<double>(watch_.content().size() - frames_start) /
                                   wall);
        client.stop(2s);
    }

    const program_spec& program_;
    const std::vector<std::string>& cycles_;
    window_watch& watch_;
    results& out_;
};

// --- the table -------------------------------------------------------------------

double percentile(samples values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) +
                                           0.5)];
}

std::string cell(const samples& values, const char* format)
{
    if (values.empty())
        return "–";
    char text[64];
    const std::string both = std::string(format) + " / " + format;
    std::snprintf(text, sizeof text, both.c_str(), percentile(values, 0.5),
                  percentile(values, 0.9));
    return text;
}

std::string ratio(const samples& values, const samples& reference)
{
    if (values.empty() || reference.empty() || percentile(reference, 0.5) == 0)
        return "–";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", percentile(values, 0.5) / percentile(reference, 0.5));
    return text;
}

struct measure {
    const char* title;
    samples results::*values;
    const char* format;
};

const measure measures[] = {
    {"last byte of $GPRMC → window damaged (ms)", &results::latency_ms, "%.1f"},
    {"CPU per minute, with its daemon (s)", &results::cpu_per_minute_s, "%.2f"},
    {"anonymous memory after the feed (MiB)", &results::anonymous_mib, "%.1f"},
    {"exec → window mapped (ms)", &results::mapped_ms, "%.0f"},
    {"exec → first content on screen, data waiting (ms)", &results::content_ms, "%.0f"},
    {"no receiver: CPU (cores)", &results::idle_cores, "%.2f"},
    {"no receiver: frames a second", &results::idle_frames, "%.0f"},
};

void print_table(const options& chosen, const std::vector<results>& all)
{
    const auto reference = std::find_if(chosen.programs.begin(), chosen.programs.end(),
                                        [](const program_spec& p) { return p.reference; });
    std::printf("\nmedian / p90 of each measure; ratios are of the medians\n\n| measure |");
    for (const program_spec& program : chosen.programs)
        std::printf(" %s |", program.name.c_str());
    for (const program_spec& program : chosen.programs)
        if (reference != chosen.programs.end() && !program.reference)
            std::printf(" %s ÷ %s |", program.name.c_str(), reference->name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < chosen.programs.size(); ++i)
        std::printf("---|");
    for (const program_spec& program : chosen.programs)
        if (reference != chosen.programs.end() && !program.reference)
            std::printf("---|");
    std::printf("\n");
    for (const measure& row : measures) {
        std::printf("| %s |", row.title);
        for (const results& program : all)
            std::printf(" %s |", cell(program.*row.values, row.format).c_str());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (reference != chosen.programs.end() && !chosen.programs[i].reference)
                std::printf(" %s |", ratio(all[i].*row.values,
                                           all[reference - chosen.programs.begin()].*row.values)
                                         .c_str());
        std::printf("\n");
    }
}

// --- the command line --------------------------------------------------------------

const char usage[] =
    "usage: bench_latency --capture FILE [--rounds N] [--seconds N] [--starts N]\n"
    "                     (--program NAME COMMAND [--daemon COMMAND] [--content W H]\n"
    "                      [--idle] [--reference])...\n"
    "COMMAND runs under /bin/sh with PORT naming the receiver's line.\n";

options parse(int argc, char** argv)
{
    options chosen;
    auto need = [&](int& i, int count) {
        if (i + count >= argc)
            throw std::runtime_error(std::string("missing value after ") + argv[i]);
    };
    auto last = [&]() -> program_spec& {
        if (chosen.programs.empty())
            throw std::runtime_error("an option for a program before any --program");
        return chosen.programs.back();
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--capture") {
            need(i, 1);
            chosen.capture = argv[++i];
        } else if (option == "--rounds" || option == "--seconds" || option == "--starts") {
            need(i, 1);
            const int value = std::atoi(argv[++i]);
            (option == "--rounds"    ? chosen.rounds
             : option == "--seconds" ? chosen.seconds
                                     : chosen.starts) = value;
        } else if (option == "--program") {
            need(i, 2);
            program_spec program;
            program.name = argv[++i];
            program.command = argv[++i];
            chosen.programs.push_back(program);
        } else if (option == "--daemon") {
            need(i, 1);
            last().daemon = argv[++i];
        } else if (option == "--content") {
            need(i, 2);
            last().content_width = std::atoi(argv[++i]);
            last().content_height = std::atoi(argv[++i]);
        } else if (option == "--idle") {
            last().idle = true;
        } else if (option == "--reference") {
            last().reference = true;
        } else {
            throw std::runtime_error("unknown option " + option);
        }
    }
    if (chosen.capture.empty() || chosen.programs.empty() || chosen.rounds < 1 ||
        chosen.seconds < 3)
        throw std::runtime_error("a capture and at least one program are needed");
    return chosen;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const options chosen = parse(argc, argv);
        const std::vector<std::string> cycles = read_cycles(chosen.capture);
        virtual_display display(screen);
        window_watch watch(display.name());
        std::vector<results> all(chosen.programs.size());
        for (int round = 1; round <= chosen.rounds; ++round) {
            for (std::size_t i = 0; i < chosen.programs.size(); ++i) {
                std::fprintf(stderr, "round %d of %d: %s\n", round, chosen.rounds,
                             chosen.programs[i].name.c_str());
                turn(chosen.programs[i], cycles, watch, all[i])
                    .measure(chosen.starts, chosen.seconds);
            }
        }
        print_table(chosen, all);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n%s", error.what(), usage);
        return 1;
    }
}
