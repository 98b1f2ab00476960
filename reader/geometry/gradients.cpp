/*
 * Fills contours with a gradient by drawing many small pieces of one colour each. fillEvenOdd
 * first reduces the area to trapezoids, which are stored; Cells then covers their bounds with
 * strips, ring sectors or squares. chooseCells coarsens these cells until a counting run of cutAll
 * meets few enough of them, and a second run of cutAll cuts the chosen cells to each trapezoid and
 * hands the pieces on. Every piece passes addPaidPiece, which charges the work budget and stops
 * the cutting once it is spent. Single points can be coloured through gradientColourAt, which uses
 * the same position functions without steps.
 */
#include "reader/geometry/gradients.h"

#include <algorithm>
#include <cmath>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/geometry/clipping.h"
#include "reader/geometry/point_buffer.h"
#include "reader/geometry/trapezoids.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t MIN_SECTORS = 8, MAX_SECTORS = 256;
constexpr int64_t MAX_COARSENING = 1 << 20;
constexpr int32_t MAX_CORNERS = 8;  // a convex quadrilateral cut by four lines

// Colours.

int32_t channelOf(PackedRgb colour, int32_t channel)
{
    return channel == 0 ? redOf(colour) : channel == 1 ? greenOf(colour) : blueOf(colour);
}

// The range is tested before the cast, because converting a double outside the range of uint8_t is
// undefined.
uint8_t clampedLevel(double level)
{
    const double rounded = std::round(level);
    return static_cast<uint8_t>(rounded <= 0 ? 0 : rounded >= 255 ? 255 : rounded);
}

// The colours mixed with weights that sum to 1.
PackedRgb mixOf(const PackedRgb* colours, const double* weights, int32_t count)
{
    double level[3] = {0, 0, 0};
    for (int32_t channel = 0; channel < 3; ++channel)
        for (int32_t i = 0; i < count; ++i)
            level[channel] += weights[i] * channelOf(colours[i], channel);
    return packRgb(clampedLevel(level[0]), clampedLevel(level[1]), clampedLevel(level[2]));
}

// The channel that changes most sets how many distinct steps a blend can show; 0 means both
// colours are the same and the stage needs no bands.
int32_t levelsBetween(PackedRgb a, PackedRgb b)
{
    int32_t most = 0;
    for (int32_t channel = 0; channel < 3; ++channel)
        most = std::max(most, std::abs(channelOf(a, channel) - channelOf(b, channel)));
    return most;
}

PackedRgb colourAtPosition(const Gradient& gradient, double position)
{
    const double* positions = gradient.positions;
    // Written as a negation so that NaN takes the first colour along with positions at or before
    // the first stop.
    if (!(position > positions[0]))
        return gradient.colours[0];
    // The first stop at or after the position; it is at least 1 because of the test above, so next
    // - 1 is valid. The stops must be in rising order for the search. Where two stops share a
    // position, that exact position takes the colour of the earlier one.
    const int32_t next =
        static_cast<int32_t>(std::lower_bound(positions, positions + gradient.count, position) - positions);
    if (next >= gradient.count)
        return gradient.colours[gradient.count - 1];
    const double span = positions[next] - positions[next - 1];
    // Share of the way from the stop before: position 0.25 between stops at 0 and 1 mixes 0.75 of
    // the first colour with 0.25 of the second.
    const double share = span > 0 ? (position - positions[next - 1]) / span : 1;
    const double weights[2] = {1 - share, share};
    return mixOf(gradient.colours + next - 1, weights, 2);
}

// Positions.

