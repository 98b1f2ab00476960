// Texts on a compound text path and restricted text types as the reader draws
// them: the primitives between BEGIN and END COMPOUND TEXT PATH are the path,
// not drawn; under GENERALIZED TEXT PATH MODE axis every character of a text
// is a text item of its own on the path, turned to it; off, texts are straight
// again. RESTRICTED TEXT TYPE sizes a restricted text to its box.
#include <cmath>
#include <string>

#include "reader/text/text_fonts.h"
#include "tests/unit/reader_fixture.h"

namespace {

using TextPathTest = ReaderTest;

constexpr double PI = 3.14159265358979323846;

constexpr int32_t OFF = 0, AXIS = 2;

Params textParams(int32_t x, int32_t y, const std::string& characters)
{
    return Params().point(x, y).word(1).string(characters);
}

// The top half of the circle of radius 1000 about the origin, clockwise from (-1000, 0).
std::vector<Element> topHalfPath()
{
    return {{CGM_BEGIN_COMPOUND_TEXT_PATH, Params()},
            {CGM_CIRCULAR_ARC_3_POINT, points({{-1000, 0}, {0, 1000}, {1000, 0}})},
            {CGM_END_COMPOUND_TEXT_PATH, Params()}};
}

// The angle of a point of the top half (a y a little below 0 is on it).
double angleOnTopHalf(double x, double y)
{
    return std::atan2(std::fabs(y), x);
}

TEST_F(TextPathTest, AxisModePutsEachCharacterOnTheArcTurnedToIt)
{
    std::vector<Element> elements = {{CGM_GENERALIZED_TEXT_PATH_MODE, words({AXIS})},
                                     {CGM_CHARACTER_HEIGHT, words({100})}};
    const std::vector<Element> path = topHalfPath();
    elements.insert(elements.end(), path.begin(), path.end());
    elements.push_back({CGM_TEXT, textParams(5, 5, "A BC")});
    ASSERT_EQ(parse(elements), FLT_SUCCESS);

    EXPECT_TRUE(kernelDouble().lines.empty() && kernelDouble().ellipses.empty()) << "the path is not drawn";
    const auto& texts = kernelDouble().texts;
    ASSERT_EQ(texts.size(), 3u) << "one item for each character but the space";
    const char* expected[] = {"A", "B", "C"};
    double previousAngle = PI + 0.1;
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, expected[i]);
        const double x = texts[i].object.position.x, y = texts[i].object.position.y;
        EXPECT_NEAR(std::hypot(x, y), 1000, 2) << "on the arc";
        const double angle = angleOnTopHalf(x, y);
        EXPECT_LT(angle, previousAngle) << "clockwise along the path";
        previousAngle = angle;
        EXPECT_EQ(texts[i].object.height, 100);
    }
    EXPECT_NEAR(texts[0].object.position.x, -1000, 1);
    EXPECT_NEAR(texts[0].object.position.y, 0, 1);
    // Clockwise, the tangent at angle a runs at a - 90 degrees (within the
    // flattening of the arc): each character's own font.
    ASSERT_EQ(kernelDouble().fonts.size(), 3u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const double angle = angleOnTopHalf(texts[i].object.position.x, texts[i].object.position.y);
        EXPECT_NEAR(kernelDouble().fonts[i].font.escapement, (angle - PI / 2) * 1800 / PI, 10) << i;
    }
}

TEST_F(TextPathTest, TextIsStraightWhileTheModeIsOff)
{
    for (const bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff ? "switched off after the path" : "never on");
        std::vector<Element> elements = topHalfPath();
        if (switchedOff) {
            elements.insert(elements.begin(), {CGM_GENERALIZED_TEXT_PATH_MODE, words({AXIS})});
            elements.push_back({CGM_GENERALIZED_TEXT_PATH_MODE, words({OFF})});
        }
        elements.push_back({CGM_CHARACTER_HEIGHT, words({100})});
        elements.push_back({CGM_TEXT, textParams(5, 6, "ABC")});
        ASSERT_EQ(parse(elements), FLT_SUCCESS);
        EXPECT_TRUE(kernelDouble().lines.empty() && kernelDouble().ellipses.empty());
        ASSERT_EQ(kernelDouble().texts.size(), 1u);
        EXPECT_EQ(kernelDouble().texts[0].text, "ABC");
        EXPECT_EQ(kernelDouble().texts[0].object.position.x, 5);
        EXPECT_EQ(kernelDouble().texts[0].object.position.y, 6);
        nextCase();
    }
}

TEST_F(TextPathTest, RestrictedTextTypeSizesTheTextToItsBox)
{
    const FaceMetrics face = cgmFaceMetrics(FontFamily::SANS);
    const struct {
        const char* what;
        int32_t type;
        float height;
    } cases[] = {
        {"basic: the box's height", 1, 300},
        {"boxed cap: the capitals the box's height", 2, 300},
        {"boxed all: top to bottom the box's height", 3, 300 * face.capHeight / (face.ascent + face.descent)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(
            parse({{CGM_RESTRICTED_TEXT_TYPE, words({c.type})},
                   {CGM_RESTRICTED_TEXT, Params().word(20000).word(300).point(7, 8).word(1).string("ab")}}),
            FLT_SUCCESS);
        ASSERT_EQ(kernelDouble().texts.size(), 1u);
        EXPECT_NEAR(kernelDouble().texts[0].object.height, c.height, 0.01f);
        nextCase();
    }
}

}  // namespace
