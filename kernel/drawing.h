// Drawing of a vector object with cairo, shared by the vector kernel's vkRender
// and by hosts that draw a loaded vector onto surfaces of their own (SVG, PDF).
#pragma once

#include <cairo.h>

#include <cstdint>

#include "host/platform.h"
#include "host/vector_records.h"

namespace kernel {

// Fills the whole target with the vector's background colour, then draws the
// picture upright into `viewport` (device units): the extent's first corner
// lands at the viewport's lower left, its second corner at the upper right, so
// a picture whose extent runs backwards is drawn mirrored. Objects are drawn in
// index order and clipped to the viewport. Leaves the cairo state as it found it.
void drawVector(cairo_t* cr, const VectorHandle& vector, const Rect& viewport);

// Draws the vector into the image surface as drawVector does, in `bands` bands
// of rows (at least `fewestRows` rows each) on as many threads. Each band walks
// only the objects that may reach it, found once beforehand on those threads,
// and the bands are cut where they take about equal work. Every pixel is within
// one level per channel of what drawVector draws. False where cairo failed.
bool drawVectorInBands(cairo_surface_t* surface, const VectorHandle& vector, const Rect& viewport,
                       int32_t bands, int32_t fewestRows);

// Finishes an SVG or PDF surface drawn by drawVector; the surface's status.
// Writing the surface out reads the glyphs of the fonts its texts used, from
// faces every thread shares, so it waits while another thread shows a text
// (kernel/text_drawing.cpp).
cairo_status_t finishVectorSurface(cairo_surface_t* surface);

inline void drawVector(cairo_t* cr, const VectorHandle& vector, int width, int height)
{
    drawVector(cr, vector, Rect{0, 0, width, height});
}

// Hatch lines lie this many device units apart.
constexpr double HATCH_SPACING = 8.0;

}  // namespace kernel