GeoPoint minus(GeoPoint a, GeoPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

double dot(GeoPoint a, GeoPoint b)
{
    return a.x * b.x + a.y * b.y;
}

double cross(GeoPoint a, GeoPoint b)
{
    return a.x * b.y - a.y * b.x;
}

// `p` in the frame of the vectors u and v from `origin`: p = origin + a u + b v.
GeoPoint inFrame(GeoPoint p, GeoPoint origin, GeoPoint u, GeoPoint v)
{
    const GeoPoint d = minus(p, origin);
    // Cramer's rule as in a 2 by 2 system. Both results are divided by det, so u and v must not be
    // parallel.
    const double det = cross(u, v);
    return {cross(d, v) / det, cross(u, d) / det};
}

GeoPoint alongFrame(GeoPoint origin, GeoPoint u, GeoPoint v, double a, double b)
{
    return {origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y};
}

double parallelPosition(const Gradient& gradient, GeoPoint p)
{
    const GeoPoint d = minus(gradient.points[1], gradient.points[0]);
    // The projection on the reference vector, 0 at its start and 1 at its end, running below 0 and
    // above 1 outside. For points (0, 0) and (10, 0), p = (5, 7) gives 50 / 100 = 0.5. The two
    // points must differ.
    return dot(minus(p, gradient.points[0]), d) / dot(d, d);
}

double ellipticalPosition(const Gradient& gradient, GeoPoint p)
{
    const GeoPoint& c = gradient.points[0];
    // In this frame the ellipse is the unit circle, so the distance from the origin is 0 at the
    // centre and 1 on the ellipse through the two end points.
    const GeoPoint q = inFrame(p, c, minus(gradient.points[1], c), minus(gradient.points[2], c));
    return std::hypot(q.x, q.y);
}

PackedRgb triangularColour(const Gradient& gradient, GeoPoint p)
{
    const GeoPoint& first = gradient.points[0];
    const GeoPoint q = inFrame(p, first, minus(gradient.points[1], first), minus(gradient.points[2], first));
    // Barycentric weights of the three corners, which sum to 1. Outside the triangle some are
    // negative; these are set to 0 and the rest scaled back to a sum of 1. For q = (1.5, 0.5) the
    // weights -1, 1.5, 0.5 become 0, 0.75, 0.25. The sum can't drop to 0, since weights that sum
    // to 1 include a positive one.
    double weights[3] = {1 - q.x - q.y, q.x, q.y};
    double sum = 0;
    for (double& weight : weights)
        sum += weight = std::max(weight, 0.0);
    for (double& weight : weights)
        weight /= sum;
    return mixOf(gradient.colours, weights, 3);
}

// The cells an area is cut into: bands of position (Parallel: strips across
// the reference vector; Elliptical: rings of sectors) or a square grid
// (Triangular), each drawn in one colour.
struct Cells {
    // Borrowed, so the gradient must outlive the cells. Its kind decides which of the fields below
    // are filled and read.
    const Gradient* gradient;
    // Owned, like bandColours: allocated by makeBands, freed by releaseCells. The grid of a
    // Triangular gradient allocates nothing.
    double* breaks;  // bandCount + 1 positions, rising
    PackedRgb* bandColours;
    int32_t bandCount;
    GeoPoint across;  // Parallel: the unit vector across the reference vector, and the strips' reach
    // Distances in VDC from the reference vector's start, unlike the breaks, which are in units of
    // that vector's length.
    double acrossLow, acrossHigh;
    int32_t sectors;  // Elliptical
    // One entry more than there are sectors, so that sector s can read s + 1 for its far side and
    // the last one closes the ring.
    double cosines[MAX_SECTORS + 1], sines[MAX_SECTORS + 1];
    GeoPoint gridOrigin;  // Triangular
    double cellSize;
    int64_t columns, rows;
};

// Clears the pointers after freeing, so it can be called again. chooseCells calls it before every
// attempt, and fillGradedEvenOdd once more at the end, also after a failed allocation.
void releaseCells(Cells* cells)
{
    if (cells->breaks != nullptr)
        rkFree(cells->breaks);
    if (cells->bandColours != nullptr)
        rkFree(cells->bandColours);
    cells->breaks = nullptr;
    cells->bandColours = nullptr;
}

// The band edges over [low, high]: each stage of changing colour cut into one
// band a colour level (or a pixel, where the colour changes faster); none
// inside a stage of one colour. Writes them to `breaks` when given; returns
// how many bands.
int64_t fineBreaks(const Gradient& gradient, double low, double high, double pixelsPerUnit, double* breaks)
{
    // makeBands runs this twice with the same arguments, first to learn the count and then to fill
    // an array of that size. The choice of edges must therefore not depend on `breaks`.
    int64_t count = 0;
    double last = low;
    const auto put = [&](double at) {
        if (breaks != nullptr)
            breaks[count] = at;
        ++count;
        last = at;
    };
    put(low);
    for (int32_t i = 1; i < gradient.count; ++i) {
        const double from = gradient.positions[i - 1], to = gradient.positions[i];
        const int32_t levels = levelsBetween(gradient.colours[i - 1], gradient.colours[i]);
        if (!(to > from) || levels == 0 || to <= low || from >= high)
            continue;
        const double pixels = (to - from) * pixelsPerUnit;
        // The smaller of colour levels and pixels, but at least 1: a stage changing by 100 levels
        // over 50 pixels gets 50 bands, over 500 pixels it gets 101.
        const auto steps = static_cast<int64_t>(std::ceil(std::fmax(1.0, std::fmin(levels + 1, pixels))));
        for (int64_t j = 0; j <= steps; ++j) {
            const double at = from + (to - from) * static_cast<double>(j) / static_cast<double>(steps);
            // Keeps the edges strictly rising and within the range. The end of one stage is
            // usually the start of the next, and comparing with `last` drops that second copy.
            if (at > last && at < high)
                put(at);
        }
    }
    put(high);
    return count - 1;
}

// The fine bands taken `coarsening` at a time, each in its mid colour.
int32_t makeBands(Cells* cells, double low, double high, double pixelsPerUnit, int64_t coarsening)
{
    const Gradient& gradient = *cells->gradient;
    const int64_t fine = fineBreaks(gradient, low, high, pixelsPerUnit, nullptr);
    // Rounded up, so the last band may take fewer fine ones: 10 fine bands at a coarsening of 4
    // make 3 bands, with edges 0, 4, 8 and 10 of the fine ones.
    const int64_t count = (fine + coarsening - 1) / coarsening;
    cells->breaks = static_cast<double*>(rkAlloc(static_cast<uint32_t>(sizeof(double) * (fine + 1))));
    cells->bandColours = static_cast<PackedRgb*>(rkAlloc(static_cast<uint32_t>(sizeof(PackedRgb) * count)));
    // Whichever array was allocated stays in `cells`, and the caller's releaseCells frees it.
    if (cells->breaks == nullptr || cells->bandColours == nullptr)
        return FLT_ERR_NOMEM;
    fineBreaks(gradient, low, high, pixelsPerUnit, cells->breaks);
    // Merging in place works because each edge is read from an index no lower than the one
    // written. The entry at `fine` lies beyond everything written here, so it still holds the
    // upper end when it is copied below.
    for (int64_t j = 1; j < count; ++j)
        cells->breaks[j] = cells->breaks[j * coarsening];
    cells->breaks[count] = cells->breaks[fine];
    cells->bandCount = static_cast<int32_t>(count);
    for (int32_t j = 0; j < cells->bandCount; ++j)
        cells->bandColours[j] = colourAtPosition(gradient, (cells->breaks[j] + cells->breaks[j + 1]) / 2);
    return FLT_SUCCESS;
}

void cornersOf(const ClipBox& box, GeoPoint* corners)
{
    corners[0] = {box.left, box.bottom};
    corners[1] = {box.right, box.bottom};
    corners[2] = {box.right, box.top};
    corners[3] = {box.left, box.top};
}

int32_t makeParallelCells(Cells* cells, const ClipBox& bounds, double pixel, int64_t coarsening)
{
    const Gradient& gradient = *cells->gradient;
    const GeoPoint d = minus(gradient.points[1], gradient.points[0]);
    const double length = std::hypot(d.x, d.y);
    // The reference vector turned a quarter counter-clockwise and scaled to length 1.
    cells->across = {-d.y / length, d.x / length};
    GeoPoint corners[4];
    cornersOf(bounds, corners);
    double low = HUGE_VAL, high = -HUGE_VAL;
    cells->acrossLow = HUGE_VAL;
    cells->acrossHigh = -HUGE_VAL;
    for (const GeoPoint& corner : corners) {
        // Position and reach are linear in the point, so over the whole rectangle both are extreme
        // at corners and four samples are enough.
        const double position = parallelPosition(gradient, corner);
        low = std::min(low, position);
        high = std::max(high, position);
        const double reach = dot(minus(corner, gradient.points[0]), cells->across);
        cells->acrossLow = std::min(cells->acrossLow, reach);
        cells->acrossHigh = std::max(cells->acrossHigh, reach);
    }
    // Lengthens the strips beyond the bounds, so that their short ends fall outside the trapezoids
    // and only the band edges cut through the area.
    const double margin = (cells->acrossHigh - cells->acrossLow) / 64 + pixel;
    cells->acrossLow -= margin;
    cells->acrossHigh += margin;
    const double spill = (high - low) / 1024 + pixel / length;  // the strips reach past the corners
    // One unit of position is `length` VDC long, hence length / pixel pixels. The same conversion
    // turns the pixel in `spill` into position units.
    return makeBands(cells, low - spill, high + spill, length / pixel, coarsening);
}

int32_t makeEllipticalCells(Cells* cells, const ClipBox& bounds, double pixel, int64_t coarsening)
{
    const Gradient& gradient = *cells->gradient;
    const GeoPoint& c = gradient.points[0];
    const GeoPoint u = minus(gradient.points[1], c), v = minus(gradient.points[2], c);
    GeoPoint corners[4];
    cornersOf(bounds, corners);
    double reach = 0;
    // The distance in the frame is a convex function of the point, so its maximum over the
    // rectangle is at a corner.
    for (const GeoPoint& corner : corners)
        reach = std::max(reach, ellipticalPosition(gradient, corner));
    // Bounds on the frame's stretch that need no eigenvalues. For u = (3, 0), v = (0, 4) they are
    // 5 and 12 / 5 = 2.4, around the true 4 and 3. Taking the smallest stretch overstates what a
    // pixel covers in the frame, so the rings don't get narrower than a pixel.
    const double largest = std::sqrt(dot(u, u) + dot(v, v));   // at least the frame's largest stretch
    const double smallest = std::fabs(cross(u, v)) / largest;  // at most its smallest
    // The rings reach past the farthest corner even with the fewest sectors' chords.
    const double outer = reach / std::cos(PI / MIN_SECTORS) * (1 + 1.0 / 1024) + pixel / smallest;
    const int32_t result = makeBands(cells, 0, outer, smallest / pixel, coarsening);
    if (result != FLT_SUCCESS)
        return result;
    // The chords of a ring stray from its ellipse by at most half the narrowest
    // band: by less than one colour level (or one pixel).
    double narrowest = outer;
    for (int32_t j = 0; j < cells->bandCount; ++j)
        narrowest = std::min(narrowest, cells->breaks[j + 1] - cells->breaks[j]);
    // Solves outer * (1 - cos(PI / n)) = narrowest / 2 for n. If the narrowest band is a fiftieth
    // of `outer`, acos(0.99) is about 0.1415 and n becomes 23.
    const double sectors = std::ceil(PI / std::acos(std::fmax(0.0, 1 - narrowest / (2 * outer))));
    // The upper limit keeps the index within the cosine and sine arrays; the lower one is what
    // `outer` was computed for.
    cells->sectors = static_cast<int32_t>(
        std::clamp(sectors, static_cast<double>(MIN_SECTORS), static_cast<double>(MAX_SECTORS)));
    for (int32_t s = 0; s <= cells->sectors; ++s) {
        const double angle = 2 * PI * s / cells->sectors;
        cells->cosines[s] = std::cos(angle);
        cells->sines[s] = std::sin(angle);
    }
    return FLT_SUCCESS;
}

// The largest change of any channel, in levels per VDC unit.
double triangularSteepness(const Gradient& gradient)
{
    const GeoPoint& first = gradient.points[0];
    const GeoPoint u = minus(gradient.points[1], first), v = minus(gradient.points[2], first);
    const double det = cross(u, v);
    double steepest = 0;
    for (int32_t channel = 0; channel < 3; ++channel) {
        const double a = channelOf(gradient.colours[1], channel) - channelOf(gradient.colours[0], channel);
        const double b = channelOf(gradient.colours[2], channel) - channelOf(gradient.colours[0], channel);
        // The gradient of a q.x + b q.y, with q the frame coordinates of p.
        const GeoPoint slope = {(a * v.y - b * u.y) / det, (b * u.x - a * v.x) / det};
        steepest = std::max(steepest, std::hypot(slope.x, slope.y));
    }
    return steepest;
}

void makeTriangularCells(Cells* cells, const ClipBox& bounds, double pixel, int64_t coarsening)
{
    const double steepness = triangularSteepness(*cells->gradient);
    const double extent = std::fmax(bounds.right - bounds.left, bounds.top - bounds.bottom) + pixel;
    // A cell as wide as the stretch over which the steepest channel changes by one level, but no
    // smaller than a pixel. At 10 levels a unit that is 0.1 VDC. With three equal colours a single
    // cell of the full extent does.
    const double fine = steepness > 0 ? std::fmax(1 / steepness, pixel) : extent;
    cells->cellSize = std::fmin(fine * static_cast<double>(coarsening), extent);
    cells->gridOrigin = {bounds.left, bounds.bottom};
    // Held to a billion a side: an area far past the picture only coarsens further.
    const auto cellsAlong = [&](double length) {
        // At least one cell, even for bounds without width or height. The upper limit also keeps
        // columns * rows within 1e18, which fits an int64_t; cutTriangular stretches the last row
        // and column over what the limit leaves uncovered.
        return static_cast<int64_t>(std::clamp(std::ceil(length / cells->cellSize), 1.0, 1e9));
    };
    cells->columns = cellsAlong(bounds.right - bounds.left);
    cells->rows = cellsAlong(bounds.top - bounds.bottom);
}

// Cutting cells to the trapezoids.

struct Cutter {
    // cutAll sets the trapezoid, its bounds and its orientation anew for each trapezoid, while
    // cells, sink and the running count stay for the whole run.
    const Cells* cells;
    Quad trapezoid;
    ClipBox trapezoidBounds;
    double orientation;  // the trapezoid's turn: its inside is where the cross products have this sign
    const GradedPieceSink* sink;  // null: only counting
    int64_t met;                  // cells met, when only counting
};

// Lets addConvexCorners, whose sink knows no colour, feed a sink that wants one: the colour of the
// current cell travels in the context.
struct ColouredSink {
    const GradedPieceSink* sink;
    PackedRgb colour;
};

int32_t addColoured(void* context, const Quad& piece)
{
    const auto* coloured = static_cast<const ColouredSink*>(context);
    return coloured->sink->piece(coloured->sink->context, piece, coloured->colour);
}

// The convex polygon `corners` cut to the inside of the line a-b.
int32_t cutByEdge(const GeoPoint* in, int32_t count, GeoPoint a, GeoPoint b, double orientation,
                  GeoPoint* out)
{
    const GeoPoint edge = minus(b, a);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const GeoPoint& p = in[i];
        const GeoPoint& q = in[(i + 1) % count];
        // The cross product is positive to the left of a-b. Multiplying by the orientation makes
        // the inside non-negative whichever way round the trapezoid runs.
        const double sp = cross(edge, minus(p, a)) * orientation;
        const double sq = cross(edge, minus(q, a)) * orientation;
        if (sp >= 0 && kept < MAX_CORNERS)
            out[kept++] = p;
        // The signs differ here, so sp - sq is not 0. With sp = 3 and sq = -1 the share is 0.75 of
        // the way from p to q. A corner lying on the line just before the polygon leaves it is
        // written twice, which adds no area.
        if ((sp < 0) != (sq < 0) && kept < MAX_CORNERS) {
            const double share = sp / (sp - sq);
            out[kept++] = {p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share};
        }
    }
    return kept;
}

