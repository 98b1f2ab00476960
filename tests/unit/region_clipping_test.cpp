// Clipping to a polygon region (even-odd contours): segments cut where they
// cross the contours (exactly on edges along x or y and at vertices), a vertex only touched leaving them
// whole; convex pieces intersected with a concave region with a hole, or with it taken away, covering exactly
// what is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/results.h"
#include "reader/geometry/region_clipping.h"
#include "tests/support/module_test.h"
#include "tests/unit/geometry_support.h"

namespace {

using RegionClippingTest = ModuleTest;

// A point buffer of the contours; freed by the caller.
PointBuffer bufferOf(const std::vector<Contour>& contours)
{
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    for (const Contour& contour : contours) {
        for (const GeoPoint& p : contour)
            EXPECT_EQ(pointBufferAppend(&buffer, p), FLT_SUCCESS);
        EXPECT_EQ(pointBufferEndContour(&buffer), FLT_SUCCESS);
    }
    return buffer;
}

struct Cut {
    GeoPoint a, b;
};

std::vector<Cut> cutSegment(const PointBuffer& region, bool keepOutside, GeoPoint a, GeoPoint b,
                            CgmWorkBudget* budget = nullptr)
{
    std::vector<Cut> cuts;
    std::vector<RegionCrossing> crossings(static_cast<size_t>(region.count));
    const RegionClip clip = {&region, contoursBounds(region), keepOutside};
    const SegmentSink sink = {[](void* context, GeoPoint from, GeoPoint to) {
                                  static_cast<std::vector<Cut>*>(context)->push_back({from, to});
                                  return FLT_SUCCESS;
                              },
                              &cuts};
    EXPECT_EQ(clipSegmentToRegion(a, b, clip, crossings.data(), sink, budget), FLT_SUCCESS);
    return cuts;
}

// A square 0..100 with a square hole 40..60; a diamond of corners at the middles of 0..100.
const std::vector<Contour> SQUARE_WITH_HOLE = {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                               {{40, 40}, {60, 40}, {60, 60}, {40, 60}}};
const std::vector<Contour> DIAMOND = {{{50, 0}, {100, 50}, {50, 100}, {0, 50}}};

TEST_F(RegionClippingTest, SegmentsAreCutWhereTheyCrossTheContours)
{
    struct Case {
        std::string name;
        const std::vector<Contour>& region;
        bool keepOutside;
        GeoPoint a, b;
        std::vector<Cut> cuts;
    };
    const Case cases[] = {
        {"through the hole",
         SQUARE_WITH_HOLE,
         false,
         {-10, 50},
         {110, 50},
         {{{0, 50}, {40, 50}}, {{60, 50}, {100, 50}}}},
        {"through the hole, shielded",
         SQUARE_WITH_HOLE,
         true,
         {-10, 50},
         {110, 50},
         {{{-10, 50}, {0, 50}}, {{40, 50}, {60, 50}}, {{100, 50}, {110, 50}}}},
        {"inside, kept exactly",
         SQUARE_WITH_HOLE,
         false,
         {10.3, 20.7},
         {90.1, 30.9},
         {{{10.3, 20.7}, {90.1, 30.9}}}},
        {"beyond the bounds, shielded", DIAMOND, true, {200, 0}, {300, 10}, {{{200, 0}, {300, 10}}}},
        {"touching a vertex", DIAMOND, false, {0, 100}, {100, 100}, {}},
        {"touching a vertex, shielded", DIAMOND, true, {0, 100}, {100, 100}, {{{0, 100}, {100, 100}}}},
        {"through two vertices", DIAMOND, false, {-50, 50}, {150, 50}, {{{0, 50}, {100, 50}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointBuffer region = bufferOf(c.region);
        const std::vector<Cut> cuts = cutSegment(region, c.keepOutside, c.a, c.b);
        pointBufferFree(&region);
        ASSERT_EQ(cuts.size(), c.cuts.size());
        for (size_t i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(cuts[i].a.x, c.cuts[i].a.x);
            EXPECT_EQ(cuts[i].a.y, c.cuts[i].a.y);
            EXPECT_EQ(cuts[i].b.x, c.cuts[i].b.x);
            EXPECT_EQ(cuts[i].b.y, c.cuts[i].b.y);
        }
    }
}

// Each segment within the region's bounds pays for the region's edges (the
// diamond's 4 take one unit); once the budget cannot pay, it is left out. One
// beyond the bounds costs nothing.
TEST_F(RegionClippingTest, TheWorkIsPaidFromTheBudget)
{
    PointBuffer region = bufferOf(DIAMOND);
    CgmWorkBudget budget = {2, 0};
    EXPECT_EQ(cutSegment(region, false, {0, 50}, {100, 50}, &budget).size(), 1u);
    EXPECT_EQ(cutSegment(region, false, {0, 50}, {100, 50}, &budget).size(), 1u);
    EXPECT_EQ(budget.spent, 2);
    EXPECT_EQ(cutSegment(region, true, {200, 0}, {300, 0}, &budget).size(), 1u);
    EXPECT_TRUE(cutSegment(region, true, {0, 50}, {100, 50}, &budget).empty()) << "not paid for";
    EXPECT_EQ(budget.spent, 2);
    pointBufferFree(&region);
}

// A piece over the hole and across the square's side, and a slanted one
// within it: the pieces do not overlap and cover exactly what is kept.
TEST_F(RegionClippingTest, PiecesCoverExactlyWhatTheRegionKeeps)
{
    const Quad pieces[] = {{{{30, 20}, {130, 20}, {130, 70}, {30, 70}}},
                           {{{45, 10}, {90, 45}, {55, 90}, {10, 55}}},
                           {{{20, 20}, {80, 20}, {50, 80}, {50, 80}}}};
    PointBuffer region = bufferOf(SQUARE_WITH_HOLE);
    PointBuffer scratch = EMPTY_POINT_BUFFER, cut = EMPTY_POINT_BUFFER;
    for (const Quad& piece : pieces) {
        for (const bool keepOutside : {false, true}) {
            SCOPED_TRACE(keepOutside);
            PieceList list;
            const RegionClip clip = {&region, contoursBounds(region), keepOutside};
            ASSERT_EQ(clipPieceToRegion(piece, clip, &scratch, &cut, list.sink(), nullptr), FLT_SUCCESS);
            int mismatches = 0, covered = 0;
            for (int i = 0; i < 100; ++i) {
                for (int j = 0; j < 100; ++j) {
                    const GeoPoint p = {(i + 0.517) * 1.4, (j + 0.443) * 1.0};
                    const int expected =
                        insidePiece(piece, p) && insideEvenOdd(SQUARE_WITH_HOLE, p) != keepOutside;
                    int count = 0;
                    for (const Quad& kept : list.pieces)
                        count += insidePiece(kept, p);
                    covered += expected;
                    mismatches += count != expected;
                }
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(covered, 0);
        }
    }
    pointBufferFree(&region);
    pointBufferFree(&scratch);
    pointBufferFree(&cut);
}

}  // namespace
