// Drawing of the vector's texts with cairo, in the faces their fonts name.
#pragma once

#include <cairo.h>

#include "kernel/drawing_context.h"

namespace kernel {

// Texts are drawn one at a time, whatever thread draws them; a font FreeType
// fails on leaves out that text, not the rest of the drawing.
void drawObject(cairo_t* cr, const VectorHandle& vector, const TextItem& item, const Mapping& mapping);

}  // namespace kernel