// Whether the polygon is a sliver of no area (a cell that only touches the trapezoid).
bool withoutArea(const GeoPoint* corners, int32_t count, const ClipBox& cellBounds)
{
    double twice = 0;
    for (int32_t i = 0; i < count; ++i)
        twice += cross(corners[i], corners[(i + 1) % count]);
    // The limit is relative to the cell's own box, so it works at any scale of the drawing.
    // Slivers dropped here cost neither budget nor a piece in the output; the negated comparison
    // drops NaN as well.
    const double cellArea = (cellBounds.right - cellBounds.left) * (cellBounds.top - cellBounds.bottom);
    return !(std::fabs(twice) > 1e-9 * cellArea);
}

int32_t cutCell(Cutter* cutter, const Quad& cell, PackedRgb colour)
{
    // Comparing boxes is much cheaper than cutting, and many cells offered by the callers, above
    // all ring sectors, lie away from the trapezoid.
    if (placeOfBox(boundsOf(cell), cutter->trapezoidBounds) == BoxPlace::Outside)
        return FLT_SUCCESS;
    GeoPoint corners[MAX_CORNERS], scratch[MAX_CORNERS];
    std::copy(cell.corners, cell.corners + 4, corners);
    int32_t count = 4;
    const GeoPoint* t = cutter->trapezoid.corners;
    // Each side of the trapezoid cuts what the previous ones left. Fewer than three corners mean
    // that nothing remains, and the loop ends early.
    for (int32_t i = 0; i < 4 && count >= 3; ++i) {
        const GeoPoint& a = t[i];
        const GeoPoint& b = t[(i + 1) % 4];
        if (a.x == b.x && a.y == b.y)
            continue;  // the point of a triangle
        count = cutByEdge(corners, count, a, b, cutter->orientation, scratch);
        std::copy(scratch, scratch + count, corners);
    }
    if (count < 3 || withoutArea(corners, count, boundsOf(cell)))
        return FLT_SUCCESS;
    ColouredSink coloured = {cutter->sink, colour};
    return addConvexCorners(corners, count, PieceSink{addColoured, &coloured});
}

