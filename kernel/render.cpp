// Drawing of a vector into the bitmap whose render is under way on this thread.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "host/results.h"
#include "kernel/drawing.h"
#include "kernel/drawing_target.h"
#include "kernel/render_threads.h"
#include "kernel/vector_kernel.h"

namespace kernel {

// Nothing to prepare: every drawing state is set by vkRender itself.
int32_t vkRenderSetup(VectorHandle* vector, int32_t)
{
    return vector != nullptr ? FLT_SUCCESS : 0;
}

namespace {

// Bands thinner than this cost more in walking the objects than they gain.
constexpr int32_t FEWEST_BAND_ROWS = 32;
constexpr int32_t BAND_MARGIN = 8;

bool drawOnto(cairo_surface_t* surface, const VectorHandle& vector, const Rect& viewport, int32_t top)
{
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 0, -top);
    drawVector(cr, vector, viewport);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn;
}

}  // namespace

// Draws the vector at its viewport, moved by (x, y), onto this thread's render
// surface (rkBeginRender), in bands of rows on several threads
// (kernel/render_threads.h). Fails when no render is under way.
int32_t vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    cairo_surface_t* surface = currentRenderSurface();
    if (vector == nullptr || surface == nullptr)
        return 0;
    const Rect& box = vector->viewport;
    const Rect viewport{box.left + x, box.top + y, box.right + x, box.bottom + y};
    const int32_t rows = cairo_image_surface_get_height(surface);
    if (renderThreads() == 1 || rows < 2 * FEWEST_BAND_ROWS)
        return drawOnto(surface, *vector, viewport, 0) ? FLT_SUCCESS : 0;

    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface);
    std::atomic<bool> drawn{true};
    forEachBand(rows, FEWEST_BAND_ROWS, [&](int32_t top, int32_t bottom) {
        // Drawn with a margin of rows above and below, so that what the
        // drawing leaves out beyond its surface lies well away from the band.
        const int32_t from = std::max(0, top - BAND_MARGIN), to = std::min(rows, bottom + BAND_MARGIN);
        cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, to - from);
        if (!drawOnto(band, *vector, viewport, from))
            drawn = false;
        cairo_surface_flush(band);
        const unsigned char* drawnRows = cairo_image_surface_get_data(band);
        const int bandStride = cairo_image_surface_get_stride(band);
        for (int32_t y = top; drawnRows != nullptr && y < bottom; ++y)
            std::memcpy(pixels + static_cast<size_t>(y) * stride,
                        drawnRows + static_cast<size_t>(y - from) * bandStride,
                        static_cast<size_t>(width) * 4);
        cairo_surface_destroy(band);
    });
    cairo_surface_mark_dirty(surface);
    return drawn ? FLT_SUCCESS : 0;
}

}  // namespace kernel
