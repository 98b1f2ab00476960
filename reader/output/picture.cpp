/*
 * Derives from the VDC extent what curve flattening needs: the span, the box where curves are seen
 * and the tolerance, with a fixed default span while the extent is unset or has no usable size.
 */
#include "reader/output/picture.h"

#include <cmath>

#include "reader/geometry/clipping.h"

namespace {

constexpr double DEFAULT_SPAN = 32767.0;
constexpr double PICTURE_MARGIN = 0.1;  // of the span, around the extent

}  // namespace

ClipBox ellipseBounds(const ConicFrame& frame)
{
    // The curve is centre + u cos t + v sin t, so its half width is the length of (u.x, v.x): 3
    // and 4 give 5.
    const double halfWidth = std::hypot(frame.u.x, frame.v.x);
    const double halfHeight = std::hypot(frame.u.y, frame.v.y);
    return {frame.centre.x - halfWidth, frame.centre.y - halfHeight, frame.centre.x + halfWidth,
            frame.centre.y + halfHeight};
}

double pictureSpan(const CgmPictureLook& picture)
{
    const VectorPoint& low = picture.extentMin;
    const VectorPoint& high = picture.extentMax;
    const double span = std::fmax(std::fabs(static_cast<double>(high.x) - low.x),
                                  std::fabs(static_cast<double>(high.y) - low.y));
    // An extent of no size, or one that is not finite, would leave no usable tolerance, so the
    // default is taken.
    return span > 0 && std::isfinite(span) ? span : DEFAULT_SPAN;
}

ClipBox pictureBox(const CgmPictureLook& picture)
{
    const VectorPoint& low = picture.extentMin;
    const VectorPoint& high = picture.extentMax;
    const bool given = low.x != 0 || low.y != 0 || high.x != 0 || high.y != 0;
    const ClipBox box =
        given ? boxBetween({low.x, low.y}, {high.x, high.y}) : ClipBox{0, 0, DEFAULT_SPAN, DEFAULT_SPAN};
    // An extent of 1000 by 500 grows by 100 on all four sides, a tenth of the longer one.
    const double margin = pictureSpan(picture) * PICTURE_MARGIN;
    return {box.left - margin, box.bottom - margin, box.right + margin, box.top + margin};
}

bool withinPicture(const CgmPictureLook& picture, const ConicFrame& frame)
{
    return placeOfBox(ellipseBounds(frame), pictureBox(picture)) == BoxPlace::Inside;
}

CurveDetail curveDetailOf(const CgmPictureLook& picture, CgmWorkBudget* budget)
{
    return {pictureTolerance(picture), pictureBox(picture), budget};
}

double pictureTolerance(const CgmPictureLook& picture)
{
    return curveTolerance(pictureSpan(picture));
}