// The bands whose positions meet [low, high].
void bandsMeeting(const Cells& cells, double low, double high, int32_t* first, int32_t* last)
{
    // `first` is the band that holds `low`. `last` may be a band that only starts at or past
    // `high`: with breaks 0, 1, 2, 3 and the range 0.5 to 1.5 the result is 0 to 2. The spare band
    // adds to the count, and cutCell drops it where it shares no area with the trapezoid.
    const double* breaks = cells.breaks;
    const int32_t n = cells.bandCount;
    *first = std::max<int32_t>(
        0, static_cast<int32_t>(std::upper_bound(breaks, breaks + n + 1, low) - breaks) - 1);
    *last = std::min<int32_t>(n - 1,
                              static_cast<int32_t>(std::lower_bound(breaks, breaks + n + 1, high) - breaks));
}

int32_t cutParallel(Cutter* cutter)
{
    const Cells& cells = *cutter->cells;
    const Gradient& gradient = *cells.gradient;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const GeoPoint& corner : cutter->trapezoid.corners) {
        const double position = parallelPosition(gradient, corner);
        low = std::min(low, position);
        high = std::max(high, position);
    }
    int32_t first = 0, last = 0;
    bandsMeeting(cells, low, high, &first, &last);
    // Counting needs only the range of bands, so no strip is built or cut.
    if (cutter->sink == nullptr) {
        cutter->met += last - first + 1;
        return FLT_SUCCESS;
    }
    const GeoPoint start = gradient.points[0];
    const GeoPoint d = minus(gradient.points[1], start);
    for (int32_t j = first; j <= last; ++j) {
        const double a = cells.breaks[j], b = cells.breaks[j + 1];
        // Positions run along d and reaches along the unit vector. Neighbouring strips compute
        // their common side from the same break, so they meet without a gap.
        const Quad strip = {{alongFrame(start, d, cells.across, a, cells.acrossLow),
                             alongFrame(start, d, cells.across, b, cells.acrossLow),
                             alongFrame(start, d, cells.across, b, cells.acrossHigh),
                             alongFrame(start, d, cells.across, a, cells.acrossHigh)}};
        const int32_t result = cutCell(cutter, strip, cells.bandColours[j]);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

// The least distance from the origin to the convex polygon (0 when inside).
double nearestTo(const GeoPoint* corners, int32_t count)
{
    bool inside = true;
    double nearest = HUGE_VAL, turn = 0;
    for (int32_t i = 0; i < count; ++i) {
        const GeoPoint& a = corners[i];
        const GeoPoint& b = corners[(i + 1) % count];
        const GeoPoint edge = minus(b, a);
        // Tells on which side of the edge the origin lies. It is inside when all edges that give a
        // side agree; the zero-length edge of a triangle gives 0 and has no say.
        const double side = cross(edge, GeoPoint{-a.x, -a.y});
        if (side != 0) {
            if (turn == 0)
                turn = side;
            else if ((side > 0) != (turn > 0))
                inside = false;
        }
        const double length = dot(edge, edge);
        // The nearest point of the edge, held between its ends. For a = (2, -1), b = (2, 3) the
        // share is 4 / 16 = 0.25, the point (2, 0) and the distance 2.
        const double share = length > 0 ? std::clamp(-dot(a, edge) / length, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(a.x + edge.x * share, a.y + edge.y * share));
    }
    return inside ? 0 : nearest;
}

int32_t cutElliptical(Cutter* cutter)
{
    const Cells& cells = *cutter->cells;
    const Gradient& gradient = *cells.gradient;
    const GeoPoint& c = gradient.points[0];
    const GeoPoint u = minus(gradient.points[1], c), v = minus(gradient.points[2], c);
    GeoPoint inRings[4];
    double high = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // In the ellipse's frame the rings are circles about the origin and the trapezoid is still
        // a convex quadrilateral. The farthest point is thus one of its corners, but the nearest
        // may lie on a side, which is why nearestTo is needed.
        inRings[i] = inFrame(cutter->trapezoid.corners[i], c, u, v);
        high = std::max(high, std::hypot(inRings[i].x, inRings[i].y));
    }
    int32_t first = 0, last = 0;
    bandsMeeting(cells, nearestTo(inRings, 4), high, &first, &last);
    for (int32_t j = first; j <= last; ++j) {
        const double a = cells.breaks[j], b = cells.breaks[j + 1];
        for (int32_t s = 0; s < cells.sectors; ++s) {
            const double c0 = cells.cosines[s], s0 = cells.sines[s];
            const double c1 = cells.cosines[s + 1], s1 = cells.sines[s + 1];
            // Neighbouring sectors and rings build shared corners from the same values, so they
            // fit together. In the innermost ring `a` is 0, which puts two corners on the centre
            // and makes the sector a triangle.
            const Quad sector = {{alongFrame(c, u, v, a * c0, a * s0), alongFrame(c, u, v, b * c0, b * s0),
                                  alongFrame(c, u, v, b * c1, b * s1), alongFrame(c, u, v, a * c1, a * s1)}};
            if (cutter->sink == nullptr) {
                // Counting: the sectors whose box meets the trapezoid's.
                cutter->met += placeOfBox(boundsOf(sector), cutter->trapezoidBounds) != BoxPlace::Outside;
                continue;
            }
            const int32_t result = cutCell(cutter, sector, cells.bandColours[j]);
            if (result != FLT_SUCCESS)
                return result;
        }
    }
    return FLT_SUCCESS;
}

