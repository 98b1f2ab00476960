// A sweep from the lowest point upward. Between two event heights (where an
// edge starts or ends, or two edges cross) the edges that span the row are
// sorted by x, and under the even-odd rule the inside runs from the first to the
// second, the third to the fourth, and so on. A trapezoid stays open while the
// same two edges bound it and is handed out when either changes.
#include "reader/geometry/trapezoids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/geometry/work_budget.h"

namespace {

constexpr double RELATIVE_STEP = 1e-9;    // of the height of the area: the thinnest row
constexpr double MAGNITUDE_STEP = 1e-12;  // of the largest |y|: stays above rounding

// A contour whose edges cross each other many times (random points) needs a
// row per crossing, quadratic in its edges both in time and in pieces. The
// exact sweep stops once its rows have visited more active edges than
// SWEEP_WORK or 4 n sqrt(n) for n edges, far above what areas without such
// crossings take (about 2n rows, each visiting the few edges it crosses; no
// fill of the files at hand visits more than 30 000), and
// the rest of the area above is filled in bands of the even-odd interior at
// each band's middle: never more than about BAND_PIECES pieces.
constexpr int64_t SWEEP_WORK = int64_t{1} << 20;
constexpr int64_t BAND_PIECES = int64_t{1} << 18;
constexpr int32_t MIN_BANDS = 64, MAX_BANDS = 2048;
// The work budget ran out: what is handed out so far stands.
constexpr int32_t BUDGET_SPENT = 0;

struct SweepEdge {
    double x0, y0, x1, y1;  // y0 < y1
    int32_t openRight;      // as a left edge: the right edge of its open trapezoid, or -1
    int32_t stamp;          // the last row in which it was a left edge
    double openY;           // where that trapezoid starts
    // x at the current row's start and at its next event, computed once a row:
    // every comparison of the row reads the same stored values, so no two
    // comparisons of one pair can disagree (x87 keeps some results in 80 bits).
    double xLow, xHigh;
};

double xAt(const SweepEdge& edge, double y)
{
    if (y <= edge.y0)
        return edge.x0;
    if (y >= edge.y1)
        return edge.x1;
    return edge.x0 + (edge.x1 - edge.x0) * ((y - edge.y0) / (edge.y1 - edge.y0));
}

bool finitePoint(const GeoPoint& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

struct Sweep {
    SweepEdge* edges = nullptr;
    int32_t edgeCount = 0;
    int32_t* byStart = nullptr;    // edge indices by rising y0
    int32_t* active = nullptr;     // edges spanning the current row, by x
    int32_t* openLefts = nullptr;  // left edges of the open trapezoids
    int32_t* nextLefts = nullptr;
    int32_t activeCount = 0;
    int32_t openCount = 0;
    double minStep = 0;
    void* block = nullptr;
    CgmWorkBudget* budget = nullptr;  // pays for each piece and each visited edge
};

int32_t handOut(const Sweep* sweep, const Quad& piece, const PieceSink& sink)
{
    return workBudgetCharge(sweep->budget, WORK_PER_ITEM) ? addPiece(sink, piece) : BUDGET_SPENT;
}

// The non-horizontal edges of the contours, each pointing upward.
void collectEdges(Sweep* sweep, const GeoPoint* points, const int32_t* ends, int32_t contours)
{
    int32_t start = 0;
    double low = std::numeric_limits<double>::infinity(), high = -low, magnitude = 0;
    for (int32_t k = 0; k < contours; ++k) {
        const int32_t end = ends[k];
        for (int32_t i = start; i < end; ++i) {
            const GeoPoint& a = points[i];
            const GeoPoint& b = points[i + 1 < end ? i + 1 : start];
            if (!finitePoint(a) || !finitePoint(b) || a.y == b.y)
                continue;
            const bool rising = a.y < b.y;
            const GeoPoint& lower = rising ? a : b;
            const GeoPoint& upper = rising ? b : a;
            sweep->edges[sweep->edgeCount++] = {lower.x, lower.y, upper.x, upper.y, -1, -1, 0, 0, 0};
            low = std::min(low, lower.y);
            high = std::max(high, upper.y);
            magnitude = std::max({magnitude, std::fabs(lower.y), std::fabs(upper.y)});
        }
        start = end;
    }
    sweep->minStep = std::max((high - low) * RELATIVE_STEP, magnitude * MAGNITUDE_STEP);
}

int32_t allocateSweep(Sweep* sweep, int32_t maxEdges)
{
    const uint64_t bytes = static_cast<uint64_t>(maxEdges) * (sizeof(SweepEdge) + 4 * sizeof(int32_t));
    if (bytes > 0x7FFFFFFFu)
        return FLT_ERR_NOMEM;
    sweep->block = rkAlloc(static_cast<uint32_t>(bytes));
    if (sweep->block == nullptr)
        return FLT_ERR_NOMEM;
    sweep->edges = static_cast<SweepEdge*>(sweep->block);
    int32_t* indices = reinterpret_cast<int32_t*>(sweep->edges + maxEdges);
    sweep->byStart = indices;
    sweep->active = indices + maxEdges;
    sweep->openLefts = indices + 2 * static_cast<size_t>(maxEdges);
    sweep->nextLefts = indices + 3 * static_cast<size_t>(maxEdges);
    return FLT_SUCCESS;
}

// The trapezoid of the left edge `left`, from where it opened up to `y`.
int32_t closeTrapezoid(Sweep* sweep, int32_t left, double y, const PieceSink& sink)
{
    SweepEdge& l = sweep->edges[left];
    const SweepEdge& r = sweep->edges[l.openRight];
    const double bottom = l.openY;
    l.openRight = -1;
    double xl0 = xAt(l, bottom), xr0 = xAt(r, bottom), xl1 = xAt(l, y), xr1 = xAt(r, y);
    if (!(y > bottom) || (xr0 <= xl0 && xr1 <= xl1))
        return FLT_SUCCESS;  // no area: coincident edges
    // Edges that cross at an end meet there; rounding may leave them a hair apart.
    if (xr0 < xl0)
        xl0 = xr0 = (xl0 + xr0) / 2;
    if (xr1 < xl1)
        xl1 = xr1 = (xl1 + xr1) / 2;
    return handOut(sweep, Quad{{{xl0, bottom}, {xr0, bottom}, {xr1, y}, {xl1, y}}}, sink);
}

// Drops the edges that end at `y` and takes in those that start there.
void updateActive(Sweep* sweep, int32_t* nextStart, double y)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < sweep->activeCount; ++i) {
        const int32_t edge = sweep->active[i];
        if (sweep->edges[edge].y1 > y)
            sweep->active[kept++] = edge;
    }
    sweep->activeCount = kept;
    while (*nextStart < sweep->edgeCount && sweep->edges[sweep->byStart[*nextStart]].y0 <= y)
        sweep->active[sweep->activeCount++] = sweep->byStart[(*nextStart)++];
}

