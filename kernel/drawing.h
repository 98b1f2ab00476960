// Drawing of a vector object with cairo, shared by the vector kernel's vkRender
// and by hosts that draw a loaded vector onto surfaces of their own (SVG, PDF).
#pragma once

#include <cairo.h>

#include "host/platform.h"
#include "host/vector_records.h"

namespace kernel {

// Fills the whole target with the vector's background colour, then draws the
// picture upright into `viewport` (device units): the extent's first corner
// lands at the viewport's lower left, its second corner at the upper right, so
// a picture whose extent runs backwards is drawn mirrored. Objects are drawn in
// index order and clipped to the viewport. Leaves the cairo state as it found it.
void drawVector(cairo_t* cr, const VectorHandle& vector, const Rect& viewport);

inline void drawVector(cairo_t* cr, const VectorHandle& vector, int width, int height)
{
    drawVector(cr, vector, Rect{0, 0, width, height});
}

// Hatch lines lie this many device units apart.
constexpr double HATCH_SPACING = 8.0;

}  // namespace kernel