int32_t cutTriangular(Cutter* cutter)
{
    const Cells& cells = *cutter->cells;
    const ClipBox& box = cutter->trapezoidBounds;
    const double size = cells.cellSize;
    // Clamped because a point on the far edge of the bounds would fall one past the last cell, and
    // because the capped grid may end before the bounds do.
    const auto index = [&](double at, double origin, int64_t count) {
        const double cell = std::floor((at - origin) / size);
        return static_cast<int64_t>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
    };
    const int64_t left = index(box.left, cells.gridOrigin.x, cells.columns);
    const int64_t right = index(box.right, cells.gridOrigin.x, cells.columns);
    const int64_t bottom = index(box.bottom, cells.gridOrigin.y, cells.rows);
    const int64_t top = index(box.top, cells.gridOrigin.y, cells.rows);
    if (cutter->sink == nullptr) {
        // Takes all cells under the trapezoid's box, including those its slanted sides leave out,
        // so the count is at least the number of cells that give pieces.
        cutter->met += (right - left + 1) * (top - bottom + 1);
        return FLT_SUCCESS;
    }
    for (int64_t row = bottom; row <= top; ++row) {
        for (int64_t column = left; column <= right; ++column) {
            const double x0 = cells.gridOrigin.x + static_cast<double>(column) * size;
            const double y0 = cells.gridOrigin.y + static_cast<double>(row) * size;
            // The last row and column reach past the bounds, which may not be a whole number of cells.
            const double x1 = column + 1 == cells.columns ? std::fmax(x0 + size, box.right) : x0 + size;
            const double y1 = row + 1 == cells.rows ? std::fmax(y0 + size, box.top) : y0 + size;
            const Quad cell = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
            // Sampled at the cell's middle, after any stretching of the last row or column.
            const PackedRgb colour = triangularColour(*cells.gradient, {(x0 + x1) / 2, (y0 + y1) / 2});
            const int32_t result = cutCell(cutter, cell, colour);
            if (result != FLT_SUCCESS)
                return result;
        }
    }
    return FLT_SUCCESS;
}

