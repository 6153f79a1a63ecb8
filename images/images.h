// The compiled-in pictures as image records: width, height and bytes per pixel
// as unsigned 32-bit little-endian integers, then the pixel rows from the top
// down (RGB for the map, RGBA for the others), then a zero byte.
#pragma once

extern const unsigned char img_map[];  // world map, 1024 x 512, RGB
extern const unsigned char img_out[];  // frame art, 1024 x 512
extern const unsigned char img_cps[];  // compass rose, 256 x 256
extern const unsigned char img_ned[];  // course needle, 128 x 128
extern const unsigned char img_con[];  // "Connected" caption, 128 x 16
extern const unsigned char img_dis[];  // "Not Connected" caption, 128 x 16
extern const unsigned char img_hnw[];  // hemisphere captions, 128 x 64 each
extern const unsigned char img_hne[];
extern const unsigned char img_hsw[];
extern const unsigned char img_hse[];
extern const unsigned char img_chr[];  // font strip, 2048 x 16
extern const unsigned char img_blt[];  // wireless logo, 128 x 32
extern const unsigned char img_nme[];  // NMEA logo, 32 x 32
extern const unsigned char img_tgt[];  // target marker, 32 x 32
