// The shapes of POLYMARKER's markers (ISO 8632-1 marker types 1 to 5) as the
// host's items can hold them: straight strokes and one circle.
//
//   dot       a filled disc of `dotRadius`, whatever the marker size
//   plus      a horizontal and a vertical stroke, `size` long
//   asterisk  the plus and two diagonals, all eight arms size / 2 long
//   circle    a circle `size` across
//   cross     two diagonals, corner to corner of the square `size` wide
//
// Every shape is centred on its point. A type outside 1 to 5 is drawn as an
// asterisk, as ISO 8632-1 has an unavailable marker type drawn as type 3.
#pragma once

#include <cstdint>

constexpr int32_t MARKER_DOT = 1, MARKER_PLUS = 2, MARKER_ASTERISK = 3, MARKER_CIRCLE = 4, MARKER_CROSS = 5;

struct MarkerStroke {
    double x0, y0, x1, y1;
};

enum class MarkerRound : int32_t { None, Ring, Disc };

struct MarkerShape {
    int32_t strokeCount;
    MarkerStroke strokes[4];
    MarkerRound round;  // a circle of `radius` about the centre: outlined, or filled
    double radius;
};

MarkerShape markerShape(int32_t type, double x, double y, double size, double dotRadius);
