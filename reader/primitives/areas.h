// Filled areas: the interior style decides whether a closed outline is filled,
// and with which pen its boundary is drawn.
//
//   hollow (and styles the reader does not fill): not filled; the boundary is
//          drawn with the line pen, as polygons always were;
//   solid, hatch, pattern (as solid in the fill colour): the interior as
//          pieces of the current brush drawn with the invisible pen; the
//          boundary with the edge pen when EDGE VISIBILITY is on;
//   empty: not filled; the boundary with the edge pen when edges are visible.
//
// Until a file gives an edge attribute (EDGE TYPE, WIDTH, COLOUR or
// VISIBILITY), every boundary is drawn with the line pen, as RECTANGLE,
// CIRCLE, ELLIPSE and POLYGON outlines always were: files that never speak of
// edges draw their outlines with the line attributes.
#pragma once

#include <cstdint>

#include "reader/core/reader.h"

enum class AreaFill { Hollow, Filled, Empty };

AreaFill areaFillOf(const CgmReader* reader);

// The pen index the boundary of a closed area is drawn with, or -1 for none.
// Adds the pen as needed; 1 or FLT_ERR_NOMEM.
int32_t boundaryPen(CgmReader* reader, int32_t* pen);

// The pen of a RECTANGLE, CIRCLE or ELLIPSE item: the boundary pen, or the
// invisible pen where the boundary is not drawn. 1 or FLT_ERR_NOMEM.
int32_t shapePen(CgmReader* reader, int32_t* pen);

// Fills the contours as the interior style says and draws every contour's
// closed boundary; inside a figure, adds them to the figure instead.
int32_t drawClosedArea(CgmReader* reader, const PointBuffer& contours);
