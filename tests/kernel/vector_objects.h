// Pens, brushes and four-corner polygons added to a vector of the reference
// kernel, for the kernel tests that build pictures by hand.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/results.h"
#include "kernel/reference_vector_kernel.h"

namespace kernel::test {

// The pen's index: style, width in extent units, colour.
inline int32_t addPen(VectorHandle* vector, uint32_t style, int32_t width, PackedRgb colour)
{
    const PenDescriptor pen{24, 1, {style, width, width, colour}};
    return kernel::vkAddPen(vector, &pen);
}

inline int32_t addBrush(VectorHandle* vector, uint32_t style, PackedRgb colour, int32_t hatch)
{
    const BrushDescriptor brush{20, 1, {style, colour, hatch}};
    return kernel::vkAddBrush(vector, &brush);
}

inline void addPolygon(VectorHandle* vector, const std::vector<std::pair<float, float>>& corners, int32_t pen,
                       int32_t brush)
{
    PolygonObject polygon{{88, OBJECT_POLYGON, 0, 0}, {}, pen, brush};
    for (size_t i = 0; i < 4; ++i)
        polygon.corners[i] = {corners[i].first, corners[i].second, 0, 0};
    ASSERT_EQ(kernel::vkAddPolygon(vector, &polygon), FLT_SUCCESS);
}

}  // namespace kernel::test
