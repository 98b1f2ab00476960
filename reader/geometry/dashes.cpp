/*
 * Walks a polyline and a dash pattern side by side, handing out the stretch of each segment that
 * an even entry covers. The caller's DashPhase carries the position in the pattern across segments
 * and across calls, so a walk must start from a phase made by dashPhaseAt or left by an earlier
 * walk over the same pattern.
 */
#include "reader/geometry/dashes.h"

#include <cmath>

#include "host/results.h"

namespace {

double distance(GeoPoint a, GeoPoint b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point `share` of the way from a to b: a and b themselves at 0 and 1.
GeoPoint along(GeoPoint a, GeoPoint b, double share)
{
    // Returning the end points unchanged makes pieces that meet at a vertex share it exactly,
    // without rounding.
    if (share <= 0)
        return a;
    if (share >= 1)
        return b;
    return {a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
}

void nextEntry(const DashPattern& pattern, DashPhase* phase)
{
    phase->entry = (phase->entry + 1) % pattern.count;
    phase->left = pattern.lengths[phase->entry];
}

}  // namespace

double dashCycle(const DashPattern& pattern)
{
    double cycle = 0;
    for (int32_t i = 0; i < pattern.count; ++i) {
        if (!std::isfinite(pattern.lengths[i]) || pattern.lengths[i] < 0)
            return 0;
        cycle += pattern.lengths[i];
    }
    // An odd count also yields 0, since the even-entry-is-a-dash rule would flip at each wrap.
    return std::isfinite(cycle) && pattern.count % 2 == 0 ? cycle : 0;
}

DashPhase dashPhaseAt(const DashPattern& pattern, double offset)
{
    const double cycle = dashCycle(pattern);
    // A negative offset counts back from the cycle's end: for lengths 4, 2 and offset -1, `into`
    // becomes 5, which is entry 1 with 1 left.
    double into = cycle > 0 && std::isfinite(offset) ? std::fmod(offset, cycle) : 0;
    if (into < 0)
        into += cycle;
    for (int32_t i = 0; i < pattern.count; ++i) {
        if (into < pattern.lengths[i])
            return {i, pattern.lengths[i] - into};
        into -= pattern.lengths[i];
    }
    return {0, pattern.count > 0 ? pattern.lengths[0] : 0};
}

double dashSteps(const DashPattern& pattern, double length, int32_t segments)
{
    const double cycle = dashCycle(pattern);
    if (cycle <= 0 || !std::isfinite(length))
        return INFINITY;
    return (length / cycle + 2) * pattern.count + segments;
}

double polylineLength(const GeoPoint* points, int32_t count)
{
    double length = 0;
    for (int32_t i = 0; i + 1 < count; ++i)
        length += distance(points[i], points[i + 1]);
    return length;
}

int32_t walkDashes(const GeoPoint* points, int32_t count, const DashPattern& pattern, DashPhase* phase,
                   int64_t* budget, const DashSink& sink)
{
    bool open = false;  // the last piece ends where the walk stands, its dash not ended by a gap
    for (int32_t i = 0; i + 1 < count; ++i) {
        const GeoPoint a = points[i], b = points[i + 1];
        const double length = distance(a, b);
        if (!(length > 0))
            continue;
        double at = 0;
        while (*budget > 0) {
            --*budget;
            const bool dash = phase->entry % 2 == 0;
            const double rest = length - at;
            // When the entry ends exactly at the vertex it stays current with 0 left. The next
            // segment's first step then emits nothing and moves on.
            const bool outlasts = phase->left >= rest;
            const double to = outlasts ? length : at + phase->left;
            if (dash && to > at) {
                const int32_t result =
                    sink.piece(sink.context, along(a, b, at / length), along(a, b, to / length), open);
                if (result != FLT_SUCCESS)
                    return result;
                open = true;
            } else if (!dash && to > at) {
                // Only a gap of some length ends the dash. A zero gap leaves `open` set, so the
                // following dash continues the previous one.
                open = false;
            }
            if (outlasts) {
                phase->left -= rest;
                break;
            }
            at = to;
            nextEntry(pattern, phase);
        }
        if (*budget <= 0)
            break;
    }
    return FLT_SUCCESS;
}
