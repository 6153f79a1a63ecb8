// Renders a page of the window without a display: a pseudo-terminal plays
// the GPS receiver, the sentences up to each RMC sentence are sent before
// one frame, and the last frame is saved as a PNG. Without a receiver no
// port is read at all.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gps.h"
#include "gui.h"
#include "osmesa_context.h"
#include "pages.h"
#include "pty_receiver.h"
#include "usage_error.h"

namespace {

const char usage[] =
    "usage: fixwatch-snapshot --out FILE.png [--page PAGE] [--live] [--no-receiver]\n"
    "                         [SENTENCE ...]\n"
    "\n"
    "Draws a page of the Fixwatch window off-screen at 1000 by 500 pixels and\n"
    "saves the last frame as a PNG.\n"
    "\n"
    "A pseudo-terminal stands in for the GPS receiver. The SENTENCEs are sent\n"
    "on it as lines ending in CR LF, up to and including each RMC sentence,\n"
    "then one frame is drawn, which reads them; the picture is the frame after\n"
    "the last sentence. Without SENTENCE arguments the lines of standard input\n"
    "are the sentences.\n"
    "\n"
    "A frame reads until it finds an RMC sentence ($GPRMC, $GNRMC, ...)\n"
    "with a right checksum or none: lines after the last one wait for 50\n"
    "lines of 500 ms each, about 25 s, before the last frame is drawn.\n"
    "\n"
    "  --out FILE.png   where to write the picture\n"
    "  --page PAGE      the page to draw: dashboard (the default), satellites\n"
    "                   or sentences\n"
    "  --live           send each RMC sentence and those before it about a\n"
    "                   second after the ones before, as a receiver does once\n"
    "                   a second, so that the rates and times on the\n"
    "                   satellites page read as they would live\n"
    "  --no-receiver    no receiver: the link caption reads not connected;\n"
    "                   one frame is drawn and sentences are ignored\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

// The pages by the names --page takes, in the View menu's order.
struct page_name {
    const char* name;
    window_page shown;
};
const page_name page_names[] = {
    {"dashboard", window_page::dashboard},
    {"satellites", window_page::satellites},
    {"sentences", window_page::sentences},
};

std::optional<window_page> page_named(const std::string& name)
{
    for (const page_name& p : page_names)
        if (name == p.name)
            return p.shown;
    return std::nullopt;
}

struct options {
    std::string out;
    window_page shown = window_page::dashboard;
    bool live = false;
    bool receiver = true;
    std::vector<std::string> sentences;
};

const char program_name[] = "fixwatch-snapshot";

// The arguments into `parsed`; why they cannot be, or "".
std::string parse(const std::vector<std::string>& arguments, options& parsed)
{
    std::vector<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool is_option = argument.rfind("--", 0) == 0;
        if (!is_option) {
            parsed.sentences.push_back(argument);
            continue;
        }
        const bool takes_value = argument == "--out" || argument == "--page";
        if (!takes_value && argument != "--live" && argument != "--no-receiver")
            return "unexpected argument \"" + argument + "\"";
        if (takes_value && (i + 1 == arguments.size() || arguments[i + 1].empty()))
            return argument + " needs a value";
        if (std::find(given.begin(), given.end(), argument) != given.end())
            return argument + " is given more than once";
        given.push_back(argument);
        if (argument == "--out") {
            parsed.out = arguments[++i];
        } else if (argument == "--page") {
            const std::string& name = arguments[++i];
            const std::optional<window_page> shown = page_named(name);
            if (!shown)
                return "--page \"" + name + "\": dashboard, satellites or sentences";
            parsed.shown = *shown;
        } else if (argument == "--live") {
            parsed.live = true;
        } else {
            parsed.receiver = false;
        }
    }
    if (parsed.out.empty())
        return "--out FILE.png is needed";
    return "";
}

std::vector<std::string> read_sentences(std::istream& input)
{
    std::vector<std::string> sentences;
    std::string line;
    while (std::getline(input, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        sentences.push_back(line);
    }
    return sentences;
}

// One frame: the receiver is polled once, then the page shown is drawn from
// what it left.
void draw_frame(osmesa_context& context, gui& dashboard)
{
    context.clear();
    dashboard.gps->gps_update();
    dashboard.draw_page(std::chrono::steady_clock::now());
}

// The frame of a receiver whose port cannot be opened, without a port: its
// fields as such an update leaves them.
void draw_without_receiver(osmesa_context& context, window_page shown)
{
    gui dashboard(gps_source{"", find_the_speed});
    dashboard.shown = shown;
    dashboard.gps->connected = false;
    dashboard.gps->derive();
    context.clear();
    dashboard.draw_page(std::chrono::steady_clock::now());
}

// Standard error sent to /dev/null for the object's lifetime. The link says
// when it opens a port; the pseudo-terminal is this tool's own stand-in for
// the receiver, not a port the user chose, so that is not passed on.
class port_reports_muted {
public:
    port_reports_muted() : saved_(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~port_reports_muted()
    {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    port_reports_muted(const port_reports_muted&) = delete;
    port_reports_muted& operator=(const port_reports_muted&) = delete;

private:
    int saved_;
};

// The sentences as the frames read them: each batch up to and including a
// line that the receiver decodes an RMC sentence from, which ends a frame's
// reading, and whatever follows the last one.
std::vector<std::string> frame_batches(const std::vector<std::string>& sentences)
{
    gps_device reader(gps_source{"", find_the_speed});
    std::vector<std::string> batches;
    std::string batch;
    for (const std::string& sentence : sentences) {
        batch += sentence + "\r\n";
        if (reader.decode_line(sentence + "\r")) {
            batches.push_back(batch);
            batch.clear();
        }
    }
    if (!batch.empty())
        batches.push_back(batch);
    return batches;
}

void draw_sentences(osmesa_context& context, const options& chosen,
                    const std::vector<std::string>& sentences)
{
    const port_reports_muted muted;
    pty_receiver receiver;
    gui dashboard(gps_source{receiver.path(), find_the_speed});
    dashboard.shown = chosen.shown;
    const std::vector<std::string> batches = frame_batches(sentences);
    // A batch may be longer than the line holds: it is fed while the frame
    // reads it. Live, the receiver counts sentences in whole seconds from
    // when it read the first one: the batches after the first are sent half
    // a second into those seconds, so that none falls on the edge of one.
    const auto one_second = std::chrono::milliseconds(1000);
    std::chrono::steady_clock::time_point next_batch;
    for (const std::string& batch : batches) {
        const bool first = &batch == &batches.front();
        if (chosen.live && !first)
            std::this_thread::sleep_until(next_batch);
        receiver.feed(batch);
        draw_frame(context, dashboard);
        receiver.finish_feed();
        next_batch =
            first ? std::chrono::steady_clock::now() + one_second * 3 / 2 : next_batch + one_second;
    }
    if (batches.empty())
        draw_frame(context, dashboard);
}

int snapshot(const options& chosen)
{
    osmesa_context context;
    if (!chosen.receiver)
        draw_without_receiver(context, chosen.shown);
    else
        draw_sentences(context, chosen,
                       chosen.sentences.empty() ? read_sentences(std::cin) : chosen.sentences);
    if (!context.save_png(chosen.out)) {
        std::cerr << "fixwatch-snapshot: cannot write " << chosen.out << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    options chosen;
    if (const std::optional<int> exit_code = answer_on_the_console(
            program_name, FIXWATCH_VERSION, arguments, usage, parse(arguments, chosen)))
        return *exit_code;
    return snapshot(chosen);
}
