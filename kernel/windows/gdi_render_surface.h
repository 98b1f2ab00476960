// The drawing surface of the render under way on the calling thread, on
// Windows: a memory device context with the bitmap's DIB section selected.
// rasterkernel.dll opens it in rkBeginRender and closes it in rkEndRender;
// vectorkernel.dll takes it from there (by name, it is no host operation) and
// draws on it with GDI. It uses the C calling convention, so that its name
// carries no decoration in either DLL.
#pragma once

#include <windows.h>

#if defined(CGM_RASTER_KERNEL_BUILD)
#define RK_SURFACE_API extern "C" __declspec(dllexport)
#else
#define RK_SURFACE_API extern "C" __declspec(dllimport)
#endif

// The device context of this thread's render, or null when none is under way.
RK_SURFACE_API HDC rkCurrentSurface(void);
