// The compiled-in pictures, checked record by record: sizes and channels, the
// greys and transparency the tinting relies on, the font strip's cells, the
// needle's pivot, the frame art against the areas the colour-map panel draws,
// and the map's geometry against known land and sea.
#include "images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct rgba_pixel {
    int r, g, b, a;
    bool white() const { return r == 255 && g == 255 && b == 255; }
    bool grey() const { return r == g && g == b; }
};

class record_picture {
public:
    explicit record_picture(const unsigned char* record) : record_(record)
    {
        std::memcpy(&width_, record, 4);
        std::memcpy(&height_, record + 4, 4);
        std::memcpy(&bytes_per_pixel_, record + 8, 4);
    }
    int width() const { return static_cast<int>(width_); }
    int height() const { return static_cast<int>(height_); }
    int bytes_per_pixel() const { return static_cast<int>(bytes_per_pixel_); }
    std::size_t pixel_bytes() const { return std::size_t{width_} * height_ * bytes_per_pixel_; }
    unsigned char byte_after_pixels() const { return record_[12 + pixel_bytes()]; }

    // Row 0 is the top row.
    rgba_pixel at(int x, int y) const
    {
        const unsigned char* p = record_ + 12 + (std::size_t(y) * width_ + x) * bytes_per_pixel_;
        return {p[0], p[1], p[2], bytes_per_pixel_ == 4 ? p[3] : 255};
    }

    template <typename Check> int count(Check check) const
    {
        int n = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                n += check(at(x, y), x, y) ? 1 : 0;
        return n;
    }

private:
    const unsigned char* record_;
    std::uint32_t width_, height_, bytes_per_pixel_;
};

struct record_case {
    const char* name;
    const unsigned char* record;
    int width, height, bytes_per_pixel;
};

const record_case records[] = {
    {"map", img_map, 1024, 512, 3}, {"out", img_out, 1024, 512, 4}, {"cps", img_cps, 256, 256, 4},
    {"ned", img_ned, 128, 128, 4},  {"con", img_con, 128, 16, 4},   {"dis", img_dis, 128, 16, 4},
    {"hnw", img_hnw, 128, 64, 4},   {"hne", img_hne, 128, 64, 4},   {"hsw", img_hsw, 128, 64, 4},
    {"hse", img_hse, 128, 64, 4},   {"chr", img_chr, 2048, 16, 4},  {"blt", img_blt, 128, 32, 4},
    {"nme", img_nme, 32, 32, 4},    {"tgt", img_tgt, 32, 32, 4},
};

TEST(ImageRecords, HaveTheSizesAndChannelsOfTheImageSet)
{
    for (const record_case& c : records) {
        SCOPED_TRACE(c.name);
        const record_picture picture(c.record);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
        EXPECT_EQ(picture.bytes_per_pixel(), c.bytes_per_pixel);
        EXPECT_EQ(picture.byte_after_pixels(), 0);
    }
}

TEST(ImageRecords, MapAndFrameArtAreGreysOnly)
{
    for (const unsigned char* record : {img_map, img_out}) {
        const record_picture picture(record);
        EXPECT_EQ(picture.count([](rgba_pixel p, int, int) { return !p.grey(); }), 0);
    }
}

TEST(ImageRecords, TintedPicturesAreWhiteWhereverTheyShow)
{
    for (const record_case& c : records) {
        const std::string name = c.name;
        if (name != "cps" && name != "con" && name != "dis" && name[0] != 'h' && name != "chr" &&
            name != "tgt")
            continue;
        SCOPED_TRACE(name);
        const record_picture picture(c.record);
        EXPECT_EQ(picture.count([](rgba_pixel p, int, int) { return p.a > 0 && !p.white(); }), 0);
        EXPECT_GT(picture.count([](rgba_pixel p, int, int) { return p.a == 255; }), 0);
    }
}