// Stores each active edge's x at `y` and at `nextEvent`.
void placeActive(Sweep* sweep, double y, double nextEvent)
{
    for (int32_t i = 0; i < sweep->activeCount; ++i) {
        SweepEdge& edge = sweep->edges[sweep->active[i]];
        edge.xLow = xAt(edge, y);
        edge.xHigh = xAt(edge, nextEvent);
    }
}

// Orders the active edges by x at the row start, edges meeting there by x at
// the next event. The order changes little from row to row, so an insertion sort.
void sortActive(Sweep* sweep)
{
    const SweepEdge* edges = sweep->edges;
    auto before = [&](int32_t a, int32_t b) {
        const SweepEdge &ea = edges[a], &eb = edges[b];
        return ea.xLow < eb.xLow || (ea.xLow == eb.xLow && ea.xHigh < eb.xHigh);
    };
    int32_t* active = sweep->active;
    for (int32_t i = 1; i < sweep->activeCount; ++i) {
        const int32_t edge = active[i];
        int32_t j = i;
        for (; j > 0 && before(edge, active[j - 1]); --j)
            active[j] = active[j - 1];
        active[j] = edge;
    }
}

// How far above the row start the neighbours a and b (a left of b there) cross
// before the next event, as a share of the row; negative when they do not.
double crossingShare(const SweepEdge& a, const SweepEdge& b)
{
    const double gapLow = b.xLow - a.xLow, gapHigh = b.xHigh - a.xHigh;
    if (gapHigh >= 0)
        return -1;
    return gapLow > 0 ? gapLow / (gapLow - gapHigh) : 0;
}

