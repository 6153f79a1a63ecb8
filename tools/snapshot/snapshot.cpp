// Renders the dashboard without a display: a pseudo-terminal plays the GPS
// receiver on "\\.\COM5", each sentence is sent before one frame, and the
// last frame is saved as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "gui.h"
#include "licence.h"
#include "osmesa_context.h"
#include "pty_receiver.h"

namespace {

const char usage[] = "usage: fixwatch-snapshot --out FILE.png [--no-receiver] [SENTENCE ...]\n"
                     "\n"
                     "Draws the dashboard off-screen at 1000 by 500 pixels and saves the last\n"
                     "frame as a PNG.\n"
                     "\n"
                     "A pseudo-terminal stands in for the GPS receiver on \\\\.\\COM5. Each\n"
                     "SENTENCE is sent on it as one line ending in CR LF, then one frame is\n"
                     "drawn, which reads it; the picture is the frame after the last sentence.\n"
                     "Without SENTENCE arguments the lines of standard input are the sentences.\n"
                     "\n"
                     "A frame reads until it finds an RMC sentence ($GPRMC, $GNRMC, ...)\n"
                     "with a right checksum or none: one without it waits for 50 lines of\n"
                     "500 ms each, about 25 s, before it is drawn.\n"
                     "\n"
                     "  --out FILE.png   where to write the picture\n"
                     "  --no-receiver    leave the port missing: the link caption reads not\n"
                     "                   connected; one frame is drawn and sentences are ignored\n"
                     "  --help           show this text and exit\n"
                     "  --version        show the version and exit\n";

// A path that can never be opened, since /dev/null is not a directory.
const char missing_port[] = "/dev/null/fixwatch-no-receiver";

struct options {
    std::string out;
    bool receiver = true;
    std::vector<std::string> sentences;
};

std::optional<options> parse(int argc, char** argv)
{
    options parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc)
            parsed.out = argv[++i];
        else if (argument == "--no-receiver")
            parsed.receiver = false;
        else if (argument.rfind("--", 0) == 0)
            return std::nullopt;
        else
            parsed.sentences.push_back(argument);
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

void draw_frame(osmesa_context& context, gui& dashboard)
{
    context.clear();
    dashboard.draw();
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
        draw_frame(context, dashboard);
    } else {
        const std::vector<std::string> sentences =
            chosen.sentences.empty() ? read_sentences(std::cin) : chosen.sentences;
        for (const std::string& sentence : sentences) {
            receiver->send_line(sentence);
            draw_frame(context, dashboard);
        }
        if (sentences.empty())
            draw_frame(context, dashboard);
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
