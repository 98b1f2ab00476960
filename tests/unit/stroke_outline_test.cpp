// Wide strokes' outlines: a mitre join reaches the mitre's tip and the mitre
// limit bevels it; butt and square caps differ by half the width; the
// pieces cover the stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/results.h"
#include "reader/geometry/stroke_outline.h"
#include "tests/unit/geometry_support.h"

namespace {

bool covered(const std::vector<Quad>& pieces, GeoPoint p)
{
    for (const Quad& piece : pieces) {
        if (insidePiece(piece, p))
            return true;
    }
    return false;
}

std::vector<Quad> outline(const std::vector<GeoPoint>& points, bool closed, const StrokeShape& shape)
{
    PieceList list;
    EXPECT_EQ(strokeOutline(points.data(), static_cast<int32_t>(points.size()), closed, shape, list.sink()),
              FLT_SUCCESS);
    return list.pieces;
}

double leftmost(const std::vector<Quad>& pieces)
{
    double left = INFINITY;
    for (const Quad& piece : pieces) {
        for (const GeoPoint& corner : piece.corners)
            left = std::fmin(left, corner.x);
    }
    return left;
}

const std::vector<GeoPoint> CORNER = {{0, 0}, {100, 0}, {100, 100}};  // a left turn of 90 degrees

TEST(StrokeOutlineTest, AMitreJoinReachesTheMitrePointAndTheLimitBevelsIt)
{
    StrokeShape shape = {20, StrokeCap::Butt, StrokeCap::Butt, StrokeJoin::Mitre, 32767};
    const GeoPoint tip = {110, -10}, nearTip = {109, -9};
    const GeoPoint bevelSide = {104, -4};  // inside the bevel's triangle
    const std::vector<Quad> mitred = outline(CORNER, false, shape);
    EXPECT_TRUE(covered(mitred, nearTip));
    EXPECT_TRUE(covered(mitred, {tip.x - 1e-6, tip.y + 1e-6}));
    EXPECT_FALSE(covered(mitred, {111, -11}));
    // The mitre of a right angle is sqrt(2) widths: a limit below bevels it.
    shape.mitreLimit = 1.4;
    const std::vector<Quad> bevelled = outline(CORNER, false, shape);
    EXPECT_FALSE(covered(bevelled, nearTip));
    EXPECT_TRUE(covered(bevelled, bevelSide));
    shape.mitreLimit = 1.5;
    EXPECT_TRUE(covered(outline(CORNER, false, shape), nearTip));
    shape.join = StrokeJoin::Bevel;
    EXPECT_FALSE(covered(outline(CORNER, false, shape), nearTip));
    shape.join = StrokeJoin::Round;
    const std::vector<Quad> round = outline(CORNER, false, shape);
    EXPECT_TRUE(covered(round, {106, -6}));  // 8.5 from the vertex
    EXPECT_FALSE(covered(round, nearTip));
    EXPECT_EQ(round.size(), 2u + 4u) << "two segments, a quarter turn in four triangles";
    // A slight turn, as a flattened curve makes at every point, takes one triangle.
    const std::vector<GeoPoint> slight = {{0, 0}, {100, 0}, {200, 3}};
    EXPECT_EQ(outline(slight, false, shape).size(), 3u);
}

TEST(StrokeOutlineTest, CapsExtendTheEndsAsTheyShould)
{
    const std::vector<GeoPoint> line = {{0, 0}, {100, 0}};
    const auto with = [&](StrokeCap cap) {
        return outline(line, false, {20, cap, cap, StrokeJoin::Mitre, 10});
    };
    EXPECT_DOUBLE_EQ(leftmost(with(StrokeCap::Butt)), 0);
    EXPECT_DOUBLE_EQ(leftmost(with(StrokeCap::Square)), -10);
    EXPECT_TRUE(covered(with(StrokeCap::Square), {-9, 9}));
    EXPECT_DOUBLE_EQ(leftmost(with(StrokeCap::Triangle)), -10);
    EXPECT_FALSE(covered(with(StrokeCap::Triangle), {-9, 9}));
    EXPECT_TRUE(covered(with(StrokeCap::Triangle), {-4, 0}));
    EXPECT_NEAR(leftmost(with(StrokeCap::Round)), -10, 1e-9);
    EXPECT_FALSE(covered(with(StrokeCap::Round), {-9, 9}));
    // Each end its own cap: a butt start, a square end.
    const std::vector<Quad> mixed =
        outline(line, false, {20, StrokeCap::Butt, StrokeCap::Square, StrokeJoin::Mitre, 10});
    EXPECT_DOUBLE_EQ(leftmost(mixed), 0);
    EXPECT_TRUE(covered(mixed, {109, 9}));
}

TEST(StrokeOutlineTest, TheStrokeIsCoveredAndNothingBeyondIt)
{
    const StrokeShape shape = {10, StrokeCap::Butt, StrokeCap::Butt, StrokeJoin::Mitre, 32767};
    const std::vector<GeoPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<Quad> pieces = outline(square, true, shape);
    for (double x = -10; x <= 110; x += 2.5) {
        for (double y = -10; y <= 110; y += 2.5) {
            const double inner = std::fmin(std::fmin(x, 100 - x), std::fmin(y, 100 - y));
            const bool onStroke =
                std::fabs(inner) < 5 || (inner < 0 && std::fabs(x - 50) > 45 && std::fabs(y - 50) > 45 &&
                                         std::fmax(std::fabs(x - 50), std::fabs(y - 50)) < 55);
            const double off = std::fabs(std::fabs(inner) - 5);
            if (off < 0.1)
                continue;  // on the outline's edge
            EXPECT_EQ(covered(pieces, {x, y}), onStroke) << x << ", " << y;
        }
    }
    // A dot of square caps, a segment of no length, stays a square.
    const std::vector<GeoPoint> dot = {{5, 5}, {5, 5}};
    EXPECT_DOUBLE_EQ(
        leftmost(outline(dot, false, {10, StrokeCap::Square, StrokeCap::Square, StrokeJoin::Mitre, 4})), 0);
    EXPECT_TRUE(outline(dot, false, {10, StrokeCap::Butt, StrokeCap::Butt, StrokeJoin::Mitre, 4}).empty());
}

}  // namespace
