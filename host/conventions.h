// The conventions of the module's C interface, shared by every header a host
// includes: calling convention, C linkage and visibility, named constants and
// compile-time layout checks.
//
// The interface headers (this one, results.h, vector_records.h, host_records.h,
// raster_kernel.h, vector_kernel.h, exports.h and cgmfilter.h, which includes
// them all) compile as C11 and as C++, and include one another by their own
// names, so that the same files serve the module here and a host from
// include/cgmfilter/ once installed.
#pragma once

#if defined(__cplusplus)
#include <cstddef>
#include <cstdint>
#include <cstring>  // the C++ helpers copy unaligned addresses
#else
#include <stddef.h>
#include <stdint.h>
#endif

// Exports, kernel operations and the host's row callback use the Windows
// convention (__stdcall) on 32-bit Windows and the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define FLT_CALL __stdcall
#else
#define FLT_CALL
#endif

#if defined(__cplusplus)
#define FLT_C_LINKAGE extern "C"
#else
#define FLT_C_LINKAGE extern
#endif

// What a shared library exports on ELF systems, where everything else it holds
// is hidden. (On Windows the .def files fix what each DLL exports.)
#if defined(_WIN32)
#define FLT_VISIBLE
#else
#define FLT_VISIBLE __attribute__((visibility("default")))
#endif

// A named integer constant: constexpr of its type in C++, an enumerator in C
// (usable in a case label or an array size there).
#if defined(__cplusplus)
#define FLT_CONSTANT(type, name, value) constexpr type name = (value)
#else
#define FLT_CONSTANT(type, name, value) enum { name = (value) }
#endif

// A layout fact checked when the header is compiled.
#if defined(__cplusplus)
#define FLT_CHECK_LAYOUT(condition) static_assert(condition, #condition)
#else
#define FLT_CHECK_LAYOUT(condition) _Static_assert(condition, #condition)
#endif

// An 8-byte alignment on a record's first field, which aligns the record, and
// the alignment of a type.
#if defined(__cplusplus)
#define FLT_ALIGN8 alignas(8)
#define FLT_ALIGNOF(type) alignof(type)
#else
#define FLT_ALIGN8 _Alignas(8)
#define FLT_ALIGNOF(type) _Alignof(type)
#endif

// A Windows RECT: left, top, right, bottom.
typedef struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Rect;
FLT_CHECK_LAYOUT(sizeof(Rect) == 16);
