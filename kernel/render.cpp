// Drawing of a vector into the bitmap whose render is under way on this thread.
#include "host/results.h"
#include "kernel/cairo_render_surface.h"
#include "kernel/drawing.h"
#include "kernel/reference_vector_kernel.h"
#include "kernel/render_threads.h"

namespace kernel {

// Nothing to prepare: every drawing state is set by vkRender itself.
int32_t vkRenderSetup(VectorHandle* vector, int32_t)
{
    return vector != nullptr ? FLT_SUCCESS : 0;
}

namespace {

// Bands thinner than this cost more in drawing again the objects that cross
// into them from the next bands than they gain.
constexpr int32_t FEWEST_BAND_ROWS = 32;

bool drawOnto(cairo_surface_t* surface, const VectorHandle& vector, const Rect& viewport)
{
    cairo_t* cr = cairo_create(surface);
    drawVector(cr, vector, viewport);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn;
}

}  // namespace

// Draws the vector at its viewport, moved by (x, y), onto this thread's render
// surface (rkBeginRender), in bands of rows on several threads
// (kernel/drawing.h). Fails when no render is under way.
int32_t vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    cairo_surface_t* surface = currentRenderSurface();
    if (vector == nullptr || surface == nullptr)
        return 0;
    const Rect& box = vector->viewport;
    const Rect viewport{box.left + x, box.top + y, box.right + x, box.bottom + y};
    const int32_t rows = cairo_image_surface_get_height(surface);
    const bool drawn = renderThreads() == 1 || rows < 2 * FEWEST_BAND_ROWS
                           ? drawOnto(surface, *vector, viewport)
                           : drawVectorInBands(surface, *vector, viewport, renderThreads(), FEWEST_BAND_ROWS);
    return drawn ? FLT_SUCCESS : 0;
}

}  // namespace kernel
