// Colour gradients in VDC (INTERPOLATED INTERIOR) and the even-odd interior
// of closed contours filled with one as pieces of graded colour.
//
// A gradient is a kind, reference points and colours at positions:
// - Parallel: the position of a point is its projection on the reference
//   vector points[0] -> points[1], 0 at points[0] and 1 at points[1].
// - Elliptical: points[0] is the centre, points[1] and points[2] the ends of
//   two conjugate half-diameters of the reference ellipse; the position of a
//   point is the scale of that ellipse through it (0 at the centre, 1 on it).
// - Triangular: points[0..2] are corners with colours[0..2]; a point inside
//   takes their barycentric mix, one outside the mix of its nearest weights
//   (negative weights taken as 0).
// Colour i lies at positions[i] (0 for the first, non-decreasing); the
// colours blend channel by channel between neighbouring positions, and the
// end colours hold before the first and after the last.
#pragma once

#include <cstdint>

#include "host/vector_records.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/work_budget.h"

constexpr int32_t GRADIENT_MAX_COLOURS = 256;

enum class GradientKind : int32_t { Parallel = 1, Elliptical = 2, Triangular = 3 };

struct Gradient {
    GradientKind kind;
    GeoPoint points[3];  // two for Parallel
    int32_t count;       // colours: 3 for Triangular
    double positions[GRADIENT_MAX_COLOURS];
    PackedRgb colours[GRADIENT_MAX_COLOURS];
};

// How many times, at most, the cells (bands, sectors of rings, squares) of one
// graded area meet the trapezoids of its sweep: past it the cells are taken
// two, four ... at a time, each in its mid colour, down to one a trapezoid.
// A meeting gives at most three pieces.
constexpr int32_t GRADED_CELL_LIMIT = 1 << 15;
constexpr int32_t GRADED_PIECE_LIMIT = 3 * GRADED_CELL_LIMIT;
// What a graded piece pays from the load's work budget: four items, for the
// piece and the colour most pieces have of their own (a brush, and an
// attribute wherever the picture is saved and read again). The cells are
// coarsened further where the budget left would not pay for twice their meetings.
constexpr int64_t GRADED_PIECE_WORK = 4 * WORK_PER_ITEM;

struct GradedPieceSink {
    int32_t (*piece)(void* context, const Quad& piece, PackedRgb colour);
    void* context;
};

// The colour of the gradient at `point`.
PackedRgb gradientColourAt(const Gradient& gradient, GeoPoint point);

// Hands `sink` pieces that cover the even-odd interior of the contours (as
// fillEvenOdd takes them) exactly, each in the gradient's colour at its
// middle: the trapezoids of the sweep cut into bands across the gradient
// (Parallel), rings of sectors whose chords stray by less than half a band
// (Elliptical) or a grid of square cells (Triangular). A band or cell spans
// one colour level per channel, or `pixel` VDC where the colours change
// faster; neighbouring pieces differ by about one level. The sweep and every
// piece pay from `budget` as in fillEvenOdd. 1, the sink's first other
// result, or FLT_ERR_NOMEM.
int32_t fillGradedEvenOdd(const GeoPoint* points, const int32_t* ends, int32_t contours,
                          const Gradient& gradient, double pixel, const GradedPieceSink& sink,
                          CgmWorkBudget* budget);
