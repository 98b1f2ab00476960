// Even-odd filling by trapezoids: the pieces cover exactly the interior (checked
// by sampling against a ray-crossing test), do not overlap, stay near linear in
// number, and failures are handed on without leaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/results.h"
#include "reader/geometry/trapezoids.h"
#include "tests/support/module_test.h"
#include "tests/unit/geometry_support.h"

namespace {

using TrapezoidTest = ModuleTest;

int32_t fill(const std::vector<Contour>& contours, PieceList* list)
{
    std::vector<GeoPoint> points;
    std::vector<int32_t> ends;
    for (const Contour& contour : contours) {
        points.insert(points.end(), contour.begin(), contour.end());
        ends.push_back(static_cast<int32_t>(points.size()));
    }
    return fillEvenOdd(points.data(), ends.data(), static_cast<int32_t>(ends.size()), list->sink(), nullptr);
}

// Joins every `skip`-th of `points` places on a circle: 5 and 2 make a pentagram, 5 and 1 a plain
// pentagon. The two numbers must have no common divisor, or the outline would repeat itself before
// reaching all the places.
Contour regularStar(int points, int skip, double radius, double turn)
{
    Contour star;
    for (int i = 0; i < points; ++i) {
        const double angle = turn + 2 * 3.14159265358979323846 * i * skip / points;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return star;
}

// A band along an Archimedean spiral, `steps` vertices on each side: many
// rows cross many turns of it.
Contour spiral(int steps)
{
    // Neighbouring turns are 2 pi, about 6.28, apart and the band is 0.8 wide, so the turns do not
    // touch.
    Contour outer, inner;
    for (int i = 0; i < steps; ++i) {
        const double angle = 0.2 * i, radius = 1 + angle;
        outer.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        inner.push_back({(radius - 0.8) * std::cos(angle), (radius - 0.8) * std::sin(angle)});
    }
    // The inner side is appended backwards, so that the outline runs out along one side and
    // returns along the other as a single closed contour.
    outer.insert(outer.end(), inner.rbegin(), inner.rend());
    return outer;
}

Contour comb(int teeth)
{
    Contour contour = {{0, 0}, {2.0 * teeth, 0}};
    // Teeth are added from right to left to lead back to the start. Their tips lie at heights that
    // vary with i % 3 and i % 5, so the vertices fall into several rows.
    for (int i = teeth - 1; i >= 0; --i) {
        contour.push_back({2.0 * i + 1.5, 10.0 + i % 3});
        contour.push_back({2.0 * i + 0.5, 10.0 + i % 5});
        contour.push_back({2.0 * i + 0.3, 1});
    }
    return contour;
}

// A polygon of random vertices (a fixed generator): crossings everywhere.
Contour scribble(int vertices)
{
    uint32_t state = 12345;
    auto next = [&] {
        // Unsigned overflow wraps by definition, so the sequence is the same everywhere. The upper
        // 24 bits are scaled to the range from 0 up to, but not including, 100.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / static_cast<double>(1 << 24) * 100.0;
    };
    Contour contour;
    // Braces evaluate from left to right, so x is drawn before y with every compiler.
    for (int i = 0; i < vertices; ++i)
        contour.push_back({next(), next()});
    return contour;
}

struct CoverageCase {
    std::string name;
    std::vector<Contour> contours;
};

// Overlaps of two contours, holes and doubly wound centres all count as outside under the even-odd
// rule. The edge shared by two squares must leave neither a gap nor a double cover.
std::vector<CoverageCase> coverageCases()
{
    return {
        {"square", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
        {"clockwise triangle", {{{0, 0}, {5, 8}, {10, 0}}}},
        {"concave C", {{{0, 0}, {9, 0}, {9, 2}, {3, 2}, {3, 7}, {9, 7}, {9, 9}, {0, 9}}}},
        {"pentagram, centre outside", {regularStar(5, 2, 10, 0.3)}},
        {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}},
        {"square with a hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{3, 3}, {3, 7}, {7, 7}, {7, 3}}}},
        {"overlapping squares, overlap outside",
         {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{3, 3}, {9, 3}, {9, 9}, {3, 9}}}},
        {"squares sharing an edge", {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{5, 0}, {10, 0}, {10, 5}, {5, 5}}}},
        {"edges through one vertex", {{{0, 0}, {10, 10}, {20, 0}, {20, 20}, {10, 10}, {0, 20}}}},
        {"spiral", {spiral(120)}},
        {"comb", {comb(20)}},
        {"random scribble", {scribble(40)}},
        {"nested star holes",
         {regularStar(7, 3, 10, 0.1), regularStar(7, 2, 6, 0.2), regularStar(5, 1, 2, 0.0)}},
    };
}

TEST_F(TrapezoidTest, PiecesCoverExactlyTheEvenOddInteriorWithoutOverlap)
{
    for (const CoverageCase& c : coverageCases()) {
        SCOPED_TRACE(c.name);
        PieceList list;
        ASSERT_EQ(fill(c.contours, &list), FLT_SUCCESS);
        double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
        for (const Contour& contour : c.contours) {
            for (const GeoPoint& p : contour) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                bottom = std::min(bottom, p.y), top = std::max(top, p.y);
            }
        }
        int inside = 0, mismatches = 0;
        const int samples = 151;
        // The samples span the bounding box widened by 1 on each side, so places outside the shape
        // are tested too.
        for (int i = 0; i < samples; ++i) {
            for (int j = 0; j < samples; ++j) {
                // Off the grid of vertex coordinates, so that no sample sits on an edge by construction.
                const GeoPoint p = {
                    left - 1 + (right - left + 2) * (i + 0.5 + 0.0137 * std::sqrt(2.0)) / samples,
                    bottom - 1 + (top - bottom + 2) * (j + 0.5 + 0.0171 * std::sqrt(3.0)) / samples};
                double nearest = 1e300;
                for (const Contour& contour : c.contours)
                    for (size_t k = 0; k < contour.size(); ++k)
                        nearest = std::min(
                            nearest, distanceToSegment(p, contour[k], contour[(k + 1) % contour.size()]));
                // So close to an edge, rounding decides which side a sample is on, and the two
                // tests could rightly disagree.
                if (nearest < 1e-6)
                    continue;
                // Counts pieces instead of stopping at the first: 0 inside the shape is a gap and
                // 2 is an overlap, and both are mismatches.
                int covering = 0;
                for (const Quad& piece : list.pieces)
                    covering += insidePiece(piece, p);
                const int expected = insideEvenOdd(c.contours, p) ? 1 : 0;
                inside += expected;
                mismatches += covering != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Without an inside sample, an empty result would pass as well.
        EXPECT_GT(inside, 0);
    }
}

TEST_F(TrapezoidTest, PieceCountStaysNearLinearInTheVertices)
{
    // Every row of a comb spans up to all its teeth; pieces that did not run on
    // over rows would number teeth times rows.
    for (const Contour& contour : {comb(200), spiral(200)}) {
        PieceList list;
        ASSERT_EQ(fill({contour}, &list), FLT_SUCCESS);
        // For comb(200), with 2 + 3 * 200 = 602 vertices, the limit is 1204 pieces.
        EXPECT_LE(list.pieces.size(), 2 * contour.size());
    }
}

// Thousands of random vertices cross each other millions of times: the exact
// sweep gives way to bands, so pieces stay bounded, and the bands still agree
// with the even-odd rule at their middles, where they sample the interior.
TEST_F(TrapezoidTest, ManyCrossingsFillInBoundedBands)
{
    const Contour contour = scribble(3000);
    PieceList list;
    ASSERT_EQ(fill({contour}, &list), FLT_SUCCESS);
    EXPECT_LE(list.pieces.size(), 400000u);
    ASSERT_FALSE(list.pieces.empty());

    int checked = 0, mismatches = 0;
    // Each check walks all 3000 edges, so only every 97th piece is taken.
    for (size_t i = 0; i < list.pieces.size(); i += 97) {
        const Quad& piece = list.pieces[i];
        // Corners 0 and 2 lie on opposite horizontal sides, so this is the centre of the line
        // halfway up the piece.
        const GeoPoint p = {
            (piece.corners[0].x + piece.corners[1].x + piece.corners[2].x + piece.corners[3].x) / 4,
            (piece.corners[0].y + piece.corners[2].y) / 2};
        double nearest = 1e300;
        for (size_t k = 0; k < contour.size(); ++k)
            nearest = std::min(nearest, distanceToSegment(p, contour[k], contour[(k + 1) % contour.size()]));
        if (nearest < 1e-6)
            continue;
        ++checked;
        mismatches += !insideEvenOdd({contour}, p);
    }
    // Guards against a run in which nearly all samples were skipped.
    EXPECT_GT(checked, 100);
    EXPECT_EQ(mismatches, 0);
}

// A budget too small for the sweep: the pieces handed out before it ran out
// stand, within what it paid for, and the fill ends as a success.
TEST_F(TrapezoidTest, AFillStopsWhereItsBudgetRunsOut)
{
    const Contour contour = scribble(3000);
    std::vector<int32_t> ends = {static_cast<int32_t>(contour.size())};
    for (const int64_t pieces : {int64_t{0}, int64_t{1000}}) {
        CgmWorkBudget budget = workBudgetCreate();
        ASSERT_TRUE(workBudgetCharge(&budget, workBudgetLeft(&budget) - pieces * WORK_PER_ITEM));
        PieceList list;
        ASSERT_EQ(fillEvenOdd(contour.data(), ends.data(), 1, list.sink(), &budget), FLT_SUCCESS);
        EXPECT_LE(static_cast<int64_t>(list.pieces.size()), pieces);
        EXPECT_TRUE(workBudgetExhausted(&budget));
    }
}

TEST_F(TrapezoidTest, ASquareIsOnePieceWithItsCorners)
{
    PieceList list;
    ASSERT_EQ(fill({{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, &list), FLT_SUCCESS);
    ASSERT_EQ(list.pieces.size(), 1u);
    const Quad& piece = list.pieces[0];
    // Corners go anticlockwise from the lower left, although the outline was given clockwise. They
    // are compared exactly, as a square's corners need no interpolation.
    const double expected[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(piece.corners[i].x, expected[i][0]);
        EXPECT_EQ(piece.corners[i].y, expected[i][1]);
    }
}

TEST_F(TrapezoidTest, DegenerateOutlinesGiveNoPieces)
{
    const double nan = std::nan("");
    const std::vector<std::vector<Contour>> cases = {
        {},
        {{{1, 1}}},
        {{{0, 0}, {10, 0}}},
        {{{0, 0}, {5, 5}, {10, 10}}},
        {{{0, 0}, {10, 0}, {20, 0}}},
        {{{0, 0}, {nan, 5}, {10, 0}}},
        // Edges traced there and back coincide: under x87 excess precision
        // each order of the pair once read as a crossing at the row start.
        {{{0, 1000}, {0, 0}, {400, 1200}, {0, 0}}},
    };
    for (const auto& contours : cases) {
        PieceList list;
        EXPECT_EQ(fill(contours, &list), FLT_SUCCESS);
        double area = 0;
        for (const Quad& piece : list.pieces)
            area += pieceArea(piece);
        EXPECT_EQ(area, 0.0);
    }
}

TEST_F(TrapezoidTest, AreaOfAHoledSquareMatchesItsParts)
{
    PieceList list;
    ASSERT_EQ(fill({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 6}, {5, 6}, {5, 2}}}, &list),
              FLT_SUCCESS);
    double area = 0;
    for (const Quad& piece : list.pieces)
        area += pieceArea(piece);
    // The hole is 3 by 4. An overlap could hide a gap of the same size in this sum, which is why
    // coverage is sampled separately.
    EXPECT_NEAR(area, 100 - 12, 1e-9);
}

TEST_F(TrapezoidTest, FailuresAreHandedOnAndReleaseTheWorkingMemory)
{
    PieceList list;
    // The list takes two pieces and refuses the next; its own code, -5, must come back unchanged,
    // with no piece sent after it.
    list.failAt = 2;
    EXPECT_EQ(fill({spiral(6)}, &list), -5);
    EXPECT_EQ(list.pieces.size(), 2u);

    // The count includes the allocations of the fill above, so adding 1 hits the first one of the
    // next fill, before any piece is sent.
    kernelDouble().failAt(KernelOp::Alloc, kernelDouble().count(KernelOp::Alloc) + 1);
    PieceList none;
    EXPECT_EQ(fill({spiral(6)}, &none), FLT_ERR_NOMEM);
    EXPECT_TRUE(none.pieces.empty());
}

}  // namespace
