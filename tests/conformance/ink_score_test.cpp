// The ink-overlap score against figures from ../shared/tools/compare-images.py,
// the script it stands in for, on pictures drawn here.
#include "tests/conformance/ink_score.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using conformance::RgbImage;

// A half-open box of pixels: {40, 40, 200, 60} paints 160 columns by 20 rows. drawn() does no
// clipping, so a box has to lie inside its picture.
struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour BLACK{0, 0, 0}, WHITE{255, 255, 255}, RED{200, 0, 0}, NAVY{0, 0, 160};

// A picture of width x height in `background` with the boxes painted in `ink`.
RgbImage drawn(int width, int height, std::initializer_list<Box> boxes, Colour ink = BLACK,
               Colour background = WHITE)
{
    RgbImage image{width, height, {}};
    // The background goes in first, so the vector already has width * height * 3 bytes when the
    // boxes are written by index; a later box paints over an earlier one.
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), {background.r, background.g, background.b});
    for (const Box& box : boxes)
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
                pixel[0] = ink.r, pixel[1] = ink.g, pixel[2] = ink.b;
            }
    return image;
}

// The diagonal of a 100-pixel square from (10, 10) to (90, 90), or its mirror image.
RgbImage diagonal(bool mirrored)
{
    RgbImage image = drawn(100, 100, {});
    for (int k = 10; k <= 90; ++k) {
        // Mirrored, the column runs from 90 down to 10, so both diagonals fill the same box and
        // cross at (50, 50). Cutting to the ink therefore cannot slide one onto the other.
        uint8_t* pixel = &image.pixels[(static_cast<size_t>(k) * 100 + (mirrored ? 100 - k : k)) * 3];
        pixel[0] = RED.r, pixel[1] = RED.g, pixel[2] = RED.b;
    }
    return image;
}

struct Case {
    const char* what;
    RgbImage a, b;
    double f1;  // as the script scores the pair
};

TEST(InkScore, AgreesWithTheReferenceScript)
{
    const Box bar{40, 40, 200, 60};
    const Box line{100, 50, 102, 400};
    // Four sides one pixel thick that together cover the border of the 61 x 61 square {20, 20, 81,
    // 81}, the filled shape they are scored against.
    const Box outline[] = {{20, 20, 21, 81}, {80, 20, 81, 81}, {20, 20, 81, 21}, {20, 80, 81, 81}};
    // The shifted line moves 2 pixels at a width of 488, about 1.6 at the 400 the score works at,
    // which is within its tolerance of 3.
    const Case cases[] = {
        {"identical pictures", drawn(300, 200, {bar}), drawn(300, 200, {bar}), 1.0},
        {"two blank pictures", drawn(100, 100, {}), drawn(80, 120, {}), 1.0},
        {"blank against inked", drawn(100, 100, {}), drawn(100, 100, {{10, 10, 20, 20}}), 0.0},
        {"only the frame inked is blank", drawn(200, 150, {{0, 0, 200, 2}, {198, 0, 200, 150}}),
         drawn(200, 150, {}), 1.0},
        {"a line 2 pixels off is within the tolerance", drawn(488, 488, {line}),
         drawn(488, 488, {{102, 50, 104, 400}}), 1.0},
        {"bars elsewhere match once cut to their ink", drawn(488, 488, {{50, 100, 110, 110}}),
         drawn(488, 488, {{350, 300, 410, 314}}), 1.0},
        {"a dark background is found as the background", drawn(200, 150, {bar}, WHITE, BLACK),
         drawn(200, 150, {bar}), 1.0},
        {"an outline against its filled square",
         drawn(120, 100, {outline[0], outline[1], outline[2], outline[3]}),
         drawn(120, 100, {{20, 20, 81, 81}}), 0.21327610128338534},
        {"the two diagonals", diagonal(false), diagonal(true), 0.018518518518518517},
        {"a box the other lacks", drawn(488, 488, {{50, 100, 400, 102}}, NAVY),
         drawn(488, 488, {{50, 100, 400, 102}, {300, 300, 341, 341}}, NAVY), 0.4982638888888889},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Swapping the pictures swaps precision and recall and leaves F1 unchanged, so both orders
        // are held to one figure.
        EXPECT_NEAR(conformance::inkScore(c.a, c.b).f1, c.f1, 1e-9);
        EXPECT_NEAR(conformance::inkScore(c.b, c.a).f1, c.f1, 1e-9);
    }
}

}  // namespace
