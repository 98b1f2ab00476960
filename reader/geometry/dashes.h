// Cutting polylines into the dashes of a line type: a pattern of alternating
// dash and gap lengths in VDC, walked along the lines from a phase that the
// caller keeps between walks (a pattern may restart at each element or run on).
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"

// Dash, gap, dash, gap ... lengths in VDC, an even count; a zero gap joins
// the dashes on either side of it.
struct DashPattern {
    const double* lengths;
    int32_t count;
};

// Where a walk stands in the pattern: the entry (even: a dash) and the VDC left of it.
struct DashPhase {
    int32_t entry;
    double left;
};

// Receives one piece of a dash, a to b; `continues` when it goes on from the
// end of the piece before (the dash turns at a vertex of the polyline).
struct DashSink {
    int32_t (*piece)(void* context, GeoPoint a, GeoPoint b, bool continues);
    void* context;
};

// The sum of the pattern's lengths; 0 when none is positive or one is not finite.
double dashCycle(const DashPattern& pattern);
// The phase `offset` VDC into the pattern, the offset taken modulo the cycle.
DashPhase dashPhaseAt(const DashPattern& pattern, double offset);
// An upper bound of the steps walking `length` VDC over `segments` segments takes.
double dashSteps(const DashPattern& pattern, double length, int32_t segments);
double polylineLength(const GeoPoint* points, int32_t count);

// Hands `sink` the dash pieces of the polyline through `count` points, from
// `phase`, which it leaves where the walk ends. Each step (an entry of the
// pattern or a segment) takes one of `budget`; when none is left the walk
// stops. 1, or the sink's first other result. The pattern's cycle must be
// positive (dashCycle).
int32_t walkDashes(const GeoPoint* points, int32_t count, const DashPattern& pattern, DashPhase* phase,
                   int64_t* budget, const DashSink& sink);
