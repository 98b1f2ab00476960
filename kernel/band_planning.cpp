// Planning of a drawing in bands: each drawable's box on the device and a rough
// measure of its work, and the rows cut by that work.
#include "kernel/band_planning.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kernel/render_threads.h"

namespace kernel {

namespace {

struct Reach {
    Box box;
    double cost;
};

// How much of the work of filling a shape goes with its rows, its edges
// stepping down them, rather than with its pixels.
constexpr double ROW_COST = 4.0;
constexpr double PIXEL_COST = 1.0 / 16;

double fillCost(const Box& box)
{
    const double height = box.bottom - box.top, width = box.right - box.left;
    return ROW_COST * height + PIXEL_COST * height * width;
}

// The planned boxes add one unit to what the drawing culls by, for the half
// pixel that snapping to the pixel grid may move an outline.
constexpr double PLAN_MARGIN = 1.0;

std::optional<Reach> reachOf(const VectorHandle& vector, const LineRun& run, const Mapping& mapping)
{
    const PenRule stroke = penAt(vector, run.pen, mapping);
    if (!stroke.visible)
        return std::nullopt;
    thread_local std::vector<Point> points;
    points.clear();
    double length = 0;
    for (const VectorPoint& point : run.points) {
        points.push_back(mapping.apply(point));
        if (points.size() > 1) {
            const Point& a = points[points.size() - 2];
            length += std::fabs(points.back().x - a.x) + std::fabs(points.back().y - a.y);
        }
    }
    const double reach = strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND) + PLAN_MARGIN;
    return Reach{grown(boundsOf(points), reach),
                 (length + ROW_COST * points.size()) * (1 + stroke.width / 4)};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const PolygonItem& polygon, const Mapping& mapping)
{
    const auto corners = cornersOf(vector, polygon);
    if (!corners)
        return std::nullopt;
    std::vector<Point> points;
    for (const VectorPoint& corner : *corners)
        points.push_back(mapping.apply(corner));
    const PenRule stroke = penAt(vector, polygon.pen, mapping);
    const double reach = stroke.visible ? strokeReach(stroke.width, CAIRO_LINE_JOIN_MITER) : 1.0;
    const Box box = grown(boundsOf(points), reach + PLAN_MARGIN);
    return Reach{box, fillCost(box)};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const PieceRun& run, const Mapping& mapping)
{
    const BrushRule fill = brushAt(vector, run.brush, mapping);
    if (fill.style != BRUSH_SOLID && fill.style != BRUSH_HATCHED)
        return std::nullopt;
    std::optional<Box> all;
    double cost = 0;
    std::vector<Point> corners;
    for (const auto& piece : run.pieces) {
        corners.clear();
        for (const VectorPoint& corner : piece)
            corners.push_back(mapping.apply(corner));
        const Box box = grown(boundsOf(corners), 1.0 + PLAN_MARGIN);
        cost += fillCost(box);
        if (!all)
            all = box;
        all = Box{std::fmin(all->left, box.left), std::fmin(all->top, box.top),
                  std::fmax(all->right, box.right), std::fmax(all->bottom, box.bottom)};
    }
    if (!all)
        return std::nullopt;
    return Reach{*all, cost};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const EllipseItem& ellipse, const Mapping& mapping)
{
    const auto shape = ellipseShape(vector, ellipse);
    if (!shape)
        return std::nullopt;
    const PenRule stroke = penAt(vector, ellipse.pen, mapping);
    const Point centre = mapping.apply(shape->centre);
    const double reachX = std::fabs(shape->radiusX * mapping.scaleX),
                 reachY = std::fabs(shape->radiusY * mapping.scaleY);
    const Box box = grown(Box{centre.x - reachX, centre.y - reachY, centre.x + reachX, centre.y + reachY},
                          strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND) + PLAN_MARGIN);
    return Reach{box, fillCost(box)};
}

