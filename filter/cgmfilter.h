// cgmfilter: the one header a host includes, from C or C++. It holds the
// module's exports, the records they take, the result codes and the kernel
// operations a host provides (or takes from the reference kernels).
//
// Installed as include/cgmfilter/cgmfilter.h beside include/cgmfilter/host/,
// the same files the module itself is built from.
#pragma once

#include "host/conventions.h"
#include "host/host_records.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "host/vector_records.h"

#if defined(_WIN32) && defined(CGM_FILTER_BUILD)
#define FLT_EXPORT FLT_C_LINKAGE __declspec(dllexport)
#else
#define FLT_EXPORT FLT_C_LINKAGE FLT_VISIBLE
#endif

FLT_CONSTANT(int32_t, DEFAULT_SIZE, 400);  // width or height used for a request of 0 or less

FLT_EXPORT int32_t FLT_CALL fltInfo(InfoRequest* request);
FLT_EXPORT int32_t FLT_CALL fltLoad(LoadRequest* request);
FLT_EXPORT int32_t FLT_CALL fltSave(SaveRequest* request);
