// Lines the host's pens cannot draw as the look means them: a private line
// type's dashes, and the caps and joins other than the pens' round ones at a
// width that shows them. The vector output cuts such lines into dashes
// (reader/geometry/dashes.h) and draws each with the line pen, or, where a
// cap or join must show, fills its outline (reader/geometry/stroke_outline.h)
// as pieces of a solid brush of the line colour with the invisible pen. The
// standard line types keep the pen's own dashes unless their outline is filled.
//
// A walk takes at most CGM_MOST_DASH_STEPS steps (pattern entries and
// segments) for one run; a pattern that would take more for the run's
// length is drawn solid.
#pragma once

#include <cstdint>

#include "reader/output/vector_output.h"

constexpr int32_t CGM_MOST_DASH_STEPS = 1 << 16;
// A run of more points has its caps and joins drawn by the pen (round): its
// outline would take some tens of pieces a point.
constexpr int32_t CGM_MOST_OUTLINED_POINTS = 1 << 16;
// The narrowest pen whose caps and joins are drawn as outlines: 2 VDC, and
// a 250th of the longer side of the VDC extent (2 pixels of a picture 500
// pixels across). A narrower stroke's caps and joins do not show, and a
// filled outline thinner than a pixel is lost where fills are not anti-aliased.
constexpr int32_t CGM_OUTLINED_WIDTH = 2;
constexpr double CGM_OUTLINED_SIDES = 250;  // widths to the longer side at most

// Whether the stroke gives a cap or join other than the pens' round ones.
inline bool capOrJoinShows(const CgmStroke& stroke)
{
    const bool capShows =
        stroke.cap == CgmCap::Butt || stroke.cap == CgmCap::Square || stroke.cap == CgmCap::Triangle;
    return capShows || stroke.join == CgmJoin::Mitre || stroke.join == CgmJoin::Bevel;
}

// Whether the look's lines are outlined: a cap or join that shows, on a pen
// wide enough.
bool strokeOutlined(const CgmVectorOutput* out, const CgmLook& look);

// Whether the look's lines are drawn here rather than as the pen's lines:
// outside a figure, with a private pattern or with caps or joins to show.
// Inline, its cheap checks first: every line asks.
inline bool strokeDrawnHere(const CgmVectorOutput* out, const CgmLook& look)
{
    return !out->figureOpen &&
           (look.stroke.dashCount > 0 || (capOrJoinShows(look.stroke) && strokeOutlined(out, look)));
}
// The run's lines as the look's stroke says.
int32_t addStrokedLines(CgmVectorOutput* out, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join);
// The same for a closed area's boundary: the edges' stroke where the edge pen
// draws it (reader/primitives/areas.h), else the line's; its pen at index `pen`.
bool boundaryStrokedHere(const CgmVectorOutput* out, const CgmLook& look);
int32_t addStrokedBoundary(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                           int32_t pen);
// POLYGON SET's flagged edges stroked so: each run of visible edges one line.
int32_t addStrokedEdges(CgmVectorOutput* out, const CgmLook& look, const PointBuffer& contours,
                        const CgmEdgeFlags& flags, int32_t pen);
