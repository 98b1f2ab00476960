// The drawing surface of the render under way on the calling thread: the raster
// kernel's rkBeginRender ties one to a bitmap, the vector kernel's vkRender draws
// onto it, rkEndRender takes it away. One render at a time per thread, so that
// loads on different threads never share a surface.
#pragma once

#include <cairo.h>

namespace kernel {

// The surface of this thread's render, or null when none is under way.
cairo_surface_t* currentRenderSurface();

}  // namespace kernel
