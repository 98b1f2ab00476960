// How the handlers add what they draw: lines, filled pieces and ellipses, each
// clipped to the clip rectangle while clipping is on (see CgmReader). Without
// clipping every call adds exactly the object it is given.
//
// The host's items carry no clip, so: a line is cut to the rectangle; a filled
// piece is intersected with it (the cut handed on as pieces); an ellipse or arc
// wholly inside stays one ellipse item, one wholly outside is left out, and one
// that crosses the rectangle is flattened into lines (and, when filled, pieces)
// that are clipped in turn. Text cannot be cut: a handler asks placeInClip for
// its box and leaves out a text that does not lie inside.
#pragma once

#include <cstdint>

#include "reader/clipping.h"
#include "reader/curves.h"
#include "reader/reader.h"

bool clippingOn(const CgmReader* reader);

// Whether a text at `point` is drawn: it lies inside the clip rectangle (or
// nothing is clipped). A text is drawn whole or not at all.
bool pointInClip(const CgmReader* reader, GeoPoint point);

// Where `bounds` lies against the clip rectangle: always Inside without clipping.
BoxPlace placeInClip(const CgmReader* reader, const ClipBox& bounds);

// The VDC extent's longer side (32767 units when the file gives no extent).
double pictureSpan(const CgmReader* reader);
// Whether the whole ellipse of `frame` lies within the VDC extent (0 to 32767
// when the file gives none), grown by a tenth of its span on every side.
bool withinPicture(const CgmReader* reader, const ConicFrame& frame);
// The VDC extent (0 to 32767 when the file gives none) grown by a tenth of its
// span on every side.
ClipBox pictureBox(const CgmReader* reader);
// The flattening tolerance of this picture: a quarter pixel at 4000 pixels over
// the picture's span.
double pictureTolerance(const CgmReader* reader);
// How this picture's curves are flattened: at its tolerance, seen within
// pictureBox, paid from the load's work budget.
CurveDetail curveDetail(CgmReader* reader);

// Adds the invisible pen for filled pieces once per parse. 1 or FLT_ERR_NOMEM.
int32_t ensureNullPen(CgmReader* reader);

// Adds the line a-b (clipped) with the pen at index `pen`.
int32_t addLineClipped(CgmReader* reader, GeoPoint a, GeoPoint b, int32_t pen);

// Adds the lines joining `count` points (and back to the first when `closed`).
int32_t addPolylineClipped(CgmReader* reader, const GeoPoint* points, int32_t count, bool closed,
                           int32_t pen);

// Adds a four-corner polygon object (clipped) with the given pen and brush.
int32_t addPieceClipped(CgmReader* reader, const Quad& piece, int32_t pen, int32_t brush);

// Fills the even-odd interior of the contours with the current brush: pieces
// drawn with the invisible pen. Adds the brush and that pen as needed.
int32_t fillContours(CgmReader* reader, const PointBuffer& contours);

// Adds an ellipse object, or what clipping makes of it (see above): `frame` is
// the same ellipse, used to flatten it where it crosses the clip rectangle.
int32_t addEllipseClipped(CgmReader* reader, const EllipseObject& ellipse, const ConicFrame& frame);

// An ellipse object as flattened lines with its pen and, when whole, pieces
// of the current brush where it fills.
int32_t addFlattenedEllipse(CgmReader* reader, const EllipseObject& ellipse, const ConicFrame& frame);

inline VectorPoint vectorPointOf(GeoPoint point)
{
    VectorPoint result = {};
    result.x = static_cast<float>(point.x);
    result.y = static_cast<float>(point.y);
    return result;
}
