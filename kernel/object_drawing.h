// Drawing of the vector's shapes with cairo: runs of lines, polygons, filled
// areas, ellipses and arcs, with their pens and brushes.
#pragma once

#include <cairo.h>

#include "kernel/drawing_context.h"

namespace kernel {

// Each draws nothing where the object cannot show or its pen and brush draw nothing.
void drawObject(cairo_t* cr, const VectorHandle& vector, const LineRun& run, const Mapping& mapping);
void drawObject(cairo_t* cr, const VectorHandle& vector, const PolygonItem& polygon, const Mapping& mapping);
void drawObject(cairo_t* cr, const VectorHandle& vector, const PieceRun& run, const Mapping& mapping);
void drawObject(cairo_t* cr, const VectorHandle& vector, const EllipseItem& ellipse, const Mapping& mapping);

}  // namespace kernel
