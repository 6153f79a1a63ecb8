// Renders a page of the window without a display: a pseudo-terminal plays
// the GPS receiver on "\\.\COM5", the sentences up to each RMC sentence are
// sent before one frame, and the last frame is saved as a PNG.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gps.h"
#include "gui.h"
#include "licence.h"
#include "osmesa_context.h"
#include "pty_receiver.h"
#include "satellites_page.h"
#include "sentences_page.h"

namespace {

const char usage[] =
    "usage: fixwatch-snapshot --out FILE.png [--page PAGE] [--live] [--no-receiver]\n"
    "                         [SENTENCE ...]\n"
    "\n"
    "Draws a page of the Fixwatch window off-screen at 1000 by 500 pixels and\n"
    "saves the last frame as a PNG.\n"
    "\n"
    "A pseudo-terminal stands in for the GPS receiver on \\\\.\\COM5. The\n"
    "SENTENCEs are sent on it as lines ending in CR LF, up to and including\n"
    "each RMC sentence, then one frame is drawn, which reads them; the picture\n"
    "is the frame after the last sentence. Without SENTENCE arguments the\n"
    "lines of standard input are the sentences.\n"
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
    "  --no-receiver    leave the port missing: the link caption reads not\n"
    "                   connected; one frame is drawn and sentences are ignored\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

// A path that can never be opened, since /dev/null is not a directory.
const char missing_port[] = "/dev/null/fixwatch-no-receiver";

enum class page_choice { dashboard, satellites, sentences };

struct page_name {
    const char* name;
    page_choice shown;
};
const page_name page_names[] = {
    {"dashboard", page_choice::dashboard},
    {"satellites", page_choice::satellites},
    {"sentences", page_choice::sentences},
};

std::optional<page_choice> page_named(const std::string& name)
{
    for (const page_name& p : page_names)
        if (name == p.name)
            return p.shown;
    return std::nullopt;
}

struct options {
    std::string out;
    page_choice shown = page_choice::dashboard;
    bool live = false;
    bool receiver = true;
    std::vector<std::string> sentences;
};

std::optional<options> parse(int argc, char** argv)
{
    options parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc) {
            parsed.out = argv[++i];
        } else if (argument == "--page" && i + 1 < argc) {
            const std::optional<page_choice> shown = page_named(argv[++i]);
            if (!shown)
                return std::nullopt;
            parsed.shown = *shown;
        } else if (argument == "--live") {
            parsed.live = true;
        } else if (argument == "--no-receiver") {
            parsed.receiver = false;
        } else if (argument.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            parsed.sentences.push_back(argument);
        }
    }
    if (parsed.out.empty())
        return std::nullopt;
    return parsed;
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

// One frame: the receiver is polled once, then the page is drawn from it.
void draw_frame(osmesa_context& context, gui& dashboard, page_choice shown)
{
    context.clear();
    switch (shown) {
    case page_choice::dashboard:
        dashboard.draw();
        break;
    case page_choice::satellites:
        dashboard.gps->gps_update();
        draw_satellites_page(dashboard.tex, *dashboard.gps, std::chrono::steady_clock::now());
        break;
    case page_choice::sentences:
        dashboard.gps->gps_update();
        draw_sentences_page(dashboard.tex, *dashboard.gps);
        break;
    }
}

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

int snapshot(const options& chosen)
{
    std::optional<pty_receiver> receiver;
    if (chosen.receiver) {
        receiver.emplace();
        setenv("FIXWATCH_COM5", receiver->path().c_str(), 1);
    } else {
        setenv("FIXWATCH_COM5", missing_port, 1);
    }

    osmesa_context context;
    gui dashboard;
    if (!receiver) {
        draw_frame(context, dashboard, chosen.shown);
    } else {
        const std::vector<std::string> batches =
            frame_batches(chosen.sentences.empty() ? read_sentences(std::cin) : chosen.sentences);
        // A batch may be longer than the line holds: it is fed while the
        // frame reads it. Live, the receiver counts sentences in whole seconds from when it
        // read the first one: the batches after the first are sent half a
        // second into those seconds, so that none falls on the edge of one.
        const auto one_second = std::chrono::milliseconds(1000);
        std::chrono::steady_clock::time_point next_batch;
        for (const std::string& batch : batches) {
            const bool first = &batch == &batches.front();
            if (chosen.live && !first)
                std::this_thread::sleep_until(next_batch);
            receiver->feed(batch);
            draw_frame(context, dashboard, chosen.shown);
            receiver->finish_feed();
            next_batch = first ? std::chrono::steady_clock::now() + one_second * 3 / 2
                               : next_batch + one_second;
        }
        if (batches.empty())
            draw_frame(context, dashboard, chosen.shown);
    }
    if (!context.save_png(chosen.out)) {
        std::cerr << "fixwatch-snapshot: cannot write " << chosen.out << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << usage;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << "fixwatch-snapshot " FIXWATCH_VERSION "\n" << licence_notice;
            return 0;
        }
    }
    const std::optional<options> chosen = parse(argc, argv);
    if (!chosen) {
        std::cerr << usage;
        return 2;
    }
    return snapshot(*chosen);
}