// Neighbours that cross at `y` itself (up to rounding, within the thinnest row)
// change places now, so that no row is needed for the crossing alone. A pair
// changes places only when strictly out of order at the next event, never back,
// and the loops of an insertion sort end whatever the comparisons say: at most
// n (n - 1) / 2 swaps.
void settleCrossingsAtRowStart(Sweep* sweep, double y, double nextEvent)
{
    const double nearShare = sweep->minStep / (nextEvent - y);
    int32_t* active = sweep->active;
    auto crossesNow = [&](int32_t a, int32_t b) {
        const double share = crossingShare(sweep->edges[a], sweep->edges[b]);
        return share >= 0 && share <= nearShare;
    };
    for (int32_t i = 1; i < sweep->activeCount; ++i)
        for (int32_t j = i; j > 0 && crossesNow(active[j - 1], active[j]); --j)
            std::swap(active[j - 1], active[j]);
}

// The top of the row that starts at `y`: the next event, or the first place
// below it where two neighbours cross.
double rowTop(const Sweep* sweep, double y, double nextEvent)
{
    double top = nextEvent;
    for (int32_t i = 0; i + 1 < sweep->activeCount; ++i) {
        const double share =
            crossingShare(sweep->edges[sweep->active[i]], sweep->edges[sweep->active[i + 1]]);
        if (share >= 0)
            top = std::min(top, std::max(y + share * (nextEvent - y), y + sweep->minStep));
    }
    return top;
}

// Pairs the sorted active edges into the row's trapezoids: one that goes on
// with the same two edges stays open, the others are handed out at `y`.
int32_t pairRow(Sweep* sweep, double y, int32_t row, const PieceSink& sink)
{
    int32_t lefts = 0;
    for (int32_t i = 0; i + 1 < sweep->activeCount; i += 2) {
        const int32_t left = sweep->active[i], right = sweep->active[i + 1];
        SweepEdge& edge = sweep->edges[left];
        if (edge.openRight != right) {
            if (edge.openRight >= 0) {
                const int32_t result = closeTrapezoid(sweep, left, y, sink);
                if (result != FLT_SUCCESS)
                    return result;
            }
            edge.openRight = right;
            edge.openY = y;
        }
        edge.stamp = row;
        sweep->nextLefts[lefts++] = left;
    }
    for (int32_t i = 0; i < sweep->openCount; ++i) {
        const int32_t left = sweep->openLefts[i];
        if (sweep->edges[left].stamp == row || sweep->edges[left].openRight < 0)
            continue;
        const int32_t result = closeTrapezoid(sweep, left, y, sink);
        if (result != FLT_SUCCESS)
            return result;
    }
    std::swap(sweep->openLefts, sweep->nextLefts);
    sweep->openCount = lefts;
    return FLT_SUCCESS;
}

int32_t fillInBands(Sweep* sweep, double bottom, const PieceSink& sink);

