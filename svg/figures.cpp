/*
 * Gathers points in one array and cuts it into contours by end indices, noting in hidden_ the
 * points whose outgoing edge stays undrawn. addOpen keeps a region going until endRegion or a
 * closed contour ends it. Only then does the region appear in ends_, so endRegion has to come
 * before contours() or empty() is asked.
 */
#include "svg/figures.h"

#include <algorithm>

namespace cgmsvg {

void FigureBoundary::clear()
{
    points_.clear();
    ends_.clear();
    hidden_.clear();
    regionOpen_ = connect_ = false;
}

void FigureBoundary::addOpen(const std::vector<GeoPoint>& points)
{
    if (points.empty())
        return;
    size_t first = 0;
    if (regionOpen_) {
        // An open region holds at least one point, so back() is valid.
        const GeoPoint& last = points_.back();
        if (last.x == points[0].x && last.y == points[0].y)
            first = 1;  // the piece starts where the last one ended: no gap
        else if (!connect_)
            hidden_.push_back(static_cast<int32_t>(points_.size()) - 1);
    }
    points_.insert(points_.end(), points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
    regionOpen_ = true;
    connect_ = false;
}

void FigureBoundary::endRegion()
{
    if (!regionOpen_)
        return;
    const int32_t start = ends_.empty() ? 0 : ends_.back();
    const int32_t end = static_cast<int32_t>(points_.size());
    // A last point equal to the start is dropped, as the closing edge is implied. Pieces (0,0)
    // (4,0) and (4,0) (4,3) instead leave three points, with index 2 hidden for the closing edge.
    const bool closedAlready = end - start > 1 && points_[static_cast<size_t>(start)].x == points_.back().x &&
                               points_[static_cast<size_t>(start)].y == points_.back().y;
    if (closedAlready)
        points_.pop_back();
    else if (!connect_)
        hidden_.push_back(static_cast<int32_t>(points_.size()) - 1);  // the closing edge
    ends_.push_back(static_cast<int32_t>(points_.size()));
    regionOpen_ = connect_ = false;
}

void FigureBoundary::addClosed(const std::vector<GeoPoint>& contour)
{
    endRegion();
    if (contour.empty())
        return;
    points_.insert(points_.end(), contour.begin(), contour.end());
    ends_.push_back(static_cast<int32_t>(points_.size()));
}

void FigureBoundary::addClosed(const PointBuffer& contours)
{
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours; ++k) {
        const int32_t end = contours.contourEnds[k];
        addClosed(std::vector<GeoPoint>(contours.points + start, contours.points + end));
        start = end;
    }
}

PointBuffer FigureBoundary::contours()
{
    return PointBuffer{
        points_.data(), static_cast<int32_t>(points_.size()), static_cast<int32_t>(points_.capacity()),
        ends_.data(),   static_cast<int32_t>(ends_.size()),   static_cast<int32_t>(ends_.capacity())};
}

bool FigureBoundary::edgeDrawn(const void* context, int32_t point)
{
    // The binary search needs hidden_ ascending, which holds because each index is taken at the
    // end of points_ as it grows.
    const auto& hidden = static_cast<const FigureBoundary*>(context)->hidden_;
    return !std::binary_search(hidden.begin(), hidden.end(), point);
}

}  // namespace cgmsvg
