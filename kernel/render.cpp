// Drawing of a vector into the bitmap whose render is under way on this thread.
#include "host/results.h"
#include "kernel/drawing.h"
#include "kernel/drawing_target.h"
#include "kernel/vector_kernel.h"

namespace kernel {

// Nothing to prepare: every drawing state is set by vkRender itself.
int32_t vkRenderSetup(VectorHandle* vector, int32_t)
{
    return vector != nullptr ? FLT_SUCCESS : 0;
}

// Draws the vector at its viewport, moved by (x, y), onto this thread's render
// surface (rkBeginRender). Fails when no render is under way.
int32_t vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    cairo_surface_t* surface = currentRenderSurface();
    if (vector == nullptr || surface == nullptr)
        return 0;
    cairo_t* cr = cairo_create(surface);
    const Rect& box = vector->viewport;
    drawVector(cr, *vector, Rect{box.left + x, box.top + y, box.right + x, box.bottom + y});
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn ? FLT_SUCCESS : 0;
}

}  // namespace kernel
