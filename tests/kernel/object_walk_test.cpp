// The walk over a vector's objects that both drawings share, started where a
// drawable starts, as the bands of a picture plan their objects in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <vector>

#include "host/results.h"
#include "kernel/picture_mapping.h"
#include "kernel/reference_vector_kernel.h"
#include "tests/kernel/vector_objects.h"

namespace kernel {
namespace {

struct Vector {
    VectorHandle vector;
    Vector() { vkInit(&vector); }
    ~Vector() { vkFree(&vector); }
};

using test::addBrush;
using test::addPen;
using test::addPolygon;

// What a walk over the objects hands out: each drawable's first object, its
// kind and how many points or pieces it has.
struct Drawn {
    int32_t index;
    int kind;
    size_t size;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> walked(const VectorHandle& vector, int32_t from)
{
    std::vector<Drawn> drawn;
    walkObjectsBetween(vector, from, vector.objects.count, [&](int32_t index, const auto& object) {
        using Object = std::decay_t<decltype(object)>;
        if constexpr (std::is_same_v<Object, LineRun>)
            drawn.push_back({index, 0, object.points.size()});
        else if constexpr (std::is_same_v<Object, PieceRun>)
            drawn.push_back({index, 1, object.pieces.size()});
        else
            drawn.push_back({index, 2, 1});
    });
    return drawn;
}

// The bands plan their objects in parts, each walked from where startsDrawable
// holds: a walk from any such index hands out just what the walk from the
// first object hands out from there on, and every drawable starts at one.
TEST(ObjectWalkTest, AWalkFromWhereADrawableStartsHandsOutWhatTheWholeWalkDoes)
{
    Vector held;
    VectorHandle* vector = &held.vector;
    const int32_t thin = addPen(vector, PEN_SOLID, 1, 0), thick = addPen(vector, PEN_SOLID, 3, 0);
    const int32_t none = addPen(vector, PEN_NULL, 1, 0);
    const int32_t red = addBrush(vector, BRUSH_SOLID, packRgb(255, 0, 0), 0),
                  blue = addBrush(vector, BRUSH_SOLID, packRgb(0, 0, 255), 0);
    auto line = [&](float x1, float y1, float x2, float y2, int32_t pen) {
        const LineObject object{{sizeof(LineObject), OBJECT_LINE, 0, 0}, {x1, y1, 0, 0}, {x2, y2, 0, 0}, pen};
        ASSERT_EQ(vkAddLine(vector, &object), FLT_SUCCESS);
    };
    auto piece = [&](float x, int32_t pen, int32_t brush) {
        addPolygon(vector, {{x, 0}, {x + 5, 0}, {x + 5, 5}, {x, 5}}, pen, brush);
    };
    line(0, 0, 10, 0, thin), line(10, 0, 10, 10, thin), line(10, 10, 0, 10, thin);  // one run
    line(0, 10, 0, 20, thick);                                                      // another pen
    line(5, 20, 5, 30, thick);                                                      // apart
    line(5, 30, 9, 30, thick);
    piece(0, none, red), piece(5, none, red), piece(10, none, red);  // one area
    piece(15, none, blue);                                           // another brush: alone
    piece(20, thin, blue);                                           // outlined: alone
    piece(25, none, blue), piece(30, none, blue);                    // one area
    line(9, 30, 20, 40, thick);  // continues no run: a polygon comes between
    TextObject text{};
    text.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    text.position = {20, 40, 0, 0};
    text.height = 5;
    storeAddress(text.text, "run");
    ASSERT_EQ(vkAddText(vector, &text), FLT_SUCCESS);
    line(20, 40, 30, 40, thick), line(30, 40, 30, 50, thick);

    const std::vector<Drawn> whole = walked(*vector, 0);
    const std::vector<Drawn> expected{{0, 0, 4},  {3, 0, 2},  {4, 0, 3},  {6, 1, 3},  {9, 2, 1},
                                      {10, 2, 1}, {11, 1, 2}, {13, 0, 2}, {14, 2, 1}, {15, 0, 3}};
    ASSERT_EQ(whole, expected);
    int32_t starts = 0;
    for (int32_t index = 0; index <= vector->objects.count; ++index) {
        SCOPED_TRACE(index);
        const bool drawableStarts =
            std::any_of(whole.begin(), whole.end(), [&](const Drawn& d) { return d.index == index; });
        if (drawableStarts) {
            EXPECT_TRUE(startsDrawable(*vector, index));
        }
        if (!startsDrawable(*vector, index))
            continue;
        ++starts;
        std::vector<Drawn> rest;
        std::copy_if(whole.begin(), whole.end(), std::back_inserter(rest),
                     [&](const Drawn& d) { return d.index >= index; });
        EXPECT_EQ(walked(*vector, index), rest);
    }
    EXPECT_EQ(starts, static_cast<int32_t>(whole.size()) + 1) << "and the end";
}

}  // namespace
}  // namespace kernel