int32_t runSweep(Sweep* sweep, const PieceSink& sink)
{
    const SweepEdge* edges = sweep->edges;
    for (int32_t i = 0; i < sweep->edgeCount; ++i)
        sweep->byStart[i] = i;
    std::sort(sweep->byStart, sweep->byStart + sweep->edgeCount,
              [edges](int32_t a, int32_t b) { return edges[a].y0 < edges[b].y0; });

    int32_t nextStart = 0;
    int64_t work = 0;
    const double edgeCount = sweep->edgeCount;
    const int64_t workLimit =
        std::max(SWEEP_WORK, static_cast<int64_t>(4 * edgeCount * std::sqrt(edgeCount)));
    double y = sweep->edgeCount > 0 ? edges[sweep->byStart[0]].y0 : 0;
    for (int32_t row = 0; nextStart < sweep->edgeCount || sweep->activeCount > 0; ++row) {
        updateActive(sweep, &nextStart, y);
        // Each row adds to the work, so the rows end within workLimit.
        work += sweep->activeCount + 1;
        if (work > workLimit || !workBudgetCharge(sweep->budget, sweep->activeCount + 1)) {
            // Close what is open at this height; the rest goes in bands.
            sweep->activeCount = 0;
            const int32_t result = pairRow(sweep, y, row, sink);
            return result != FLT_SUCCESS ? result : fillInBands(sweep, y, sink);
        }
        double nextEvent = nextStart < sweep->edgeCount ? edges[sweep->byStart[nextStart]].y0
                                                        : std::numeric_limits<double>::infinity();
        for (int32_t i = 0; i < sweep->activeCount; ++i)
            nextEvent = std::min(nextEvent, edges[sweep->active[i]].y1);
        placeActive(sweep, y, nextEvent);
        sortActive(sweep);
        if (sweep->activeCount > 0)
            settleCrossingsAtRowStart(sweep, y, nextEvent);
        // A row without edges closes what was open below it.
        const int32_t result = pairRow(sweep, y, row, sink);
        if (result != FLT_SUCCESS)
            return result;
        y = sweep->activeCount > 0 ? rowTop(sweep, y, nextEvent) : nextEvent;
    }
    return FLT_SUCCESS;
}

// The even-odd interior above `bottom` as rectangles, one band of rows at a
// time, each as wide as the interior is at the band's middle.
int32_t fillInBands(Sweep* sweep, double bottom, const PieceSink& sink)
{
    double top = bottom;
    for (int32_t i = 0; i < sweep->edgeCount; ++i)
        top = std::max(top, sweep->edges[i].y1);
    if (!(top > bottom))
        return FLT_SUCCESS;
    const int64_t perBand = std::max<int64_t>(1, sweep->edgeCount / 2);
    const int32_t bands =
        static_cast<int32_t>(std::clamp<int64_t>(BAND_PIECES / perBand, MIN_BANDS, MAX_BANDS));
    auto* xs = static_cast<double*>(rkAlloc(static_cast<uint32_t>(sizeof(double) * sweep->edgeCount)));
    if (xs == nullptr)
        return FLT_ERR_NOMEM;
    const double height = (top - bottom) / bands;
    int32_t result = FLT_SUCCESS;
    for (int32_t band = 0; band < bands && result == FLT_SUCCESS; ++band) {
        const double low = bottom + band * height, high = band + 1 == bands ? top : low + height;
        const double middle = (low + high) / 2;
        if (!workBudgetCharge(sweep->budget, sweep->edgeCount)) {
            result = BUDGET_SPENT;
            break;
        }
        int32_t count = 0;
        for (int32_t i = 0; i < sweep->edgeCount; ++i) {
            const SweepEdge& edge = sweep->edges[i];
            if (edge.y0 <= middle && middle < edge.y1)
                xs[count++] = xAt(edge, middle);
        }
        std::sort(xs, xs + count);
        for (int32_t i = 0; i + 1 < count && result == FLT_SUCCESS; i += 2) {
            if (xs[i + 1] > xs[i])
                result = handOut(
                    sweep, Quad{{{xs[i], low}, {xs[i + 1], low}, {xs[i + 1], high}, {xs[i], high}}}, sink);
        }
    }
    rkFree(xs);
    return result;
}

}  // namespace

int32_t fillEvenOdd(const GeoPoint* points, const int32_t* ends, int32_t contours, const PieceSink& sink,
                    CgmWorkBudget* budget)
{
    const int32_t maxEdges = contours > 0 ? ends[contours - 1] : 0;
    if (maxEdges < 2)
        return FLT_SUCCESS;
    Sweep sweep;
    int32_t result = allocateSweep(&sweep, maxEdges);
    if (result != FLT_SUCCESS)
        return result;
    collectEdges(&sweep, points, ends, contours);
    sweep.budget = budget;
    result = runSweep(&sweep, sink);
    rkFree(sweep.block);
    return result == BUDGET_SPENT ? FLT_SUCCESS : result;
}
