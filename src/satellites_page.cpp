/*
 * Draws the satellites page from a receiver_status: a sky plot placing each satellite by elevation
 * and azimuth, signal bars, a count per system, the fix figures and the link figures, each on its
 * own plate. draw_satellites_page copies the satellite table once into page order, by each
 * system's rank in system_looks, and hands that one copy to the sky, the bars and the systems
 * plate so all three agree. The fix and link plates read the status directly with the same `now`,
 * so the wait for a first fix and the age of the last sentence grow from frame to frame. Positions
 * are in units where y grows upward, so a plate's top edge is its y plus its h.
 */
#include "satellites_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "layout.h"

using clock_type = std::chrono::steady_clock;
using page::box;
using page::colour;

namespace {

// Okabe and Ito's palette, which stays apart for the common kinds of colour
// blindness, in the order the page lists the systems. GPS takes the
// palette's sky blue rather than its blue, which is too dark on the glass.
struct system_look {
    gnss_system system;
    const char* name;
    colour shade;
};
// The order of these rows sets the order of systems everywhere on the page: the sort of the table,
// the bars and the systems plate all follow it.
const system_look system_looks[] = {
    {gnss_system::gps, "GPS", {86 / 255.0f, 180 / 255.0f, 233 / 255.0f}},
    {gnss_system::glonass, "GLONASS", {213 / 255.0f, 94 / 255.0f, 0}},
    {gnss_system::galileo, "Galileo", {0, 158 / 255.0f, 115 / 255.0f}},
    {gnss_system::beidou, "BeiDou", {230 / 255.0f, 159 / 255.0f, 0}},
    {gnss_system::qzss, "QZSS", {204 / 255.0f, 121 / 255.0f, 167 / 255.0f}},
    {gnss_system::sbas, "SBAS", {160 / 255.0f, 160 / 255.0f, 160 / 255.0f}},
    {gnss_system::navic, "NavIC", {240 / 255.0f, 228 / 255.0f, 66 / 255.0f}},
};

// A linear search for the system's row in system_looks. A system not in the table ranks one past
// the end, so it sorts after every listed system, and system_colour and system_name fall back to
// white and an empty name.
std::size_t system_rank(gnss_system system)
{
    for (std::size_t rank = 0; rank < std::size(system_looks); ++rank)
        if (system_looks[rank].system == system)
            return rank;
    return std::size(system_looks);
}

// The plates of the page.
constexpr box sky_plate = {8, 8, 340, 484};
// Each box is x, y, width, height. The sky plate runs up the left side. The systems, fix and link
// plates share a row along the bottom, with the bars plate above them.
constexpr box bars_plate = {356, 222, 636, 270};
constexpr box systems_plate = {356, 8, 210, 206};
constexpr box fix_plate = {574, 8, 208, 206};
constexpr box link_plate = {790, 8, 202, 206};

// Text inside a plate: titles along its top, lines below them.
constexpr float plate_margin = 14;
constexpr float title_drop = 28;
constexpr float first_line_drop = 50;
constexpr float line_pitch = 20;

// Titles hang from the plate's top. For the fix plate (y 8, h 206) the title's corner is at 214 −
// 28 = 186.
float title_y(const box& plate)
{
    return plate.y + plate.h - title_drop;
}

float line_y(const box& plate, int line)
{
    return plate.y + plate.h - first_line_drop - line_pitch * static_cast<float>(line);
}

void title(textures& tex, const box& plate, const std::string& words)
{
    page::text(tex, plate.x + plate_margin, title_y(plate), words, page::white);
}

// A label on the left of a plate's line and its value on the right.
void labelled_line(textures& tex, const box& plate, int line, const std::string& label,
                   const std::string& value, const colour& value_colour = page::white)
{
    const float y = line_y(plate, line);
    page::text(tex, plate.x + plate_margin, y, label, page::label);
    // The value is right-aligned at the inner margin, so figures of different widths line up on
    // their last character.
    page::text_right(tex, plate.x + plate.w - plate_margin, y, value, value_colour);
}

std::string formatted(const char* format, double value)
{
    char text[32];
    // snprintf cuts anything longer to fit the 32-character buffer and still ends it with a
    // terminator.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string optional_number(const std::optional<double>& value, const char* format)
{
    // An empty value shows as a dash, as the other empty fields on the page do.
    return value ? formatted(format, *value) : "-";
}

// --- The sky plot.

constexpr float satellite_radius = 7;
constexpr float open_ring_width = 2.5f;
// Text cells put digits' ink from 4 to 14 units above their corner.
constexpr float digits_middle = 9;

// Elevation rings: the horizon, 30 and 60 degrees.
const int elevation_rings[] = {0, 30, 60};

const colour plot_lines = page::green;
// Rings are drawn at 0.55 alpha and the crosshair at half that, over dark glass of 0.78.
constexpr float plot_line_alpha = 0.55f;
constexpr float plot_glass_alpha = 0.78f;

struct compass_letter {
    const char* letter;
    float dx, dy;  // from the plot's centre to the letter's middle
};
const compass_letter compass_letters[] = {
    {"N", 0, sky_plot::horizon_radius + 14},
    {"S", 0, -sky_plot::horizon_radius - 14},
    {"E", sky_plot::horizon_radius + 12, 0},
    {"W", -sky_plot::horizon_radius - 12, 0},
};

// Where the elevation of a ring is written: just above it, right of north.
sky_plot::point ring_label_place(int elevation)
{
    using namespace sky_plot;
    // A ring's radius shrinks linearly with elevation. At 30 degrees it is 60/90, two thirds of
    // the horizon radius, and 90 degrees would be the centre. The label sits one unit above the
    // ring's top, three right of the north line.
    const float radius = horizon_radius * static_cast<float>(90 - elevation) / 90;
    return {centre_x + 3, centre_y + radius + 1};
}

void draw_plot_frame(textures& tex)
{
    using namespace sky_plot;
    // Dark glass, as the dashboard's compass dial: the map barely shows.
    page::fill_disc(centre_x, centre_y, horizon_radius, {0, 0, 0}, plot_glass_alpha);
    // The horizon ring is drawn 2 wide and gets no label. The 30 and 60 degree rings are 1 wide
    // and labelled.
    for (int elevation : elevation_rings) {
        const float radius = horizon_radius * static_cast<float>(90 - elevation) / 90;
        page::draw_ring(centre_x, centre_y, radius, elevation == 0 ? 2 : 1, plot_lines,
                        plot_line_alpha);
        const point label = ring_label_place(elevation);
        if (elevation > 0)
            page::text(tex, label.x, label.y, std::to_string(elevation), page::label);
    }
    // The two crosshair lines cross at the centre and run from edge to edge of the horizon ring.
    const float thin = 1;
    page::fill_box({centre_x - horizon_radius, centre_y - thin / 2, 2 * horizon_radius, thin},
                   plot_lines, plot_line_alpha / 2);
    page::fill_box({centre_x - thin / 2, centre_y - horizon_radius, thin, 2 * horizon_radius},
                   plot_lines, plot_line_alpha / 2);
    // Each letter is one character wide and centred on its x. It is lowered by digits_middle so
    // the middle of its ink lands on the point. N goes up and E to the right, matching position().
    for (const compass_letter& l : compass_letters)
        page::text(tex, page::centred_text_left(centre_x + l.dx, 1),
                   centre_y + l.dy - digits_middle, l.letter, page::white);
}

void draw_satellite_mark(float x, float y, const colour& shade, bool used)
{
    if (used)
        page::fill_disc(x, y, satellite_radius, shade);
    else
        page::draw_ring(x, y, satellite_radius - open_ring_width / 2, open_ring_width, shade);
}

// Where a number's ink lies: digits cover 4 to 14 units above the text's
// corner, 8 units a digit.
struct ink_box {
    float left, bottom, right, top;
    bool overlaps(const ink_box& other) const
    {
        // The test is strict, so two boxes that only share an edge do not count as covering each
        // other.
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
};

ink_box number_ink(float x, float y, std::size_t digits)
{
    // The box reaches one unit past the 4-to-14 ink above and below, so numbers that clear each
    // other keep a small gap.
    return {x, y + 3, x + layout::glyph_advance * static_cast<float>(digits), y + 15};
}

// A satellite's number goes beside its disc: to the right, else to the
// left, above, below or at a corner, whichever first clears every disc and
// the numbers placed before it, or where it covers the fewest of them.
sky_plot::point number_place(sky_plot::point at, std::size_t digits,
                             const std::vector<ink_box>& taken)
{
    const float width = layout::glyph_advance * static_cast<float>(digits);
    const float gap = satellite_radius + 1;
    // Beside, above and below first, then at the corners of the disc's
    // square; the ink of digits starts 3 units above a text's corner and
    // ends 15 above it.
    const float corner_gap = satellite_radius;
    // The first two places put the digits' middle level with the disc's centre. Above puts the
    // ink's bottom at at.y + gap, just over the disc. Below puts the ink's top at at.y − gap. The
    // four corners do the same from a square the disc's radius out.
    const sky_plot::point places[] = {
        {at.x + gap, at.y - digits_middle},
        {at.x - gap - width, at.y - digits_middle},
        {at.x - width / 2, at.y + gap - 3},
        {at.x - width / 2, at.y - gap - 15},
        {at.x + corner_gap, at.y + corner_gap - 3},
        {at.x + corner_gap, at.y - corner_gap - 15},
        {at.x - corner_gap - width, at.y + corner_gap - 3},
        {at.x - corner_gap - width, at.y - corner_gap - 15},
    };
    const sky_plot::point* best = &places[0];
    long fewest = -1;
    for (const sky_plot::point& place : places) {
        const ink_box ink = number_ink(place.x, place.y, digits);
        const long overlaps = std::count_if(
            taken.begin(), taken.end(), [&](const ink_box& other) { return ink.overlaps(other); });
        // fewest starts at −1, so the first place is taken before any comparison. After that, only
        // a strictly smaller count replaces it, so ties keep the earlier place, and a number clear
        // on the right always goes there.
        if (fewest < 0 || overlaps < fewest) {
            best = &place;
            fewest = overlaps;
        }
    }
    return *best;
}

// The satellites' discs, then their numbers over them.
void draw_sky(textures& tex, const std::vector<satellite>& table)
{
    // placed and discs run in parallel: entry i of each belongs to the same satellite.
    std::vector<satellite> placed;
    std::vector<sky_plot::point> discs;
    std::vector<ink_box> taken;
    // The ring labels go into taken first, so satellite numbers step around them.
    for (int elevation : elevation_rings) {
        const sky_plot::point label = ring_label_place(elevation);
        if (elevation > 0)
            taken.push_back(number_ink(label.x, label.y, std::to_string(elevation).size()));
    }
    for (const satellite& s : table) {
        // A satellite lacking elevation or azimuth has no place in the plot; draw_sky_key counts
        // these.
        if (!s.elevation || !s.azimuth)
            continue;
        const sky_plot::point at = sky_plot::position(*s.elevation, *s.azimuth);
        draw_satellite_mark(at.x, at.y, system_colour(s.system), s.used);
        placed.push_back(s);
        discs.push_back(at);
        // Each disc enters taken as its square before any number is placed. So every number avoids
        // every disc, including discs that come later in the table.
        taken.push_back({at.x - satellite_radius, at.y - satellite_radius, at.x + satellite_radius,
                         at.y + satellite_radius});
    }
    // Numbers are placed in table order and each adds its own ink to taken, so later numbers avoid
    // earlier ones. All numbers are drawn after all discs, so they sit on top.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::string number = std::to_string(placed[i].svid);
        const sky_plot::point place = number_place(discs[i], number.size(), taken);
        taken.push_back(number_ink(place.x, place.y, number.size()));
        page::text(tex, place.x, place.y, number, page::white);
    }
}

// Under the plot: what filled and open mean, and how many satellites have
// no place in the sky yet.
void draw_sky_key(textures& tex, const std::vector<satellite>& table)
{
    // The key sits 40 above the sky plate's bottom, below the plot. The count of unplaced
    // satellites goes under it, 12 above the bottom.
    const float y = sky_plate.y + 40;
    const float x = sky_plate.x + plate_margin + satellite_radius;
    draw_satellite_mark(x, y, page::white, true);
    page::text(tex, x + 14, y - digits_middle, "used", page::label);
    draw_satellite_mark(x + 90, y, page::white, false);
    page::text(tex, x + 104, y - digits_middle, "not used", page::label);
    const auto unplaced = std::count_if(
        table.begin(), table.end(), [](const satellite& s) { return !s.elevation || !s.azimuth; });
    if (unplaced > 0)
        page::text(tex, sky_plate.x + plate_margin, sky_plate.y + 12,
                   std::to_string(unplaced) + " without a place", page::label);
}

// --- The signal bars.

constexpr float widest_pitch = 26;
// Between two systems' bars a gap of this part of a pitch.
constexpr float system_gap = 0.6f;
constexpr float bar_fill = 0.7f;
constexpr float outline_width = 1.5f;
constexpr float label_row_pitch = 17;

float bar_top(int signal)
{
    using namespace signal_bars;
    // A signal above full_scale is drawn at full_scale, so a strong signal does not run past the
    // top of the bar area.
    return baseline + units_per_db_hz * static_cast<float>(std::min(signal, full_scale));
}

void draw_bar_scale(textures& tex)
{
    using namespace signal_bars;
    const float width = area_right - area_left + 6;
    // Grid lines run every 10 dB-Hz from 0 to full_scale. The zero line lies on the baseline and
    // is drawn brighter, at 0.5 against 0.12.
    for (int db_hz = 0; db_hz <= full_scale; db_hz += 10) {
        const float y = bar_top(db_hz);
        page::fill_box({area_left - 4, y, width, 1}, page::white, db_hz == 0 ? 0.5f : 0.12f);
        page::text_right(tex, area_left - 8, y - digits_middle, std::to_string(db_hz), page::label);
    }
}

// Drawn over the bars, so that it shows which reach it.
void draw_good_signal_line(textures& tex)
{
    using namespace signal_bars;
    const float y = bar_top(good_signal);
    page::fill_box({area_left - 4, y - 1, area_right - area_left + 6, 2}, page::green, 0.85f);
    page::text(tex, area_right + 6, y - digits_middle, std::to_string(good_signal), page::green);
}

std::vector<satellite> in_page_order(std::vector<satellite> table)
{
    // stable_sort keeps the table's own order within each system; only whole systems move.
    std::stable_sort(table.begin(), table.end(), [](const satellite& a, const satellite& b) {
        return system_rank(a.system) < system_rank(b.system);
    });
    return table;
}

// Labels under the bars take the first of these rows where they clear the
// label before them, so that narrow bars keep readable numbers.
constexpr int label_rows = 3;
constexpr float label_clearance = 3;

class label_placer {
public:
    // Rows start far to the left, so the first label always takes row 0.
    label_placer() { std::fill(std::begin(row_ends), std::end(row_ends), -1e9f); }
    // Takes the first row whose last label ends at least label_clearance before this one starts.
    // If every row is too close, the last row is used anyway. For example, with labels from 0 to
    // 16 and then 12 to 28, row 0 ends at 16 and 16 + 3 > 12, so the second label goes to row 1.
    int row_for(float left, float right)
    {
        int row = 0;
        while (row + 1 < label_rows && row_ends[row] + label_clearance > left)
            ++row;
        row_ends[row] = right;
        return row;
    }

private:
    float row_ends[label_rows];
};

void draw_bars(textures& tex, const std::vector<satellite>& table)
{
    using namespace signal_bars;
    if (table.empty()) {
        // Between the grid lines of 10 and 20 dB-Hz.
        page::text(tex, area_left + 8, baseline + 37, "No satellites in view", page::label);
        return;
    }
    int system_changes = 0;
    for (std::size_t i = 1; i < table.size(); ++i)
        system_changes += table[i].system != table[i - 1].system;
    // Each change of system costs 0.6 of a slot. Ten satellites in three systems give 10 + 2 × 0.6
    // = 11.2 slots. Were the area 200 wide, the pitch would be min(26, 17.86) ≈ 17.9, and each bar
    // 70% of that, about 12.5.
    const float slots = static_cast<float>(table.size()) + system_gap * system_changes;
    const float pitch = std::min(widest_pitch, (area_right - area_left) / slots);
    const float width = pitch * bar_fill;

    label_placer labels;
    // Starting half the slot's spare width in centres each bar within its pitch.
    float left = area_left + (pitch - width) / 2;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const satellite& s = table[i];
        if (i > 0 && s.system != table[i - 1].system)
            left += pitch * system_gap;
        const colour shade = system_colour(s.system);
        const float middle = left + width / 2;
        // An empty or zero signal gets a dash rather than a bar of no height.
        if (s.signal.value_or(0) > 0) {
            const box bar = {left, baseline, width, bar_top(*s.signal) - baseline};
            // Used satellites get solid bars and the rest outlines, matching the filled and open
            // discs in the sky.
            if (s.used)
                page::fill_box(bar, shade);
            else
                page::outline_box(bar, outline_width, shade);
        } else {
            // No signal: a dash on the baseline where the bar would stand.
            page::text(tex, page::centred_text_left(middle, 1), baseline + 2, "-", shade);
        }
        const std::string number = std::to_string(s.svid);
        const float label_left = page::centred_text_left(middle, number.size());
        const int row = labels.row_for(
            label_left, label_left + layout::glyph_advance * static_cast<float>(number.size()));
        // Label rows stack downward from 20 below the baseline, 17 apart.
        page::text(tex, label_left, baseline - 20 - label_row_pitch * static_cast<float>(row),
                   number, page::white);
        left += pitch;
    }
}

// --- The systems, the fix and the link.

void draw_systems(textures& tex, const std::vector<satellite>& table)
{
    const box& plate = systems_plate;
    const float seen_right = plate.x + plate.w - 62;
    const float used_right = plate.x + plate.w - plate_margin;
    page::text(tex, plate.x + plate_margin, title_y(plate), "System", page::white);
    page::text_right(tex, seen_right, title_y(plate), "Seen", page::white);
    page::text_right(tex, used_right, title_y(plate), "Used", page::white);
    int line = 0;
    // There is one line for every system in system_looks, in its order, even when none are seen. A
    // system missing from that table is not counted on this plate.
    for (const system_look& look : system_looks) {
        const auto seen = std::count_if(table.begin(), table.end(), [&](const satellite& s) {
            return s.system == look.system;
        });
        const auto used = std::count_if(table.begin(), table.end(), [&](const satellite& s) {
            return s.system == look.system && s.used;
        });
        // The line is raised 2 units. The colour dot's centre sits digits_middle above the text
        // corner, level with the middle of the name.
        const float y = line_y(plate, line++) + 2;
        page::fill_disc(plate.x + plate_margin + 5, y + digits_middle, 5, look.shade);
        page::text(tex, plate.x + plate_margin + 16, y, look.name, page::label);
        page::text_right(tex, seen_right, y, std::to_string(seen), page::white);
        page::text_right(tex, used_right, y, std::to_string(used), page::white);
    }
}

const char* fix_type_text(fix_type type)
{
    switch (type) {
    case fix_type::two_d:
        return "2D";
    case fix_type::three_d:
        return "3D";
    default:
        return "none";
    }
}

// Indexed by the fix_quality value, whose enumerators run from 0 to 8 in this same order.
const char* const quality_texts[] = {"no fix",    "GPS",       "DGPS",   "PPS",      "RTK fixed",
                                     "RTK float", "estimated", "manual", "simulated"};

void draw_fix(textures& tex, const receiver_status& status, clock_type::time_point now)
{
    const box& plate = fix_plate;
    const gnss_fix& fix = status.fix();
    title(tex, plate, "Fix");
    labelled_line(tex, plate, 0, "Type", fix_type_text(fix.type),
                  fix.type == fix_type::none ? page::red : page::green);
    labelled_line(tex, plate, 1, "Quality",
                  fix.quality ? quality_texts[static_cast<int>(*fix.quality)] : "-");
    labelled_line(tex, plate, 2, "HDOP", optional_number(fix.hdop, "%.2f"));
    labelled_line(tex, plate, 3, "PDOP", optional_number(fix.pdop, "%.2f"));
    labelled_line(tex, plate, 4, "VDOP", optional_number(fix.vdop, "%.2f"));
    labelled_line(tex, plate, 5, "Altitude",
                  fix.altitude ? formatted("%.1f m", *fix.altitude) : "-");
    labelled_line(tex, plate, 6, "Used",
                  std::to_string(status.satellites_used()) + " of " +
                      std::to_string(status.satellites().size()));
    // Before the first sentence there is no time at all, and the line shows a dash.
    const std::optional<clock_type::duration> ttff = status.time_to_first_fix(now);
    // Until the first fix the time counts up, and says that it is waiting.
    labelled_line(tex, plate, 7, status.has_had_fix() ? "First fix" : "Waiting",
                  ttff ? clock_text(*ttff) : "-", status.has_had_fix() ? page::white : page::red);
}

std::string talkers_text(const std::vector<std::string>& talkers)
{
    std::string text;
    for (const std::string& talker : talkers)
        text += (text.empty() ? "" : " ") + talker;
    return text.empty() ? "none" : text;
}

std::string age_text(const std::optional<clock_type::duration>& age)
{
    if (!age)
        return "none yet";
    const double seconds = std::chrono::duration<double>(*age).count();
    // Under ten seconds the age shows tenths, as "3.4 s ago". From ten seconds on it uses
    // clock_text, as "0:42 ago".
    return seconds < 10 ? formatted("%.1f s ago", seconds) : clock_text(*age) + " ago";
}

void draw_link(textures& tex, const receiver_status& status, clock_type::time_point now)
{
    const box& plate = link_plate;
    const link_figures& link = status.link();
    title(tex, plate, "Link");
    labelled_line(tex, plate, 0, "Sentences/s", std::to_string(status.sentences_per_second(now)));
    labelled_line(tex, plate, 1, "Last", age_text(status.since_last_sentence(now)));
    const struct {
        const char* reason;
        long count;
    } drops[] = {{"Checksum", link.dropped_checksum},
                 {"Cut", link.dropped_cut},
                 {"Not NMEA", link.dropped_not_nmea}};
    int line = 2;
    for (const auto& drop : drops)
        labelled_line(tex, plate, line++, std::string("Dropped ") + drop.reason,
                      std::to_string(drop.count), drop.count > 0 ? page::red : page::white);
    page::text(tex, plate.x + plate_margin, line_y(plate, line + 1), "Talkers", page::label);
    page::text(tex, plate.x + plate_margin, line_y(plate, line + 2), talkers_text(link.talkers),
               page::white);
}

}  // namespace

