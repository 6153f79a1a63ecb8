// Renders the dashboard without a display: a pseudo-terminal plays the GPS
// receiver, each sentence is sent before one frame, and the last frame is
// saved as a PNG. Without a receiver no port is read at all.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "gui.h"
#include "osmesa_context.h"
#include "pty_receiver.h"
#include "usage_error.h"

namespace {

const char usage[] = "usage: fixwatch-snapshot --out FILE.png [--no-receiver] [SENTENCE ...]\n"
                     "\n"
                     "Draws the dashboard off-screen at 1000 by 500 pixels and saves the last\n"
                     "frame as a PNG.\n"
                     "\n"
                     "A pseudo-terminal stands in for the GPS receiver. Each SENTENCE is\n"
                     "sent on it as one line ending in CR LF, then one frame is\n"
                     "drawn, which reads it; the picture is the frame after the last sentence.\n"
                     "Without SENTENCE arguments the lines of standard input are the sentences.\n"
                     "\n"
                     "A frame reads until it finds an RMC sentence ($GPRMC, $GNRMC, ...)\n"
                     "with a right checksum or none: one without it waits for 50 lines of\n"
                     "500 ms each, about 25 s, before it is drawn.\n"
                     "\n"
                     "  --out FILE.png   where to write the picture\n"
                     "  --no-receiver    no receiver: the link caption reads not connected;\n"
                     "                   one frame is drawn and sentences are ignored\n"
                     "  --help           show this text and exit\n"
                     "  --version        show the version and exit\n";

struct options {
    std::string out;
    bool receiver = true;
    std::vector<std::string> sentences;
};

const char program_name[] = "fixwatch-snapshot";

// The arguments into `parsed`; why they cannot be, or "".
std::string parse(const std::vector<std::string>& arguments, options& parsed)
{
    bool receiver_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--out") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return "--out needs a value";
            if (!parsed.out.empty())
                return "--out is given more than once";
            parsed.out = arguments[++i];
        } else if (argument == "--no-receiver") {
            if (receiver_given)
                return "--no-receiver is given more than once";
            receiver_given = true;
            parsed.receiver = false;
        } else if (argument.rfind("--", 0) == 0) {
            return "unexpected argument \"" + argument + "\"";
        } else {
            parsed.sentences.push_back(argument);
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

void draw_frame(osmesa_context& context, gui& dashboard)
{
    context.clear();
    dashboard.draw();
}

// The frame of a receiver whose port cannot be opened, without a port: its
// fields as such an update leaves them.
void draw_without_receiver(osmesa_context& context)
{
    gui dashboard(gps_source{"", find_the_speed});
    dashboard.gps->connected = false;
    dashboard.gps->derive();
    context.clear();
    dashboard.draw_layers();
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

void draw_sentences(osmesa_context& context, const std::vector<std::string>& sentences)
{
    const port_reports_muted muted;
    pty_receiver receiver;
    gui dashboard(gps_source{receiver.path(), find_the_speed});
    for (const std::string& sentence : sentences) {
        receiver.send_line(sentence);
        draw_frame(context, dashboard);
    }
    if (sentences.empty())
        draw_frame(context, dashboard);
}

int snapshot(const options& chosen)
{
    osmesa_context context;
    if (!chosen.receiver)
        draw_without_receiver(context);
    else
        draw_sentences(context,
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