TEST(ImageRecords, CornersAreTransparentAroundEveryFloatingPicture)
{
    for (const record_case& c : records) {
        const std::string name = c.name;
        if (name == "map" || name == "out" || name == "chr")
            continue;
        SCOPED_TRACE(name);
        const record_picture picture(c.record);
        const int right = picture.width() - 1, bottom = picture.height() - 1;
        EXPECT_EQ(picture.at(0, 0).a, 0);
        EXPECT_EQ(picture.at(right, 0).a, 0);
        EXPECT_EQ(picture.at(0, bottom).a, 0);
        EXPECT_EQ(picture.at(right, bottom).a, 0);
    }
}

// --- Font strip.

constexpr int cell = 16;

int ink_in_cell(const record_picture& strip, int k, int x0, int x1, int y0, int y1)
{
    int ink = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            ink += strip.at(k * cell + x, y).a > 0 ? 1 : 0;
    return ink;
}

TEST(FontStrip, EveryPixelIsWhiteWithTheGlyphsInAlpha)
{
    const record_picture strip(img_chr);
    EXPECT_EQ(strip.count([](rgba_pixel p, int, int) { return !p.white(); }), 0);
}

TEST(FontStrip, SpaceAndTheCellsAfterTildeAreBlank)
{
    const record_picture strip(img_chr);
    std::vector<int> blank_cells = {0};
    for (int k = 95; k < 128; ++k)
        blank_cells.push_back(k);
    for (const int k : blank_cells) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ink_in_cell(strip, k, 0, cell - 1, 0, cell - 1), 0);
    }
}

TEST(FontStrip, EveryPrintableCharacterHasInkOnlyInTheFirstTenColumns)
{
    const record_picture strip(img_chr);
    for (int k = 1; k <= 94; ++k) {
        SCOPED_TRACE(std::string(1, char(32 + k)));
        EXPECT_GT(ink_in_cell(strip, k, 0, 9, 0, cell - 1), 0);
        EXPECT_EQ(ink_in_cell(strip, k, 10, cell - 1, 0, cell - 1), 0);
        EXPECT_EQ(ink_in_cell(strip, k, 0, cell - 1, 15, 15), 0);
    }
}

// Characters advance by 8 pixels: ink in columns 8 and 9 overlaps the next
// character and is kept to a trace.
TEST(FontStrip, NearlyAllInkLiesWithinTheAdvance)
{
    const record_picture strip(img_chr);
    double all = 0, beyond = 0;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            all += strip.at(x, y).a;
            if (x % cell >= 8)
                beyond += strip.at(x, y).a;
        }
    }
    EXPECT_LT(beyond / all, 0.02);
}

TEST(FontStrip, CapitalsAndDigitsStandOnRowsTwoToEleven)
{
    const record_picture strip(img_chr);
    std::string upright;
    for (char c = 'A'; c <= 'Z'; ++c)
        upright += c;
    for (char c = '0'; c <= '9'; ++c)
        upright += c;
    for (const char c : upright) {
        SCOPED_TRACE(std::string(1, c));
        const int k = c - 32;
        EXPECT_EQ(ink_in_cell(strip, k, 0, cell - 1, 0, 1), 0);
        // The tail of Q is a descender.
        if (c != 'Q') {
            EXPECT_EQ(ink_in_cell(strip, k, 0, cell - 1, 12, cell - 1), 0);
        }
        EXPECT_GT(ink_in_cell(strip, k, 0, cell - 1, 2, 2), 0) << "reaches the top row";
        EXPECT_GT(ink_in_cell(strip, k, 0, cell - 1, 11, 11), 0) << "stands on the baseline";
    }
}

TEST(FontStrip, DescendersReachBelowTheBaselineButNotPastRowFourteen)
{
    const record_picture strip(img_chr);
    for (const char c : std::string("gjpqy")) {
        SCOPED_TRACE(std::string(1, c));
        const int k = c - 32;
        EXPECT_GT(ink_in_cell(strip, k, 0, cell - 1, 13, 14), 0);
        EXPECT_EQ(ink_in_cell(strip, k, 0, cell - 1, 15, 15), 0);
    }
}