double signedArea(const Quad& quad)
{
    // The shoelace sum: positive when the corners run counter-clockwise. Only its sign is used, to
    // orient the cutting.
    double twice = 0;
    for (int32_t i = 0; i < 4; ++i)
        twice += cross(quad.corners[i], quad.corners[(i + 1) % 4]);
    return twice / 2;
}

// Cuts every trapezoid (four points each in `trapezoids`) to the cells; with
// no sink, only counts the cells each trapezoid meets.
int32_t cutAll(const Cells& cells, const PointBuffer& trapezoids, const GradedPieceSink* sink, int64_t* met)
{
    Cutter cutter = {&cells, {}, {}, 1, sink, 0};
    for (int32_t k = 0; k + 4 <= trapezoids.count; k += 4) {
        std::copy(trapezoids.points + k, trapezoids.points + k + 4, cutter.trapezoid.corners);
        cutter.trapezoidBounds = boundsOf(cutter.trapezoid);
        cutter.orientation = signedArea(cutter.trapezoid) < 0 ? -1 : 1;
        int32_t result = FLT_SUCCESS;
        switch (cells.gradient->kind) {
            case GradientKind::Parallel:
                result = cutParallel(&cutter);
                break;
            case GradientKind::Elliptical:
                result = cutElliptical(&cutter);
                break;
            case GradientKind::Triangular:
                result = cutTriangular(&cutter);
                break;
        }
        // Any result but success ends the run at once and leaves `met` unwritten. This covers a
        // failure of the sink as well as UNPAID.
        if (result != FLT_SUCCESS)
            return result;
    }
    *met = cutter.met;
    return FLT_SUCCESS;
}

