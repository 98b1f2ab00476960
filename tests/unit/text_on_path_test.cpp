// Texts along a compound text path without a metafile: characters at their
// advances along a circular arc lie on it, turned to its tangent (axis) or as
// the orientation turns them (non-axis), placed as the alignment says; and a
// path of polylines and jumps between its contours.
#include <gtest/gtest.h>

#include <cmath>

#include "reader/geometry/path_walk.h"
#include "reader/text/text_on_path.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RADIUS = 1000;
constexpr FaceMetrics TEST_FACE{0.5f, 0.75f, 0.25f};  // at height 10 an advance of 0.5 is 10 wide

// A quarter of the circle of RADIUS about the origin, counter-clockwise from (RADIUS, 0).
struct ArcPath {
    PointBuffer buffer = EMPTY_POINT_BUFFER;
    ArcPath()
    {
        for (int32_t i = 0; i <= 900; ++i) {
            const double angle = PI / 2 * i / 900;
            pointBufferAppend(&buffer, {RADIUS * std::cos(angle), RADIUS * std::sin(angle)});
        }
        pointBufferEndContour(&buffer);
    }
    ~ArcPath() { pointBufferFree(&buffer); }
};

TextGeometry textOfHeight10(int32_t horizontal, int32_t vertical)
{
    TextGeometry g;
    g.height = 10;
    g.face = TEST_FACE;
    g.horizontal = horizontal;
    g.vertical = vertical;
    return g;
}

int32_t tenthsOf(double radians)
{
    return static_cast<int32_t>(std::lround(radians * 1800 / PI)) % 3600;
}

TEST(TextOnPathTest, CharactersLieOnTheArcTurnedToItsTangent)
{
    const ArcPath arc;
    const float advances[] = {0.5f, 1, 0.5f, 2};  // 10, 20, 10 and 40 along the arc
    const double starts[] = {0, 10, 30, 40};
    const double length = RADIUS * PI / 2;
    const struct {
        const char* what;
        int32_t horizontal, vertical;
        double first;  // where along the arc the first character starts
        double lift;   // of the baselines off the arc, towards the centre's other side
    } cases[] = {
        {"normal: from the start, baselines on the arc", ALIGN_NORMAL, ALIGN_NORMAL, 0, 0},
        {"centre", ALIGN_CENTRE, ALIGN_BASE, (length - 80) / 2, 0},
        {"right, cap: up to the end, the cap line on the arc", ALIGN_RIGHT, ALIGN_CAP, length - 80, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextPlacement placement;
        int32_t escapements[4];
        ASSERT_TRUE(cgmLayOutTextOnPath(textOfHeight10(c.horizontal, c.vertical), advances, 4, arc.buffer,
                                        true, &placement, escapements));
        EXPECT_FALSE(placement.runs);
        EXPECT_FLOAT_EQ(placement.height, 10);
        for (int32_t i = 0; i < 4; ++i) {
            // Counter-clockwise, the left of the path is the centre's side: a
            // lift up the characters is towards the centre.
            const double angle = (c.first + starts[i]) / RADIUS;
            const double radius = RADIUS - c.lift;
            EXPECT_NEAR(placement.x[i], radius * std::cos(angle), 0.05) << i;
            EXPECT_NEAR(placement.y[i], radius * std::sin(angle), 0.05) << i;
            EXPECT_NEAR(escapements[i], tenthsOf(angle + PI / 2), 1) << i;
        }
    }
}

TEST(TextOnPathTest, NonAxisKeepsTheOrientationAndOffsetsAlongTheUpVector)
{
    const ArcPath arc;
    const float advances[] = {0.5f, 0.5f};
    TextGeometry g = textOfHeight10(ALIGN_NORMAL, ALIGN_TOP);  // the top line 15 above the baseline
    g.upX = -1, g.upY = 0, g.baseX = 0, g.baseY = 1;           // turned a quarter
    TextPlacement placement;
    int32_t escapements[2];
    ASSERT_TRUE(cgmLayOutTextOnPath(g, advances, 2, arc.buffer, false, &placement, escapements));
    for (int32_t i = 0; i < 2; ++i) {
        const double angle = 10.0 * i / RADIUS;
        EXPECT_NEAR(placement.x[i], RADIUS * std::cos(angle) + 15, 0.05) << i;  // down the up vector
        EXPECT_NEAR(placement.y[i], RADIUS * std::sin(angle), 0.05) << i;
        EXPECT_EQ(escapements[i], 900) << i;
    }
}

TEST(TextOnPathTest, PathsOfContoursAndBeyondTheirEnds)
{
    PointBuffer path = EMPTY_POINT_BUFFER;
    // Two contours: (0, 0) to (10, 0), then (100, 100) up to (100, 110).
    for (GeoPoint point : {GeoPoint{0, 0}, GeoPoint{10, 0}})
        pointBufferAppend(&path, point);
    pointBufferEndContour(&path);
    for (GeoPoint point : {GeoPoint{100, 100}, GeoPoint{100, 100}, GeoPoint{100, 110}})
        pointBufferAppend(&path, point);
    pointBufferEndContour(&path);
    EXPECT_DOUBLE_EQ(pathLength(path), 20);
    const struct {
        double distance;
        GeoPoint point, direction;
    } cases[] = {
        {-5, {-5, 0}, {1, 0}},     // before the start: back along the first piece
        {4, {4, 0}, {1, 0}},       // on the first contour
        {15, {100, 105}, {0, 1}},  // the jump between contours is no part of the path
        {30, {100, 120}, {0, 1}},  // past the end: on along the last piece
    };
    for (const auto& c : cases) {
        GeoPoint point{}, direction{};
        ASSERT_TRUE(pathPointAt(path, c.distance, &point, &direction));
        EXPECT_DOUBLE_EQ(point.x, c.point.x) << c.distance;
        EXPECT_DOUBLE_EQ(point.y, c.point.y) << c.distance;
        EXPECT_DOUBLE_EQ(direction.x, c.direction.x) << c.distance;
        EXPECT_DOUBLE_EQ(direction.y, c.direction.y) << c.distance;
    }
    pointBufferFree(&path);

    // A path of no length places nothing.
    PointBuffer dot = EMPTY_POINT_BUFFER;
    pointBufferAppend(&dot, {5, 5});
    pointBufferAppend(&dot, {5, 5});
    TextPlacement placement;
    int32_t escapements[1];
    const float advance = 0.5f;
    EXPECT_FALSE(cgmLayOutTextOnPath(textOfHeight10(ALIGN_NORMAL, ALIGN_NORMAL), &advance, 1, dot, true,
                                     &placement, escapements));
    pointBufferFree(&dot);
}

}  // namespace
