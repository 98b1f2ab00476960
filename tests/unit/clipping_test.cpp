// Clipping to a rectangle: segments cut at the sides, pieces intersected and
// handed on as pieces that cover exactly the intersection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/results.h"
#include "reader/geometry/clipping.h"
#include "tests/support/module_test.h"
#include "tests/unit/geometry_support.h"

namespace {

// Checks segment cutting, box placement and piece clipping against one fixed box, 100 wide and 50
// high. Segments are cut in place through pointers, while clipped pieces go to the sink of a
// PieceList. What that list holds is compared with a point-by-point inside test, so the way a
// piece is divided matters only through the number of pieces.
constexpr ClipBox BOX = {0, 0, 100, 50};

TEST(ClippingTest, SegmentsAreCutAtTheSides)
{
    struct Case {
        std::string name;
        GeoPoint a, b;
        bool visible;
        GeoPoint clippedA, clippedB;
    };
    // In "past a corner" no single side rules the segment out: at x = 100 it is at y = 62.5, above
    // the top, and it comes down to y = 50 only at x = 116.7.
    const Case cases[] = {
        {"inside, kept exactly", {10.3, 20.7}, {90.1, 30.9}, true, {10.3, 20.7}, {90.1, 30.9}},
        {"across both sides", {-50, 25}, {150, 25}, true, {0, 25}, {100, 25}},
        {"out through the top", {50, 25}, {50, 80}, true, {50, 25}, {50, 50}},
        {"in through a corner diagonal", {-10, -5}, {10, 5}, true, {0, 0}, {10, 5}},
        {"along the bottom side", {-10, 0}, {10, 0}, true, {0, 0}, {10, 0}},
        {"wholly left", {-10, 10}, {-1, 40}, false, {}, {}},
        {"past a corner", {90, 70}, {130, 40}, false, {}, {}},
        {"a point inside", {5, 5}, {5, 5}, true, {5, 5}, {5, 5}},
        {"reversed, cut at both ends", {120, 60}, {-20, -10}, true, {100, 50}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ends are overwritten by the cut, so the constant case is copied first.
        GeoPoint a = c.a, b = c.b;
        ASSERT_EQ(clipSegment(&a, &b, BOX), c.visible);
        if (!c.visible)
            continue;
        EXPECT_NEAR(a.x, c.clippedA.x, 1e-12);
        EXPECT_NEAR(a.y, c.clippedA.y, 1e-12);
        EXPECT_NEAR(b.x, c.clippedB.x, 1e-12);
        EXPECT_NEAR(b.y, c.clippedB.y, 1e-12);
    }
}

// Touching the sides still counts as inside, and a box that encloses BOX is crossing, not outside.
TEST(ClippingTest, BoxesAreInsideOutsideOrCrossing)
{
    EXPECT_EQ(placeOfBox({10, 10, 20, 20}, BOX), BoxPlace::Inside);
    EXPECT_EQ(placeOfBox({0, 0, 100, 50}, BOX), BoxPlace::Inside);
    EXPECT_EQ(placeOfBox({101, 10, 120, 20}, BOX), BoxPlace::Outside);
    EXPECT_EQ(placeOfBox({10, -20, 20, -1}, BOX), BoxPlace::Outside);
    EXPECT_EQ(placeOfBox({90, 10, 120, 20}, BOX), BoxPlace::Crossing);
    EXPECT_EQ(placeOfBox({-10, -10, 200, 200}, BOX), BoxPlace::Crossing);
    const ClipBox between = boxBetween({30, 5}, {10, 25});
    EXPECT_EQ(between.left, 10);
    EXPECT_EQ(between.bottom, 5);
    EXPECT_EQ(between.right, 30);
    EXPECT_EQ(between.top, 25);
}

TEST(ClippingTest, ClippedPiecesCoverExactlyTheIntersection)
{
    struct Case {
        std::string name;
        Quad piece;
        size_t pieces;
    };
    // The diamond passes just inside each corner of BOX, leaving eight corners, which three
    // four-cornered pieces cover.
    const Case cases[] = {
        {"inside, passed on as it is", {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}}, 1},
        {"outside", {{{110, 10}, {120, 10}, {120, 20}, {110, 20}}}, 0},
        {"over the right side", {{{90, 10}, {120, 10}, {120, 20}, {90, 20}}}, 1},
        {"diamond over all four sides", {{{50, -30}, {140, 25}, {50, 80}, {-40, 25}}}, 3},
        {"trapezoid over a corner", {{{80, 40}, {130, 40}, {110, 70}, {90, 70}}}, 1},
        {"triangle (a repeated corner) over the left side", {{{-20, 5}, {30, 5}, {5, 45}, {5, 45}}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceList list;
        ASSERT_EQ(clipPiece(c.piece, BOX, list.sink()), FLT_SUCCESS);
        EXPECT_EQ(list.pieces.size(), c.pieces);
        for (int i = 0; i < 120; ++i) {
            for (int j = 0; j < 80; ++j) {
                // The start and step keep the samples off the sides of BOX, where inside and
                // outside would be a matter of rounding.
                const GeoPoint p = {-40.3 + 1.51 * i, -30.7 + 1.37 * j};
                const bool expected = insidePiece(c.piece, p) && p.x > 0 && p.x < 100 && p.y > 0 && p.y < 50;
                int covering = 0;
                for (const Quad& piece : list.pieces)
                    covering += insidePiece(piece, p);
                // A count of 0 inside the intersection is a gap and 2 is an overlap, so both fail.
                EXPECT_EQ(covering, expected ? 1 : 0) << p.x << ", " << p.y;
            }
        }
    }
}

TEST(ClippingTest, TheSinksFailureIsHandedOn)
{
    PieceList list;
    list.failAt = 1;
    // Unhindered, this diamond gives three pieces; one in the list shows that clipping stopped at
    // the failure.
    EXPECT_EQ(clipPiece({{{50, -30}, {140, 25}, {50, 80}, {-40, 25}}}, BOX, list.sink()), -5);
    EXPECT_EQ(list.pieces.size(), 1u);
}

}  // namespace
