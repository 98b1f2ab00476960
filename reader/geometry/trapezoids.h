// The area inside a set of closed contours under the even-odd rule, as
// horizontal trapezoids: any polygon, self-intersecting or with holes.
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"
#include "reader/geometry/work_budget.h"

// Hands `sink` four-corner pieces (bottom corners left to right, then top
// corners right to left) that cover the even-odd interior of the contours
// exactly and do not overlap. Contour k is points [ends[k-1], ends[k]) (from 0
// for the first) and closes back to its first point. A piece spans the rows
// between two events (vertex heights and crossings) over which it keeps the
// same two edges, so the count stays near linear in the vertices plus the
// crossings. Non-finite points are passed over with their edges. Each piece
// and each edge a row visits is paid from `budget` (null: no limit); when it
// runs out the pieces handed out so far stand and the fill ends with 1. 1, the
// sink's first result other than 1, or FLT_ERR_NOMEM for the working memory.
int32_t fillEvenOdd(const GeoPoint* points, const int32_t* ends, int32_t contours, const PieceSink& sink,
                    CgmWorkBudget* budget);