int32_t keepTrapezoid(void* context, const Quad& piece)
{
    // Appends four corners per piece, the layout cutAll steps through. The trapezoids are kept
    // because chooseCells goes over them several times before anything is drawn.
    auto* trapezoids = static_cast<PointBuffer*>(context);
    for (const GeoPoint& corner : piece.corners) {
        const int32_t result = pointBufferAppend(trapezoids, corner);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

ClipBox boundsOfAll(const PointBuffer& trapezoids)
{
    // Starts inside out so that the first point sets all four sides. An empty buffer would leave
    // it so; fillGradedEvenOdd asks for cells only when there are trapezoids.
    ClipBox bounds = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int32_t i = 0; i < trapezoids.count; ++i) {
        const GeoPoint& p = trapezoids.points[i];
        bounds = {std::min(bounds.left, p.x), std::min(bounds.bottom, p.y), std::max(bounds.right, p.x),
                  std::max(bounds.top, p.y)};
    }
    return bounds;
}

int32_t makeCells(Cells* cells, const ClipBox& bounds, double pixel, int64_t coarsening)
{
    switch (cells->gradient->kind) {
        case GradientKind::Parallel:
            return makeParallelCells(cells, bounds, pixel, coarsening);
        case GradientKind::Elliptical:
            return makeEllipticalCells(cells, bounds, pixel, coarsening);
        case GradientKind::Triangular:
            makeTriangularCells(cells, bounds, pixel, coarsening);
            return FLT_SUCCESS;
    }
    return FLT_SUCCESS;
}

// How many cells there are: bands (times sectors) or the grid's.
int64_t cellCount(const Cells& cells)
{
    switch (cells.gradient->kind) {
        case GradientKind::Parallel:
            return cells.bandCount;
        case GradientKind::Elliptical:
            return static_cast<int64_t>(cells.bandCount) * cells.sectors;
        case GradientKind::Triangular:
            return cells.columns * cells.rows;
    }
    return 0;
}

// The cells of the finest coarsening whose meetings with the trapezoids stay
// within the limit (or the coarsest there is).
int32_t chooseCells(Cells* cells, const PointBuffer& trapezoids, double pixel, int64_t limit)
{
    const ClipBox bounds = boundsOfAll(trapezoids);
    int64_t previous = -1;
    for (int64_t coarsening = 1;; coarsening *= 2) {
        // Must come first, since makeBands overwrites the pointers of the attempt before.
        releaseCells(cells);
        int32_t result = makeCells(cells, bounds, pixel, coarsening);
        if (result != FLT_SUCCESS)
            return result;
        const int64_t count = cellCount(*cells);
        // An unchanged count means that doubling no longer merges anything, as with a single cell,
        // so going on would not help however many trapezoids meet it.
        const bool coarsest = count == previous || coarsening >= MAX_COARSENING;
        previous = count;
        if (coarsest)
            return FLT_SUCCESS;
        // Skips the costlier counting run while the cells alone exceed the limit. With 350 fine
        // strips and a limit of 100, the rounds have 350, 175 and 88 strips, and only the third is
        // counted against the trapezoids.
        if (count > limit)
            continue;
        int64_t met = 0;
        result = cutAll(*cells, trapezoids, nullptr, &met);
        if (result != FLT_SUCCESS || met <= limit)
            return result;
    }
}

// Pieces paid from the load's budget: once it is spent, no more are handed out.
constexpr int32_t UNPAID = 0;  // stops the cutting; the fill ends with 1

struct PaidSink {
    const GradedPieceSink* sink;
    CgmWorkBudget* budget;
};

int32_t addPaidPiece(void* context, const Quad& piece, PackedRgb colour)
{
    const auto* paid = static_cast<const PaidSink*>(context);
    // Charged before the piece is handed on, so a refused piece never reaches the sink. UNPAID
    // differs from success and therefore travels up through the cutting functions like an error.
    if (!workBudgetCharge(paid->budget, GRADED_PIECE_WORK))
        return UNPAID;
    return paid->sink->piece(paid->sink->context, piece, colour);
}

}  // namespace