sky_plot::point sky_plot::position(int elevation, int azimuth)
{
    const float degree = 3.14159265358979f / 180;
    // Elevation is clamped to 0–90, so anything below the horizon sits on the horizon ring. At 45
    // degrees the radius is half the horizon radius.
    const float clamped = static_cast<float>(std::clamp(elevation, 0, 90));
    const float radius = horizon_radius * (90 - clamped) / 90;
    // The bearing runs clockwise from north: sin gives x and cos gives y, so 0 is straight up and
    // 90 is to the right. A negative azimuth stays negative after %, and sin and cos still turn it
    // the right way: −90 lands where 270 would.
    const float bearing = static_cast<float>(azimuth % 360) * degree;
    return {centre_x + radius * std::sin(bearing), centre_y + radius * std::cos(bearing)};
}

page::colour system_colour(gnss_system system)
{
    const std::size_t rank = system_rank(system);
    // A system outside system_looks is drawn in white.
    return rank < std::size(system_looks) ? system_looks[rank].shade : page::white;
}

const char* system_name(gnss_system system)
{
    const std::size_t rank = system_rank(system);
    return rank < std::size(system_looks) ? system_looks[rank].name : "";
}

std::string clock_text(clock_type::duration elapsed)
{
    // Counts whole seconds, truncated by duration_cast. 3725 s gives "1:02:05" and 125 s gives
    // "2:05"; hours appear only from an hour on.
    const long total =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

void draw_satellites_page(textures& tex, const gps_device& receiver, clock_type::time_point now)
{
    const page::kept_gl_state kept;
    const receiver_status& status = receiver.receiver;
    // One sorted copy serves the sky, the bars and the systems plate. The fix and link plates read
    // the status itself.
    const std::vector<satellite> table = in_page_order(status.satellites());

    // The backdrop comes first, then the plates, then everything on them, since later draws cover
    // earlier ones.
    page::draw_backdrop(tex);
    for (const box& plate : {sky_plate, bars_plate, systems_plate, fix_plate, link_plate})
        page::draw_plate(tex, plate);

    title(tex, sky_plate, "Sky");
    draw_plot_frame(tex);
    draw_sky(tex, table);
    draw_sky_key(tex, table);

    title(tex, bars_plate, "Signal, dB-Hz");
    draw_bar_scale(tex);
    draw_bars(tex, table);
    // Drawn after the bars so the line shows over them.
    draw_good_signal_line(tex);

    draw_systems(tex, table);
    draw_fix(tex, status, now);
    draw_link(tex, status, now);
}
