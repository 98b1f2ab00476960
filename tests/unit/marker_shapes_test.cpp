// The marker shapes: strokes and circles of each marker type, centred on the point.
#include "reader/geometry/marker_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A stroke with its ends in a fixed order, so that strokes compare as segments.
std::vector<double> segment(const MarkerStroke& s)
{
    // The left end comes first; for a vertical stroke, the end with the smaller y. The tolerance
    // keeps rounding in x from deciding the order: {10, 22, 10, 18} becomes {10, 18, 10, 22}.
    const bool forward = s.x0 < s.x1 - 1e-12 || (std::abs(s.x0 - s.x1) <= 1e-12 && s.y0 <= s.y1);
    return forward ? std::vector<double>{s.x0, s.y0, s.x1, s.y1}
                   : std::vector<double>{s.x1, s.y1, s.x0, s.y0};
}

// Compares the strokes as a set, whatever their order or direction. A wrong count leaves this
// function at once, so the loop below never indexes past either list.
void expectStrokes(const MarkerShape& shape, std::vector<MarkerStroke> expected)
{
    ASSERT_EQ(shape.strokeCount, static_cast<int32_t>(expected.size()));
    std::vector<std::vector<double>> got, want;
    for (int32_t i = 0; i < shape.strokeCount; ++i)
        got.push_back(segment(shape.strokes[i]));
    for (const MarkerStroke& s : expected)
        want.push_back(segment(s));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (size_t i = 0; i < want.size(); ++i)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << "stroke " << i;
}

// Puts the ends of the asterisk's diagonals at distance 2 from the centre, like its upright arms;
// the cross reaches the corners of the square instead.
constexpr double D = 0.70710678118654752;  // half the diagonal of a unit square

TEST(MarkerShapes, EachTypeIsItsStrokesAndCircle)
{
    struct Case {
        int32_t type;
        std::vector<MarkerStroke> strokes;
        MarkerRound round;
        double radius;
    };
    // Markers 4 across at (10, 20); a dot's radius is its own (0.5).
    const Case cases[] = {
        {MARKER_DOT, {}, MarkerRound::Disc, 0.5},
        {MARKER_PLUS, {{8, 20, 12, 20}, {10, 18, 10, 22}}, MarkerRound::None, 0},
        {MARKER_ASTERISK,
         {{8, 20, 12, 20},
          {10, 18, 10, 22},
          {10 - 2 * D, 20 - 2 * D, 10 + 2 * D, 20 + 2 * D},
          {10 - 2 * D, 20 + 2 * D, 10 + 2 * D, 20 - 2 * D}},
         MarkerRound::None,
         0},
        {MARKER_CIRCLE, {}, MarkerRound::Ring, 2},
        {MARKER_CROSS, {{8, 18, 12, 22}, {8, 22, 12, 18}}, MarkerRound::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The circle's radius of 2 is half the size of 4, while the dot ignores that size and
        // takes the last argument.
        const MarkerShape shape = markerShape(c.type, 10, 20, 4, 0.5);
        expectStrokes(shape, c.strokes);
        EXPECT_EQ(shape.round, c.round);
        // Without a round part the radius is not compared, so the 0 in those cases is only a
        // filler.
        if (c.round != MarkerRound::None) {
            EXPECT_DOUBLE_EQ(shape.radius, c.radius);
        }
    }
}

TEST(MarkerShapes, AnUnknownTypeIsAnAsterisk)
{
    // The reference comes from markerShape itself; the test above pins down what an asterisk looks
    // like.
    const MarkerShape asterisk = markerShape(MARKER_ASTERISK, 0, 0, 2, 0.1);
    for (int32_t type : {0, 6, -3, 32767}) {
        SCOPED_TRACE(type);
        const MarkerShape shape = markerShape(type, 0, 0, 2, 0.1);
        std::vector<MarkerStroke> strokes(asterisk.strokes, asterisk.strokes + asterisk.strokeCount);
        expectStrokes(shape, strokes);
        EXPECT_EQ(shape.round, MarkerRound::None);
    }
}

}  // namespace
