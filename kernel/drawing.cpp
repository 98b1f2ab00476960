// Drawing of a vector object with cairo: the background, then each object the
// walk over the vector hands out (kernel/object_drawing.h, kernel/text_drawing.h),
// the whole picture at once or in bands of rows on several threads
// (kernel/band_planning.h). The mapping and the walk over the objects are those
// of the GDI drawing too (kernel/picture_mapping.h).
#include "kernel/drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "kernel/band_planning.h"
#include "kernel/drawing_context.h"
#include "kernel/object_drawing.h"
#include "kernel/picture_mapping.h"
#include "kernel/render_threads.h"
#include "kernel/text_drawing.h"

// Fontconfig keeps its caches behind encoded offsets rather than pointers, so a
// leak checker finds no reference to them (nor to cairo's font caches built on
// them) and reports them at exit. They are the libraries' own, held for the
// life of the process.
#if defined(__SANITIZE_ADDRESS__)
#define CGM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CGM_LEAK_CHECKED 1
#endif
#endif
#if defined(CGM_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libcairo.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace kernel {

namespace {

// An image surface drawn on without scaling or rotation: user units are pixels.
bool drawsOnPixels(cairo_t* cr)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE && matrix.xx == 1 &&
           matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == std::floor(matrix.x0) &&
           matrix.y0 == std::floor(matrix.y0);
}

// Fills the target (or the band of it) with the background, then draws the
// objects that `walk` hands to its callback, clipped to the viewport.
template <typename Walk>
void drawPicture(cairo_t* cr, const VectorHandle& vector, const Rect& viewport, const Band* band, Walk&& walk)
{
    cairo_save(cr);
    if (band != nullptr) {
        cairo_rectangle(cr, 0, band->top, cairo_image_surface_get_width(cairo_get_target(cr)),
                        static_cast<double>(band->bottom) - band->top);
        cairo_clip(cr);
    }
    setColour(cr, colourOf(vector.background));
    cairo_paint(cr);
    if (const auto picture = mapExtent(vector, viewport)) {
        Settings settings(cr);
        Mapping mapping{*picture, drawsOnPixels(cr), 0, 0, 0, 0, &settings, viewport, band};
        clipToViewport(cr, viewport);
        cairo_clip_extents(cr, &mapping.clipLeft, &mapping.clipTop, &mapping.clipRight, &mapping.clipBottom);
        walk([&](const auto& object) { drawObject(cr, vector, object, mapping); });
    }
    cairo_restore(cr);
}

}  // namespace

void drawVector(cairo_t* cr, const VectorHandle& vector, const Rect& viewport)
{
    drawPicture(cr, vector, viewport, nullptr, [&](auto&& draw) { walkObjects(vector, draw); });
}

bool drawVectorInBands(cairo_surface_t* surface, const VectorHandle& vector, const Rect& viewport,
                       int32_t bands, int32_t fewestRows)
{
    const int32_t rows = cairo_image_surface_get_height(surface),
                  width = cairo_image_surface_get_width(surface);
    bands = std::clamp(bands, 1, std::max(1, rows / std::max(1, fewestRows)));
    std::vector<Planned> plan;
    if (const auto picture = mapExtent(vector, viewport)) {
        Mapping whole{*picture, true, 0, 0, 0, 0, nullptr, viewport, nullptr};
        whole.clipLeft = std::max(0, viewport.left), whole.clipTop = std::max(0, viewport.top);
        whole.clipRight = std::min(width, viewport.right), whole.clipBottom = std::min(rows, viewport.bottom);
        plan = planDrawing(vector, whole, bands);
    }
    const std::vector<Band> cut = bandsOfEqualCost(plan, rows, width, bands, std::max(1, fewestRows));

    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::atomic<bool> drawn{true};
    onThreads(static_cast<int32_t>(cut.size()), [&](int32_t index) {
        const Band& band = cut[static_cast<size_t>(index)];
        // A surface of its own over the whole picture's pixels, so that the
        // band draws in the coordinates of the whole and its clip keeps it to its rows.
        cairo_surface_t* view =
            cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, rows, stride);
        cairo_t* cr = cairo_create(view);
        drawPicture(cr, vector, viewport, &band, [&](auto&& draw) {
            for (const Planned& object : plan) {
                if (object.bottom >= band.top && object.top <= band.bottom)
                    walkObjectsBetween(vector, object.index, object.index + 1,
                                       [&](int32_t, const auto& item) { draw(item); });
            }
        });
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            drawn = false;
        cairo_destroy(cr);
        cairo_surface_flush(view);
        cairo_surface_destroy(view);
    });
    cairo_surface_mark_dirty(surface);
    return drawn;
}

}  // namespace kernel
