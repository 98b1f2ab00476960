// Clipping to an upright rectangle. The host's items carry no clip of their
// own, so what the reader adds is clipped before it is added: segments are
// cut, pieces intersected (the result handed on as four-corner pieces again).
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"

// Cuts the segment a-b to the box; false when nothing of it lies inside.
// A segment inside keeps its end points exactly.
bool clipSegment(GeoPoint* a, GeoPoint* b, const ClipBox& box);

// Where a bounding box lies with respect to the clip box.
enum class BoxPlace { Inside, Outside, Crossing };
BoxPlace placeOfBox(const ClipBox& bounds, const ClipBox& box);

// The box around a piece's corners.
ClipBox boundsOf(const Quad& piece);

// Hands `sink` the part of the convex piece inside the box: the piece itself
// when it lies inside, nothing when outside, else the cut polygon (up to eight
// corners) as one to three pieces. 1 or the sink's first other result.
int32_t clipPiece(const Quad& piece, const ClipBox& box, const PieceSink& sink);

// Hands `sink` a convex polygon of `count` corners (in order, at most eight)
// as pieces: a fan from the first corner, two triangles at a time.
int32_t addConvexCorners(const GeoPoint* corners, int32_t count, const PieceSink& sink);

// The box between two corners given in any order.
ClipBox boxBetween(GeoPoint a, GeoPoint b);
