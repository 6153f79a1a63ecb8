/*
 * Draws the Sentences page: backdrop, plate, window, title, the logged lines and a row of link
 * totals. draw_lines reads the log, which is oldest first, from its end so that the newest line
 * lands on the lowest row, and each line passes through shown_text to be escaped and cut to width.
 * A page::kept_gl_state lives across every draw call in draw_sentences_page.
 */
#include "sentences_page.h"

#include "page_drawing.h"

using page::box;

namespace {

constexpr box plate = {8, 8, 984, 484};
constexpr box window = {18, 52, 964, 398};
constexpr float title_x = 26;
constexpr float title_y = 464;
constexpr float totals_y = 24;

const char continued[] = ">";

void draw_lines(textures& tex, const std::vector<logged_line>& lines)
{
    using namespace sentence_rows;
    // Age 0 is the newest line at newest_y; with a pitch of 19 the oldest of twenty, age 19, sits
    // at 66 + 361 = 427, inside the window.
    for (std::size_t age = 0; age < lines.size(); ++age) {
        const logged_line& line = lines[lines.size() - 1 - age];
        const float y = newest_y + pitch * static_cast<float>(age);
        // Any verdict other than sentence, a cut line included, is drawn in red beside its reason.
        const bool dropped = line.verdict != line_verdict::sentence;
        const page::colour& shade = dropped ? page::red : page::white;
        page::text(tex, reason_x, y, drop_reason(line.verdict), shade);
        page::text(tex, text_x, y, shown_text(line.text), shade);
    }
}

void draw_totals(textures& tex, const link_figures& link)
{
    // One label row, counters three spaces apart, e.g. "Whole 120   Checksum 2   Cut 1   Not NMEA
    // 0".
    const std::string totals = "Whole " + std::to_string(link.sentences) + "   Checksum " +
                               std::to_string(link.dropped_checksum) + "   Cut " +
                               std::to_string(link.dropped_cut) + "   Not NMEA " +
                               std::to_string(link.dropped_not_nmea);
    page::text(tex, title_x, totals_y, totals, page::label);
}

}  // namespace

std::string shown_text(const std::string& line)
{
    using sentence_rows::widest_text;
    const std::string text = escaped_line(line);
    // Example: a 120-character escaped line keeps its first 105 characters plus the one-character
    // mark, 106 in all; exactly 106 is shown whole.
    if (text.size() <= widest_text)
        return text;
    return text.substr(0, widest_text - 1) + continued;
}

void draw_sentences_page(textures& tex, const gps_device& receiver)
{
    const page::kept_gl_state kept;
    page::draw_backdrop(tex);
    page::draw_plate(tex, plate);
    page::draw_window(tex, window);
    page::text(tex, title_x, title_y,
               "Sentences: the last " + std::to_string(sentence_log::kept_lines) +
                   " lines, newest at the bottom",
               page::white);
    draw_lines(tex, receiver.sentences.lines());
    draw_totals(tex, receiver.receiver.link());
}