// A text's glyphs lie within a box laid along its baseline: from two ems
// before its start to two ems past each character, and two ems above and
// below the baseline, an em being at most its capitals' height over the
// smallest share of a cap height that capShare accepts. That is wider than
// any Latin face draws; rotated with the baseline.
std::optional<Reach> reachOf(const VectorHandle& vector, const TextItem& item, const Mapping& mapping)
{
    const auto placed = placeText(vector, item, mapping);
    if (!placed)
        return std::nullopt;
    constexpr double LEAST_CAP_SHARE = 0.3, EMS = 2.0;
    const double em = placed->pixels / LEAST_CAP_SHARE;
    const double characters = static_cast<double>(placed->text.size());
    const double start = -EMS * em * placed->stretch, end = EMS * em * placed->stretch * (characters + 1);
    const Point at = mapping.apply(placed->position);
    const double c = std::cos(placed->angle), s = std::sin(placed->angle);
    std::vector<Point> corners;
    for (const double along : {start, end}) {
        for (const double up : {-EMS * em, EMS * em})
            corners.push_back({at.x + along * c - up * s, at.y - along * s - up * c});
    }
    return Reach{grown(boundsOf(corners), 1.0 + PLAN_MARGIN), characters * em * em * PIXEL_COST * 4};
}

// The drawables from `from` up to `to` whose boxes meet the picture, in index order.
void planObjects(const VectorHandle& vector, const Mapping& mapping, int32_t from, int32_t to,
                 std::vector<Planned>& plan)
{
    walkObjectsBetween(vector, from, to, [&](int32_t index, const auto& object) {
        const auto reach = reachOf(vector, object, mapping);
        if (reach && mapping.mayShow(reach->box))
            plan.push_back({index, static_cast<float>(reach->box.top), static_cast<float>(reach->box.bottom),
                            static_cast<float>(reach->cost)});
    });
}

}  // namespace

// The drawables of the whole vector, planned in parts on `parts` threads, each
// part starting where a drawable starts.
std::vector<Planned> planDrawing(const VectorHandle& vector, const Mapping& mapping, int32_t parts)
{
    const int32_t count = vector.objects.count;
    std::vector<int32_t> starts;
    for (int32_t part = 0; part < parts; ++part) {
        int32_t start = static_cast<int32_t>(count * int64_t{part} / parts);
        while (start < count && !startsDrawable(vector, start))
            ++start;
        starts.push_back(std::max(start, starts.empty() ? 0 : starts.back()));
    }
    starts.push_back(count);
    std::vector<std::vector<Planned>> planned(static_cast<size_t>(parts));
    onThreads(parts, [&](int32_t part) {
        planObjects(vector, mapping, starts[part], starts[part + 1], planned[static_cast<size_t>(part)]);
    });
    std::vector<Planned> plan;
    for (const auto& part : planned)
        plan.insert(plan.end(), part.begin(), part.end());
    return plan;
}

// Cuts rows 0 .. rows into `bands` bands of about equal cost: each drawable's
// cost spread evenly over its rows, beside a cost of every row's pixels.
std::vector<Band> bandsOfEqualCost(const std::vector<Planned>& plan, int32_t rows, int32_t width,
                                   int32_t bands, int32_t fewestRows)
{
    std::vector<double> change(static_cast<size_t>(rows) + 1, 0.0);  // of the cost per row, from a row on
    double perRow = PIXEL_COST * width;
    for (const Planned& object : plan) {
        const double top = std::clamp<double>(std::floor(object.top), 0, rows),
                     bottom = std::clamp<double>(std::ceil(object.bottom) + 1, 0, rows);
        if (bottom <= top)
            continue;
        const double density = object.cost / (bottom - top);
        change[static_cast<size_t>(top)] += density;
        change[static_cast<size_t>(bottom)] -= density;
    }
    std::vector<double> before(static_cast<size_t>(rows) + 1, 0.0);  // the cost of the rows above each
    double density = 0;
    for (int32_t row = 0; row < rows; ++row) {
        density += change[static_cast<size_t>(row)];
        before[static_cast<size_t>(row) + 1] = before[static_cast<size_t>(row)] + density + perRow;
    }
    std::vector<Band> cut;
    int32_t top = 0;
    for (int32_t band = 1; band <= bands; ++band) {
        int32_t bottom = rows;
        if (band < bands) {
            const double share = before.back() * band / bands;
            bottom =
                static_cast<int32_t>(std::lower_bound(before.begin(), before.end(), share) - before.begin());
            bottom = std::clamp(bottom, top + fewestRows, rows - (bands - band) * fewestRows);
        }
        cut.push_back({top, bottom});
        top = bottom;
    }
    return cut;
}

}  // namespace kernel