PackedRgb gradientColourAt(const Gradient& gradient, GeoPoint point)
{
    switch (gradient.kind) {
        case GradientKind::Parallel:
            return colourAtPosition(gradient, parallelPosition(gradient, point));
        case GradientKind::Elliptical:
            return colourAtPosition(gradient, ellipticalPosition(gradient, point));
        case GradientKind::Triangular:
            return triangularColour(gradient, point);
    }
    return gradient.colours[0];
}

int32_t fillGradedEvenOdd(const GeoPoint* points, const int32_t* ends, int32_t contours,
                          const Gradient& gradient, double pixel, const GradedPieceSink& sink,
                          CgmWorkBudget* budget)
{
    PointBuffer trapezoids = EMPTY_POINT_BUFFER;
    int32_t result = fillEvenOdd(points, ends, contours, PieceSink{keepTrapezoid, &trapezoids}, budget);
    Cells cells = {};
    cells.gradient = &gradient;
    // With no trapezoids or a spent budget nothing is drawn, and the result of fillEvenOdd is
    // returned as it stands.
    const bool cutting = result == FLT_SUCCESS && trapezoids.count > 0 && !workBudgetExhausted(budget);
    // Coarser cells where the budget left would not pay for the finest (two pieces a meeting).
    const int64_t limit =
        std::clamp<int64_t>(workBudgetLeft(budget) / (2 * GRADED_PIECE_WORK), 1, GRADED_CELL_LIMIT);
    // The limit is at least 1, so a nearly spent budget still gets cells, if coarse ones. A budget
    // that pays for 2000 pieces allows 1000 meetings, unless GRADED_CELL_LIMIT is lower.
    if (cutting)
        result = chooseCells(&cells, trapezoids, pixel, limit);
    PaidSink paid = {&sink, budget};
    const GradedPieceSink paidSink = {addPaidPiece, &paid};
    int64_t unused = 0;
    if (cutting && result == FLT_SUCCESS)
        result = cutAll(cells, trapezoids, &paidSink, &unused);
    // Running out of budget leaves the fill partly drawn but counts as success. A 0 returned by
    // the caller's own sink ends the same way.
    if (result == UNPAID)
        result = FLT_SUCCESS;
    // Reached on every path. The cells were zeroed at the start, so releasing them is valid even
    // when none were made.
    releaseCells(&cells);
    pointBufferFree(&trapezoids);
    return result;
}
