// Cutting polylines into dashes: the dash lengths and gaps along a line, from
// an initial offset and across walks, pieces joined at vertices and zero gaps,
// and a pattern too fine for its line bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/results.h"
#include "reader/geometry/dashes.h"

namespace {

// Cuts lines along the x axis into dashes and compares the resulting x ranges with ranges worked
// out by hand. A walk hands each piece to a sink, which records it in a Pieces list; dashesAlongX
// then joins the pieces that belong to one dash. The phase and the budget are passed by pointer
// and updated by the walk, so a second walk given the same phase takes up the pattern where the
// first left it.
struct Piece {
    GeoPoint a, b;
    // True when this piece carries on the dash of the piece before it, as after a vertex or a zero
    // gap.
    bool continues;
};

struct Pieces {
    std::vector<Piece> list;
    // The sink holds a pointer to this object, which must therefore stay in place until the walk
    // is over.
    DashSink sink()
    {
        return {[](void* context, GeoPoint a, GeoPoint b, bool continues) {
                    static_cast<Pieces*>(context)->list.push_back({a, b, continues});
                    return FLT_SUCCESS;
                },
                this};
    }
};

// The x ranges of the dashes along a line on the x axis: pieces that continue merged.
std::vector<std::pair<double, double>> dashesAlongX(const std::vector<Piece>& pieces)
{
    std::vector<std::pair<double, double>> dashes;
    for (const Piece& piece : pieces) {
        // A first piece marked as continuing has nothing to join, so it starts a dash of its own.
        if (piece.continues && !dashes.empty())
            dashes.back().second = piece.b.x;
        else
            dashes.push_back({piece.a.x, piece.b.x});
    }
    return dashes;
}

// The pattern alternates dash and gap lengths, starting with a dash; the offset is the distance
// into it at which the line begins.
struct DashCase {
    const char* name;
    std::vector<double> pattern;
    double offset;
    std::vector<GeoPoint> line;
    std::vector<std::pair<double, double>> dashes;
};

TEST(DashesTest, APatternCutsALineIntoItsDashesAndGaps)
{
    const std::vector<GeoPoint> line = {{0, 0}, {40, 0}};
    // With a cycle of 15, offset 12 lies 2 into the gap, so 3 of it remain and the first dash runs
    // from 3 to 13. Offsets 57 and -3 come to the same place. The line's end cuts the last dash:
    // 33 to 43 stops at 40. With the zero gap, 6 and 4 join into one dash of 10.
    const DashCase cases[] = {
        {"dash 10 gap 5", {10, 5}, 0, line, {{0, 10}, {15, 25}, {30, 40}}},
        {"offset into the first dash", {10, 5}, 4, line, {{0, 6}, {11, 21}, {26, 36}}},
        {"offset into the gap", {10, 5}, 12, line, {{3, 13}, {18, 28}, {33, 40}}},
        {"offset beyond a cycle", {10, 5}, 15 * 3 + 12, line, {{3, 13}, {18, 28}, {33, 40}}},
        {"negative offset", {10, 5}, -3, line, {{3, 13}, {18, 28}, {33, 40}}},
        {"dash dot",
         {8, 2, 1, 2},
         0,
         line,
         {{0, 8}, {10, 11}, {13, 21}, {23, 24}, {26, 34}, {36, 37}, {39, 40}}},
        {"a zero gap joins dashes", {6, 0, 4, 5}, 0, line, {{0, 10}, {15, 25}, {30, 40}}},
        {"through a vertex", {10, 5}, 0, {{0, 0}, {7, 0}, {40, 0}}, {{0, 10}, {15, 25}, {30, 40}}},
        {"a dash ending on a vertex", {10, 5}, 0, {{0, 0}, {10, 0}, {40, 0}}, {{0, 10}, {15, 25}, {30, 40}}},
        {"repeated points",
         {10, 5},
         0,
         {{0, 0}, {0, 0}, {20, 0}, {20, 0}, {40, 0}},
         {{0, 10}, {15, 25}, {30, 40}}},
    };
    for (const DashCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DashPattern pattern = {c.pattern.data(), static_cast<int32_t>(c.pattern.size())};
        DashPhase phase = dashPhaseAt(pattern, c.offset);
        int64_t budget = 1000;
        Pieces pieces;
        ASSERT_EQ(walkDashes(c.line.data(), static_cast<int32_t>(c.line.size()), pattern, &phase, &budget,
                             pieces.sink()),
                  FLT_SUCCESS);
        const auto dashes = dashesAlongX(pieces.list);
        // Checked before the loop, which indexes both lists by the same i.
        ASSERT_EQ(dashes.size(), c.dashes.size());
        for (size_t i = 0; i < dashes.size(); ++i) {
            EXPECT_NEAR(dashes[i].first, c.dashes[i].first, 1e-9) << i;
            EXPECT_NEAR(dashes[i].second, c.dashes[i].second, 1e-9) << i;
        }
    }
}

TEST(DashesTest, APhaseKeptBetweenWalksRunsThePatternOn)
{
    const double lengths[] = {10, 5};
    const DashPattern pattern = {lengths, 2};
    const GeoPoint first[] = {{0, 0}, {12, 0}}, second[] = {{100, 0}, {120, 0}};
    DashPhase phase = dashPhaseAt(pattern, 0);
    int64_t budget = 100;
    Pieces pieces;
    ASSERT_EQ(walkDashes(first, 2, pattern, &phase, &budget, pieces.sink()), FLT_SUCCESS);
    // Only distance along the lines uses up the pattern; the jump from x = 12 to x = 100 does not
    // count.
    ASSERT_EQ(walkDashes(second, 2, pattern, &phase, &budget, pieces.sink()), FLT_SUCCESS);
    // 12 walked: 3 of the gap are left, then a dash from 103 to 113 and one from 118.
    const auto dashes = dashesAlongX(pieces.list);
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_DOUBLE_EQ(dashes[0].second, 10);
    EXPECT_DOUBLE_EQ(dashes[1].first, 103);
    EXPECT_DOUBLE_EQ(dashes[1].second, 113);
    EXPECT_DOUBLE_EQ(dashes[2].first, 118);
}

TEST(DashesTest, APatternTooFineForItsLineIsBounded)
{
    const double tiny[] = {1e-9, 1e-9};
    const DashPattern pattern = {tiny, 2};
    // A length of 1e6 holds 1e15 lengths of 1e-9, so the step count comes out beyond that.
    EXPECT_GT(dashSteps(pattern, 1e6, 2), 1e15);
    const double none[] = {0, 0}, infinite[] = {INFINITY, 1};
    // A pattern of no length never gets along the line, and an infinite length has no usable
    // cycle; both report an infinite count.
    EXPECT_EQ(dashSteps({none, 2}, 10, 2), INFINITY);
    EXPECT_EQ(dashSteps({infinite, 2}, 10, 2), INFINITY);
    // Walked all the same, the budget ends it.
    const GeoPoint line[] = {{0, 0}, {1e6, 0}};
    DashPhase phase = dashPhaseAt(pattern, 0);
    int64_t budget = 500;
    Pieces pieces;
    // Running out of budget is not a failure: the walk returns success with what it has drawn.
    // Every other step is a gap, so 500 steps give at most 250 pieces.
    ASSERT_EQ(walkDashes(line, 2, pattern, &phase, &budget, pieces.sink()), FLT_SUCCESS);
    EXPECT_LE(pieces.list.size(), 250u);
    EXPECT_EQ(budget, 0);
}

TEST(DashesTest, TheSinksFailureEndsTheWalk)
{
    const double lengths[] = {1, 1};
    const GeoPoint line[] = {{0, 0}, {10, 0}};
    DashPhase phase = dashPhaseAt({lengths, 2}, 0);
    int64_t budget = 100;
    int32_t calls = 0;
    const DashSink failing = {[](void* context, GeoPoint, GeoPoint, bool) {
                                  // Fails on the second call alone. The line holds five dashes, so
                                  // a walk that ignored the failure would push the count past 2.
                                  return ++*static_cast<int32_t*>(context) == 2 ? -5 : FLT_SUCCESS;
                              },
                              &calls};
    EXPECT_EQ(walkDashes(line, 2, {lengths, 2}, &phase, &budget, failing), -5);
    EXPECT_EQ(calls, 2);
}

}  // namespace