// --- Frame art, in screen units once stretched over the 1000 by 500 window.

constexpr double pixels_per_unit = 1.024;

struct unit_area {
    double x0, y0, x1, y1;
    bool holds(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The panel's fourteen regions, then the meter column that it tints green
// every frame. Written out here rather than taken from the program's layout:
// the art is checked against an independent list.
const unit_area panel_areas[] = {
    {369, 421, 606, 456}, {0, 0, 369, 500},     {369, 456, 606, 500}, {369, 0, 478, 421},
    {478, 0, 668, 46},    {478, 366, 668, 421}, {656, 46, 668, 366},  {606, 421, 668, 456},
    {716, 355, 926, 483}, {813, 250, 829, 355}, {716, 143, 813, 352}, {829, 143, 926, 352},
    {716, 30, 926, 140},  {813, 140, 829, 245}, {478, 61, 657, 365},
};

double unit_x(int column)
{
    return (column + 0.5) / pixels_per_unit;
}
double unit_y(int row)
{
    return 500 - (row + 0.5) / pixels_per_unit;
}
int column_at(double x)
{
    return static_cast<int>(std::floor(x * pixels_per_unit));
}
int row_at(double y)
{
    return static_cast<int>(std::floor((500 - y) * pixels_per_unit));
}

bool panel_draws(int column, int row)
{
    for (const unit_area& area : panel_areas)
        if (area.holds(unit_x(column), unit_y(row)))
            return true;
    return false;
}

TEST(FrameArt, AtLeastFortyFivePercentIsFullyTransparent)
{
    const record_picture art(img_out);
    const double clear = art.count([](rgba_pixel p, int, int) { return p.a == 0; }) /
                         double(art.width() * art.height());
    EXPECT_GE(clear, 0.45);
    EXPECT_NEAR(clear, 0.45, 0.03);
}

TEST(FrameArt, ShowsOnlyWhereThePanelDraws)
{
    const record_picture art(img_out);
    EXPECT_EQ(art.count([](rgba_pixel p, int x, int y) { return p.a > 0 && !panel_draws(x, y); }),
              0);
}

TEST(FrameArt, LeavesTheListedGapsClear)
{
    const record_picture art(img_out);
    const unit_area gaps[] = {
        {668, 0, 716, 500},   {926, 0, 1000, 500},  {606, 456, 668, 500}, {716, 0, 926, 30},
        {716, 483, 926, 500}, {716, 140, 813, 143}, {829, 140, 926, 143}, {716, 352, 813, 355},
        {829, 352, 926, 355}, {813, 245, 829, 250}, {478, 46, 656, 61},   {478, 365, 656, 366},
    };
    for (const unit_area& gap : gaps) {
        SCOPED_TRACE(std::to_string(gap.x0) + "," + std::to_string(gap.y0));
        EXPECT_EQ(art.count([&](rgba_pixel p, int x, int y) {
            return p.a > 0 && gap.holds(unit_x(x), unit_y(y));
        }),
                  0);
    }
}

double peak_alpha(const record_picture& art, const unit_area& area)
{
    int peak = 0;
    for (int row = row_at(area.y1); row <= row_at(area.y0); ++row)
        for (int column = column_at(area.x0); column <= column_at(area.x1); ++column)
            peak = std::max(peak, art.at(column, row).a);
    return peak / 255.0;
}

// Each element of the frame carries art inside the region that colours it,
// clearly visible though the plates are smoked glass.
TEST(FrameArt, EveryElementIsPresentInItsRegion)
{
    const record_picture art(img_out);
    const struct {
        const char* element;
        unit_area inside;
    } elements[] = {
        {"corner shape", {10, 440, 100, 490}},  {"compass ring", {240, 310, 246, 330}},
        {"top curve", {400, 492, 590, 499}},    {"bell tab", {250, 260, 270, 280}},
        {"latitude bar", {300, 130, 460, 148}}, {"longitude bar", {300, 70, 460, 88}},
        {"link lozenge", {380, 425, 600, 450}}, {"north wings", {730, 360, 910, 440}},
        {"south wings", {730, 52, 910, 138}},   {"west wings", {722, 150, 810, 350}},
        {"east wings", {832, 150, 920, 350}},   {"upper stem", {815, 290, 827, 350}},
        {"lower stem", {815, 145, 827, 200}},
    };
    for (const auto& e : elements) {
        SCOPED_TRACE(e.element);
        EXPECT_GT(peak_alpha(art, e.inside), 0.7);
    }
}

// The lit bars are faded in over the slats and scaled by the art's alpha, so
// the column runs from nearly clear at the bottom to nearly opaque at the top.
TEST(FrameArt, MeterSlatsRiseFromClearToOpaqueAtAPitchOfNineteen)
{
    const record_picture art(img_out);
    std::vector<double> middles;
    for (int i = 0; i < 20; ++i) {
        const double middle = 70.5 + 19 * i;
        middles.push_back(peak_alpha(art, {620, middle - 1, 650, middle + 1}));
    }
    EXPECT_LT(middles.front(), 0.3);
    EXPECT_GT(middles.back(), 0.85);
    for (int i = 1; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(middles[i], middles[i - 1]);
        const double between = peak_alpha(art, {620, 61 + 19 * i - 0.5, 650, 61 + 19 * i + 0.5});
        EXPECT_LT(between, middles[i]) << "slats are separated";
    }
    // The two top slats leave the left free for the link lozenge.
    EXPECT_LT(peak_alpha(art, {520, 70.5 + 19 * 18 - 1, 560, 70.5 + 19 * 18 + 1}), middles[18]);
}

// --- Needle, compass rose and the small pictures.

TEST(Needle, PivotDiscIsCentredSixtyFourFromTheLeftAndTwentySixAboveTheBottom)
{
    const record_picture needle(img_ned);
    // White coverage per row; the disc's widest rows lie around its centre,
    // well below where the shaft joins it.
    std::vector<double> width(needle.height(), 0);
    for (int y = 0; y < needle.height(); ++y)
        for (int x = 0; x < needle.width(); ++x)
            if (needle.at(x, y).white())
                width[y] += needle.at(x, y).a / 255.0;
    double widest = 0;
    for (int y = needle.height() / 2; y < needle.height(); ++y)
        widest = std::max(widest, width[y]);
    double rows = 0, row_sum = 0, weight = 0, column_sum = 0;
    for (int y = needle.height() / 2; y < needle.height(); ++y) {
        if (width[y] < 0.8 * widest)
            continue;
        rows += 1;
        row_sum += y + 0.5;
        for (int x = 0; x < needle.width(); ++x) {
            if (!needle.at(x, y).white())
                continue;
            weight += needle.at(x, y).a;
            column_sum += needle.at(x, y).a * (x + 0.5);
        }
    }
    ASSERT_GT(rows, 0);
    EXPECT_NEAR(column_sum / weight, 64, 0.5);
    EXPECT_NEAR(needle.height() - row_sum / rows, 26, 0.75);
    EXPECT_GT(widest, 14) << "a disc wider than the shaft";
}

TEST(Needle, PointsUpTheCentreColumnWithItsTipNearTheTopInASoftShadow)
{
    const record_picture needle(img_ned);
    int tip = -1;
    for (int y = 0; y < needle.height() && tip < 0; ++y)
        if (needle.at(63, y).white() && needle.at(63, y).a > 128)
            tip = y;
    EXPECT_NEAR(tip, 16, 3);
    for (int y = tip + 2; y < 95; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(needle.at(63, y).a, 255);
        EXPECT_EQ(needle.at(40, y).a, 0);
    }
    EXPECT_GT(needle.count([](rgba_pixel p, int, int) { return p.a > 0 && p.r < 64; }), 100);
}

TEST(CompassRose, LettersAndTicksSitInTheirQuarters)
{
    const record_picture rose(img_cps);
    const auto ink = [&](int x0, int y0, int x1, int y1) {
        return rose.count([=](rgba_pixel p, int x, int y) {
            return p.a > 128 && x >= x0 && x < x1 && y >= y0 && y < y1;
        });
    };
    EXPECT_GT(ink(108, 30, 148, 80), 50) << "N";
    EXPECT_GT(ink(176, 108, 226, 148), 50) << "E";
    EXPECT_GT(ink(108, 176, 148, 226), 50) << "S";
    EXPECT_GT(ink(30, 108, 80, 148), 50) << "W";
    EXPECT_EQ(ink(96, 96, 160, 160), 0) << "clear in the middle";
    EXPECT_EQ(rose.at(128, 128).a, 0);
}

TEST(TargetMarker, TwoRingsAndADotCentredInThePicture)
{
    const record_picture target(img_tgt);
    // Alpha along the row just below the centre, from the centre outwards.
    std::vector<int> profile;
    for (int x = 16; x < 32; ++x)
        profile.push_back(target.at(x, 16).a);
    EXPECT_GT(profile[0], 200) << "dot";
    EXPECT_LT(profile[4], 60) << "clear between dot and ring";
    EXPECT_GT(*std::max_element(profile.begin() + 6, profile.begin() + 9), 200) << "inner ring";
    EXPECT_LT(profile[10], 60) << "clear between rings";
    EXPECT_GT(*std::max_element(profile.begin() + 11, profile.begin() + 14), 200) << "outer ring";
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(target.at(x, 16).a, target.at(31 - x, 15).a);
}

TEST(NmeaLogo, BlueAtMostTwoHundredAlpha)
{
    const record_picture logo(img_nme);
    EXPECT_EQ(logo.count([](rgba_pixel p, int, int) { return p.a > 200; }), 0);
    EXPECT_GT(logo.count([](rgba_pixel p, int, int) { return p.a == 200; }), 100);
    EXPECT_EQ(logo.count([](rgba_pixel p, int, int) {
        return p.a >= 64 && (std::abs(p.r - 51) > 2 || std::abs(p.g - 128) > 2 || p.b < 253);
    }),
              0);
}

TEST(WirelessLogo, RuneCutOutOfABlueOvalThenTheWordInWhite)
{
    const record_picture logo(img_blt);
    const auto blue = [](rgba_pixel p) {
        return p.a == 255 && p.r == 51 && p.g == 128 && p.b == 255;
    };
    EXPECT_GT(logo.count([&](rgba_pixel p, int x, int) { return x < 26 && blue(p); }), 150);
    EXPECT_LT(logo.at(12, 16).a, 128) << "the stave is cut through the oval";
    EXPECT_EQ(logo.at(12, 16 + 13).a, 255) << "oval below the stave's end";
    EXPECT_GT(
        logo.count([](rgba_pixel p, int x, int) { return x > 28 && p.a == 255 && p.white(); }),
        150);
    EXPECT_EQ(logo.count([&](rgba_pixel p, int x, int) { return x > 28 && p.a > 0 && !p.white(); }),
              0);
}

TEST(Captions, TextIsCentredInItsPicture)
{
    for (const unsigned char* record : {img_con, img_dis, img_hnw, img_hne, img_hsw, img_hse}) {
        const record_picture caption(record);
        int left = caption.width(), right = -1, top = caption.height(), bottom = -1;
        for (int y = 0; y < caption.height(); ++y) {
            for (int x = 0; x < caption.width(); ++x) {
                if (caption.at(x, y).a < 64)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
        ASSERT_GE(right, 0);
        EXPECT_NEAR((left + right) / 2.0, caption.width() / 2.0, 1.5);
        EXPECT_NEAR((top + bottom) / 2.0, caption.height() / 2.0, 2);
    }
}

// --- Window icon: one 32 by 32 entry, a 32-bit bitmap with its alpha.

std::uint32_t little_endian(const std::vector<unsigned char>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + i);
    return value;
}

TEST(WindowIcon, HoldsOneThirtyTwoPixelBitmapWithClearCorners)
{
    std::ifstream file(FIXWATCH_ICON_FILE, std::ios::binary);
    ASSERT_TRUE(file) << FIXWATCH_ICON_FILE;
    const std::vector<unsigned char> ico{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GE(ico.size(), 22u);
    EXPECT_EQ(little_endian(ico, 2, 2), 1u) << "icon, not cursor";
    EXPECT_EQ(little_endian(ico, 4, 2), 1u) << "one image";
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(little_endian(ico, 12, 2), 32u) << "bits per pixel";
    const std::uint32_t size = little_endian(ico, 14, 4), offset = little_endian(ico, 18, 4);
    ASSERT_EQ(offset + size, ico.size());
    EXPECT_EQ(little_endian(ico, offset, 4), 40u) << "bitmap header";
    EXPECT_EQ(little_endian(ico, offset + 4, 4), 32u);
    EXPECT_EQ(little_endian(ico, offset + 8, 4), 64u) << "colour and mask rows";
    EXPECT_EQ(little_endian(ico, offset + 14, 2), 32u);
    // Colour rows run from the bottom up, each pixel blue, green, red, alpha.
    const auto alpha = [&](int x, int row_from_bottom) {
        return ico.at(offset + 40 + (row_from_bottom * 32 + x) * 4 + 3);
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(16, 16), 255);
}

// --- World map: plate carree, the left edge on 24.5 W, the top edge on
// 87.84 N so that the equator lies where the dashboard centres the target ring
// for latitude 0 (256 units above the bottom), 250 rows from the top.

int map_column(double lon)
{
    const double x = (lon + 24.5) * 1024 / 360;
    return static_cast<int>(std::floor(x - 1024 * std::floor(x / 1024)));
}
int map_row(double lat)
{
    return static_cast<int>(std::floor((87.84 - lat) * 512 / 180));
}

TEST(WorldMap, GreenwichLiesSeventyColumnsFromTheLeftEdge)
{
    EXPECT_EQ(map_column(0), 69);
    EXPECT_EQ(map_column(-24.5), 0);
    EXPECT_EQ(map_column(180), 581);
    EXPECT_EQ(map_row(0), 249);
    EXPECT_EQ(map_row(87.84), 0);
    // Ghana's coast crosses the meridian at about 5.6 N.
    const record_picture map(img_map);
    EXPECT_GT(map.at(map_column(0), map_row(8)).r, 80);
    EXPECT_LT(map.at(map_column(0), map_row(3)).r, 65);
}

TEST(WorldMap, KnownLandAndSeaFallOnTheirPixels)
{
    const struct {
        const char* place;
        double lat, lon;
        bool land;
    } places[] = {
        {"Sahara", 23, 13, true},
        {"Australia", -25, 134, true},
        {"Siberia", 62, 100, true},
        {"Amazon", -8, -58, true},
        {"Great Plains", 40, -100, true},
        {"Greenland", 73, -40, true},
        {"Antarctica", -85, 40, true},
        {"South Pole", -89.9, 0, true},
        {"Ice on the rows past the pole", -91.5, 100, true},
        {"Middle of the Pacific", 5, -140, false},
        {"Atlantic off Brazil", -12, -30, false},
        {"North Atlantic", 40, -40, false},
        {"Indian Ocean", -22, 80, false},
        {"Mediterranean", 34, 18, false},
        {"Tasman Sea", -38, 160, false},
        {"Arctic Ocean", 86, 50, false},
        {"Pacific west of the antimeridian", -5, 178, false},
        {"Pacific east of the antimeridian", 28, -172, false},
    };
    const record_picture map(img_map);
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        const rgba_pixel pixel = map.at(map_column(p.lon), map_row(p.lat));
        if (p.land) {
            EXPECT_GT(pixel.r, 80);
        } else {
            EXPECT_LT(pixel.r, 65);
        }
    }
}

}  // namespace
