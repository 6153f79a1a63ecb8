// The world map from Natural Earth land polygons in TopoJSON: arcs are
// quantized and delta-encoded, polygons list their rings as arc indices (a
// negative index ~i means arc i reversed).
#include "art.h"
#include "json.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct lon_lat {
    double lon;
    double lat;
};
using polygon_ring = std::vector<lon_lat>;
using land_polygon = std::vector<polygon_ring>;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<polygon_ring> decode_arcs(const json_value& topology)
{
    const json_value& transform = topology["transform"];
    const double scale_x = transform["scale"][0].number, scale_y = transform["scale"][1].number;
    const double shift_x = transform["translate"][0].number;
    const double shift_y = transform["translate"][1].number;
    std::vector<polygon_ring> arcs;
    for (const json_value& arc : topology["arcs"].items) {
        polygon_ring points;
        double qx = 0, qy = 0;
        for (const json_value& delta : arc.items) {
            qx += delta[0].number;
            qy += delta[1].number;
            points.push_back({qx * scale_x + shift_x, qy * scale_y + shift_y});
        }
        arcs.push_back(std::move(points));
    }
    return arcs;
}

// Consecutive arcs share their end point, which is therefore dropped once.
polygon_ring stitch_ring(const json_value& arc_indices, const std::vector<polygon_ring>& arcs)
{
    polygon_ring ring;
    for (const json_value& index_value : arc_indices.items) {
        const int index = static_cast<int>(index_value.number);
        polygon_ring arc = arcs.at(static_cast<std::size_t>(index >= 0 ? index : ~index));
        if (index < 0)
            std::reverse(arc.begin(), arc.end());
        if (!ring.empty())
            ring.pop_back();
        ring.insert(ring.end(), arc.begin(), arc.end());
    }
    return ring;
}

std::vector<land_polygon> land_polygons(const json_value& topology)
{
    const std::vector<polygon_ring> arcs = decode_arcs(topology);
    std::vector<land_polygon> polygons;
    for (const json_value& geometry : topology["objects"]["land"]["geometries"].items) {
        const bool multi = geometry["type"].text == "MultiPolygon";
        const std::vector<json_value> parts =
            multi ? geometry["arcs"].items : std::vector<json_value>{geometry["arcs"]};
        for (const json_value& part : parts) {
            land_polygon polygon;
            for (const json_value& ring : part.items)
                polygon.push_back(stitch_ring(ring, arcs));
            polygons.push_back(std::move(polygon));
        }
    }
    return polygons;
}

// A ring that steps across the antimeridian is made continuous by carrying
// its longitudes past 180; the copies drawn one map-width apart then cover
// both sides of the seam.
void unwrap_longitudes(polygon_ring& ring)
{
    for (std::size_t i = 1; i < ring.size(); ++i) {
        while (ring[i].lon - ring[i - 1].lon > 180)
            ring[i].lon -= 360;
        while (ring[i].lon - ring[i - 1].lon < -180)
            ring[i].lon += 360;
    }
}

// A ring that goes once round a pole (Antarctica) ends 360 degrees from where
// it started.
bool goes_round_pole(const polygon_ring& ring)
{
    return ring.size() > 1 && std::fabs(ring.back().lon - ring.front().lon) > 180;
}

double column_of(double lon)
{
    return (lon - map_left_longitude) * map_width / 360.0;
}
double row_of(double lat)
{
    return (map_top_latitude - lat) * map_height / 180.0;
}

void trace_open(cairo_t* cr, const polygon_ring& ring, double x_offset)
{
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const double x = column_of(ring[i].lon) + x_offset, y = row_of(ring[i].lat);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

// The map's bottom rows lie past the South Pole. The edge that the data draws
// along the pole is moved beyond the map, so that the ice runs on over those
// rows and no coastline is drawn across them.
void extend_past_pole(polygon_ring& ring)
{
    constexpr double pole_edge = -89.99, beyond_map = -100;
    for (lon_lat& point : ring)
        if (point.lat <= pole_edge)
            point.lat = beyond_map;
}

// As an area, a ring round a pole is closed beyond the map's edge; as a
// coastline it stays open, so that no edge is drawn down the seam.
void trace_polygon(cairo_t* cr, const land_polygon& polygon, double x_offset, bool as_area)
{
    for (polygon_ring ring : polygon) {
        unwrap_longitudes(ring);
        extend_past_pole(ring);
        const bool polar = goes_round_pole(ring);
        if (polar && as_area) {
            const double pole = ring.front().lat < 0 ? -100 : 100;
            ring.push_back({ring.back().lon, pole});
            ring.push_back({ring.front().lon, pole});
        }
        trace_open(cr, ring, x_offset);
        if (as_area || !polar)
            cairo_close_path(cr);
    }
}

void trace_land(cairo_t* cr, const std::vector<land_polygon>& land, bool as_area)
{
    for (const double x_offset : {-double(map_width), 0.0, double(map_width)})
        for (const land_polygon& polygon : land)
            trace_polygon(cr, polygon, x_offset, as_area);
}

void set_grey(cairo_t* cr, double level, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, level / 255, level / 255, level / 255, alpha);
}

// Graticule every 15 degrees, the equator and Greenwich a little brighter.
void draw_graticule(cairo_t* cr)
{
    cairo_set_line_width(cr, 1.0);
    for (int lon = -180; lon < 180; lon += 15) {
        const double x = std::floor(std::fmod(column_of(lon) + map_width, map_width)) + 0.5;
        set_grey(cr, lon == 0 ? 58 : 40);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, map_height);
        cairo_stroke(cr);
    }
    for (int lat = -75; lat <= 75; lat += 15) {
        const double y = std::floor(row_of(lat)) + 0.5;
        set_grey(cr, lat == 0 ? 58 : 40);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, map_width, y);
        cairo_stroke(cr);
    }
}

void draw_sea(cairo_t* cr)
{
    cairo_pattern_t* depth = cairo_pattern_create_linear(0, 0, 0, map_height);
    cairo_pattern_add_color_stop_rgb(depth, 0.0, 22 / 255.0, 22 / 255.0, 22 / 255.0);
    cairo_pattern_add_color_stop_rgb(depth, 0.5, 30 / 255.0, 30 / 255.0, 30 / 255.0);
    cairo_pattern_add_color_stop_rgb(depth, 1.0, 22 / 255.0, 22 / 255.0, 22 / 255.0);
    cairo_set_source(cr, depth);
    cairo_paint(cr);
    cairo_pattern_destroy(depth);
}

// Land lighter than the sea, with a bright coastline and a faint halo of
// shallow water around it.
void draw_land(cairo_t* cr, const std::vector<land_polygon>& land)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    trace_land(cr, land, false);
    set_grey(cr, 52, 0.6);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    trace_land(cr, land, true);
    set_grey(cr, 96);
    cairo_fill(cr);
    trace_land(cr, land, false);
    set_grey(cr, 150);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

}  // namespace

std::unique_ptr<image_canvas> draw_world_map(const std::string& topojson_path)
{
    const std::vector<land_polygon> land = land_polygons(parse_json(read_file(topojson_path)));
    auto canvas = std::make_unique<image_canvas>(map_width, map_height, CAIRO_FORMAT_RGB24);
    cairo_t* cr = canvas->cr();
    draw_sea(cr);
    draw_graticule(cr);
    draw_land(cr, land);
    return canvas;
}
