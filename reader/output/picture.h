// The picture a metafile draws: its VDC extent and background, and the
// flattening tolerance and bounds that follow from the extent.
#pragma once

#include "host/vector_records.h"
#include "reader/geometry/curves.h"

// The VDC extent (its corners as given; all zero until a file gives one) and
// the background colour.
struct CgmPictureLook {
    VectorPoint extentMin, extentMax;
    PackedRgb background;
};

// The box around the whole ellipse of `frame`.
ClipBox ellipseBounds(const ConicFrame& frame);

// The VDC extent's longer side (32767 units when the file gives no extent).
double pictureSpan(const CgmPictureLook& picture);
// Whether the whole ellipse of `frame` lies within the VDC extent (0 to 32767
// when the file gives none), grown by a tenth of its span on every side.
bool withinPicture(const CgmPictureLook& picture, const ConicFrame& frame);
// The VDC extent (0 to 32767 when the file gives none) grown by a tenth of its
// span on every side: where curves are seen.
ClipBox pictureBox(const CgmPictureLook& picture);
// How this picture's curves are flattened: at its tolerance, seen within
// pictureBox, paid from `budget`.
CurveDetail curveDetailOf(const CgmPictureLook& picture, CgmWorkBudget* budget);
// The flattening tolerance of this picture: a quarter pixel at 4000 pixels over
// the picture's span.
double pictureTolerance(const CgmPictureLook& picture);
