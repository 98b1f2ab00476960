/*
 * Builds a tree of a metafile's pictures and nested structures by standing where a renderer would:
 * the reader steps through the elements and calls the recorder through a table of callbacks. Each
 * drawing callback turns its primitive into a box, which grows the current picture and the
 * innermost open structure. Structures live in one flat list per picture and refer to each other
 * by index, with a stack of open indices giving the nesting. A structure's box and count reach its
 * parent only when it ends, so the tree is complete only after finish has closed what is still
 * open. pixelBox then maps a finished box onto an image.
 */
#include "structure/structure_tree.h"

#include <algorithm>
#include <cmath>

#include "cgm/elements.h"
#include "host/raster_kernel.h"
#include "kernel/picture_mapping.h"
#include "reader/core/handlers.h"

namespace structure {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DESCENT_SHARE = 0.3;          // of a text's height, below the baseline
constexpr double LAST_ADVANCE_SHARE = 0.7;     // of the height: the last character's width
constexpr double DEFAULT_HEIGHT_SHARE = 0.01;  // a text without a height: of the extent's longer side
constexpr int32_t PICTURE_NAME_ROOM = 1024;

// An empty run leaves the box empty, which the box's own add then ignores when it is merged.
Box boxOfRun(const CgmPointRun& run)
{
    Box box;
    for (int32_t i = 0; i < run.count; ++i) {
        const GeoPoint point = decodedPoint(run, i);
        box.add(point.x, point.y);
    }
    return box;
}

// The box of the arc of `frame` from t = from over `sweep`: its ends and the
// extremes of x and y that lie on it.
Box boxOfArc(const ConicFrame& frame, double from, double sweep)
{
    Box box;
    const auto addAt = [&](double t) {
        box.add(frame.centre.x + std::cos(t) * frame.u.x + std::sin(t) * frame.v.x,
                frame.centre.y + std::cos(t) * frame.u.y + std::sin(t) * frame.v.y);
    };
    addAt(from);
    addAt(from + sweep);
    // Along x the curve is cos(t) * u.x + sin(t) * v.x, whose slope is zero where tan(t) = v.x /
    // u.x, and likewise for y. Each has a second extreme half a turn further on.
    const double extremes[] = {std::atan2(frame.v.x, frame.u.x), std::atan2(frame.v.y, frame.u.y)};
    for (const double extreme : extremes)
        for (const double t : {extreme, extreme + PI}) {
            // Measures how far t lies past the start, brought into 0 to 2 PI; fmod keeps the sign
            // of its input, hence the added turn and the second fmod. With from at 350 degrees and
            // a sweep of 20, the extreme at 0 gives -350, then 10, which is within the sweep and
            // counts. The sweep must not be negative.
            const double along = std::fmod(std::fmod(t - from, 2 * PI) + 2 * PI, 2 * PI);
            if (along <= sweep)
                addAt(t);
        }
    return box;
}

GeoPoint minus(GeoPoint a, GeoPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

// An arc item runs counter-clockwise from its start to its end, as the host draws it.
Box boxOfConic(const CgmConic& conic)
{
    if (conic.whole) {
        const ClipBox bounds = ellipseBounds(conic.frame);
        Box box;
        box.add(bounds.left, bounds.bottom);
        box.add(bounds.right, bounds.top);
        return box;
    }
    // The frame has to be made counter-clockwise before the parameters are taken, since boxOfArc
    // only walks forward from the start.
    const ConicFrame frame = counterClockwiseFrame(conic.frame);
    double from = 0, to = 0;
    if (!conicParameter(frame, minus(conic.start, conic.centre), &from) ||
        !conicParameter(frame, minus(conic.end, conic.centre), &to)) {
        // Without a parameter for both ends there is no arc to follow, so the box covers just the
        // two end points.
        Box ends;
        ends.add(conic.start.x, conic.start.y);
        ends.add(conic.end.x, conic.end.y);
        return ends;
    }
    return boxOfArc(frame, from, arcSweep(from, to));
}

// Up on the image is +y in VDC unless the extent runs downward (or is mirrored).
double upSign(const Picture& picture)
{
    const double spanX = static_cast<double>(picture.extentMax.x) - picture.extentMin.x;
    const double spanY = static_cast<double>(picture.extentMax.y) - picture.extentMin.y;
    // The product is negative when exactly one axis runs backwards: an extent from (0, 0) to (100,
    // -50) gives -5000 and so -1. An extent reversed on both axes, or one without area, gives 1.
    return spanX * spanY < 0 ? -1 : 1;
}

double longerSide(const Picture& picture)
{
    const CgmPictureLook look{picture.extentMin, picture.extentMax, 0};
    return pictureSpan(look);
}

Box boxOfText(const CgmTextRun& text, const Picture& picture)
{
    double height = std::fabs(static_cast<double>(text.height));
    // Written as a negated comparison so that a NaN height takes the default too, along with zero.
    if (!(height > 0) || !std::isfinite(height))
        height = DEFAULT_HEIGHT_SHARE * longerSide(picture);
    // The escapement is in tenths of a degree, so 900 is a quarter turn: along becomes (0, 1) and
    // up (-1, 0) when y runs upward.
    const double angle = text.escapement / 10.0 * PI / 180.0;
    const GeoPoint along{std::cos(angle), std::sin(angle)};
    const double sign = upSign(picture);
    const GeoPoint up{-along.y * sign, along.x * sign};
    // The stretch is in thousandths; zero or less counts as unstretched.
    const double stretch = text.stretch > 0 ? text.stretch / 1000.0 : 1.0;
    const double lastAdvance = LAST_ADVANCE_SHARE * height * stretch;

    Box box;
    // Adds the foot and head of a character's upright at a baseline point. For a height of 10 at
    // (5, 5), unturned and with y upward, that is y from 2 to 15; a last character there,
    // unstretched, puts the closing column at x = 12.
    const auto addColumn = [&](GeoPoint base) {
        box.add(base.x - up.x * DESCENT_SHARE * height, base.y - up.y * DESCENT_SHARE * height);
        box.add(base.x + up.x * height, base.y + up.y * height);
    };
    const int32_t places = text.places != nullptr ? text.count : 0;
    GeoPoint last = text.position;
    addColumn(last);
    for (int32_t i = 0; i < places; ++i) {
        last = text.places[i];
        addColumn(last);
    }
    if (text.count > 0)
        addColumn({last.x + along.x * lastAdvance, last.y + along.y * lastAdvance});
    return box;
}

// The frame's vectors are the steps of one cell, so multiplying by the counts gives the sides of
// the whole grid. All four corners are added because the grid may be turned or skewed, when two
// opposite ones would not bound it.
Box boxOfCells(const CellFrame& frame, int32_t columns, int32_t rows)
{
    const GeoPoint across{frame.column.x * columns, frame.column.y * columns};
    const GeoPoint down{frame.row.x * rows, frame.row.y * rows};
    Box box;
    box.add(frame.origin.x, frame.origin.y);
    box.add(frame.origin.x + across.x, frame.origin.y + across.y);
    box.add(frame.origin.x + down.x, frame.origin.y + down.y);
    box.add(frame.origin.x + across.x + down.x, frame.origin.y + across.y + down.y);
    return box;
}

Box boxOfMarker(const MarkerShape& shape, GeoPoint centre)
{
    Box box;
    box.add(centre.x, centre.y);
    // The clamp keeps the loop to at most four strokes whatever the shape's count says. Stroke
    // ends are used as they stand, while the radius is taken around the centre.
    const int32_t strokes = std::clamp(shape.strokeCount, 0, 4);
    for (int32_t i = 0; i < strokes; ++i) {
        box.add(shape.strokes[i].x0, shape.strokes[i].y0);
        box.add(shape.strokes[i].x1, shape.strokes[i].y1);
    }
    if (shape.round != MarkerRound::None) {
        box.add(centre.x - shape.radius, centre.y - shape.radius);
        box.add(centre.x + shape.radius, centre.y + shape.radius);
    }
    return box;
}

// Reads the parameters of the element the reader stands on, so it must be called before the next
// step. A string that overruns its element gives an empty name.
std::string pictureName(const CgmReader& reader)
{
    CgmCursor cursor = parameters(&reader);
    char name[PICTURE_NAME_ROOM];
    cgmReadString(&cursor, name, PICTURE_NAME_ROOM);
    return cursor.overrun ? std::string() : std::string(name);
}

}  // namespace

void Box::add(double x, double y)
{
    // One NaN or infinity would spoil the box for good, so a point with either coordinate not
    // finite is dropped whole. The first accepted point replaces all four starting infinities.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
}

void Box::add(const Box& other)
{
    if (other.empty())
        return;
    add(other.left, other.bottom);
    add(other.right, other.top);
}

// The entries are matched to the table's members by position, so their order must follow
// CgmOutputOps. Both figure slots share one callback.
const CgmOutputOps StructureRecorder::OPS = {
    extent,    background,     clip,         prepare,      lines,     area,        polygon,
    rectangle, conic,          text,         cells,        marker,    figure,      figure,
    endFigure, beginStructure, endStructure, defineRegion, useRegion, refineUnits, connectEdge};

CgmOutput StructureRecorder::output()
{
    // The output holds a bare pointer to this recorder, which must stay in place and alive while
    // the reader uses it.
    return CgmOutput{&OPS, this, true};
}

void StructureRecorder::beginPicture(std::string name)
{
    // Open indices refer to the last picture's nodes, so they must be closed before another
    // picture is added.
    while (!open_.empty())
        end();
    pictures_.push_back(Picture{});
    pictures_.back().name = std::move(name);
}

StructureTree StructureRecorder::finish()
{
    while (!open_.empty())
        end();
    StructureTree tree{std::move(pictures_), imageExtentMin_, imageExtentMax_};
    pictures_.clear();
    return tree;
}

Picture& StructureRecorder::picture()
{
    // Anything that arrives before a picture has begun goes into an unnamed one. The returned
    // reference lasts only until the next picture is added.
    if (pictures_.empty())
        pictures_.push_back(Picture{});
    return pictures_.back();
}

void StructureRecorder::grow(const Box& box)
{
    Picture& current = picture();
    // One hidden structure anywhere among the open ones keeps the primitive out of the picture's
    // box, though its own node still grows.
    if (hiddenDepth_ == 0)
        current.bounds.add(box);
    if (!open_.empty()) {
        StructureNode& node = current.nodes[static_cast<size_t>(open_.back())];
        node.bounds.add(box);
        ++node.primitives;
    }
}

int32_t StructureRecorder::begin(const CgmStructure& structure)
{
    Picture& current = picture();
    StructureNode node;
    node.attributes = webcgm::collectAttributes(structure);
    node.depth = static_cast<int32_t>(open_.size()) + 1;
    node.parent = open_.empty() ? -1 : open_.back();
    node.layer = node.attributes.layerName;
    // The parent's layer was settled when it began, so looking one level up is enough to inherit
    // from any depth.
    if (node.layer.empty() && node.parent >= 0)
        node.layer = current.nodes[static_cast<size_t>(node.parent)].layer;
    const int32_t index = static_cast<int32_t>(current.nodes.size());
    if (node.parent >= 0)
        current.nodes[static_cast<size_t>(node.parent)].children.push_back(index);
    else
        current.roots.push_back(index);
    // Counted before the node is moved into the list; end takes the same amount off again.
    hiddenDepth_ += node.attributes.visible ? 0 : 1;
    current.nodes.push_back(std::move(node));
    open_.push_back(index);
    return 1;
}

int32_t StructureRecorder::end()
{
    // An end with nothing open is ignored, which also covers a structure already closed by
    // beginPicture.
    if (open_.empty())
        return 1;
    Picture& current = picture();
    const StructureNode& node = current.nodes[static_cast<size_t>(open_.back())];
    hiddenDepth_ -= node.attributes.visible ? 0 : 1;
    open_.pop_back();
    if (node.parent >= 0) {
        StructureNode& parent = current.nodes[static_cast<size_t>(node.parent)];
        parent.bounds.add(node.bounds);
        parent.primitives += node.primitives;
    }
    return 1;
}

void StructureRecorder::extent(void* target, VectorPoint first, VectorPoint second)
{
    StructureRecorder& recorder = of(target);
    Picture& current = recorder.picture();
    // The image's extent is overwritten by each call and so ends as the last one given, while each
    // picture keeps its own.
    current.extentMin = recorder.imageExtentMin_ = first;
    current.extentMax = recorder.imageExtentMax_ = second;
}

int32_t StructureRecorder::lines(void* target, const CgmLook&, const CgmPointRun& run, CgmRunJoin)
{
    of(target).grow(boxOfRun(run));
    return 1;
}

int32_t StructureRecorder::area(void* target, const CgmLook&, const PointBuffer& contours,
                                const CgmEdgeFlags*)
{
    of(target).grow(boxOfRun(decodedRun(contours.points, contours.count)));
    return 1;
}

int32_t StructureRecorder::polygon(void* target, const CgmLook&, const CgmPointRun& run)
{
    of(target).grow(boxOfRun(run));
    return 1;
}

int32_t StructureRecorder::rectangle(void* target, const CgmLook&, GeoPoint first, GeoPoint second)
{
    Box box;
    box.add(first.x, first.y);
    box.add(second.x, second.y);
    of(target).grow(box);
    return 1;
}

int32_t StructureRecorder::conic(void* target, const CgmLook&, const CgmConic& conic)
{
    of(target).grow(boxOfConic(conic));
    return 1;
}

int32_t StructureRecorder::text(void* target, const CgmTextRun& text)
{
    StructureRecorder& recorder = of(target);
    recorder.grow(boxOfText(text, recorder.picture()));
    return 1;
}

int32_t StructureRecorder::cells(void* target, const CgmCellImage& cells)
{
    of(target).grow(boxOfCells(cells.frame, cells.format.columns, cells.format.rows));
    return 1;
}

int32_t StructureRecorder::marker(void* target, const CgmLook&, const MarkerShape& shape, GeoPoint centre)
{
    of(target).grow(boxOfMarker(shape, centre));
    return 1;
}

int32_t StructureRecorder::beginStructure(void* target, const CgmStructure& structure)
{
    return of(target).begin(structure);
}

int32_t StructureRecorder::endStructure(void* target)
{
    return of(target).end();
}

TreeReading readStructureTree(const std::string& path)
{
    TreeReading reading;
    const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0) {
        reading.result = FLT_ERR_OPEN;
        return reading;
    }
    CgmReader reader{};
    reading.result = cgmReaderOpen(&reader, file);
    if (reading.result != FLT_SUCCESS) {
        cgmReaderRelease(&reader);
        return reading;
    }
    StructureRecorder recorder;
    reader.output = recorder.output();
    CgmStep step{};
    while (!reader.ended && step.outcome != CGM_STOPPED) {
        cgmReaderStep(&reader, &step);
        // The check follows the step, while the stream still holds the element just read and its
        // name can be fetched.
        if (step.outcome != CGM_STOPPED && isElement(reader.stream, CGM_BEGIN_PICTURE))
            recorder.beginPicture(pictureName(reader));
    }
    if (step.outcome == CGM_STOPPED) {
        reading.result = step.result;
        reading.fault = step.fault;
    } else {
        reading.result = endOpenStructures(&reader);
    }
    cgmReaderRelease(&reader);
    // The tree is handed over even when reading stopped early, holding what was recorded until
    // then; ok tells the two cases apart.
    reading.tree = recorder.finish();
    reading.ok = reading.result == FLT_SUCCESS;
    return reading;
}

std::optional<PixelBox> pixelBox(const StructureTree& tree, int32_t width, int32_t height, const Box& box)
{
    VectorHandle vector{};
    vector.extentMin = tree.imageExtentMin;
    vector.extentMax = tree.imageExtentMax;
    const auto mapping = kernel::mapExtent(vector, Rect{0, 0, width, height});
    if (!mapping || box.empty())
        return std::nullopt;
    const auto corner = [](double x, double y) {
        return VectorPoint{static_cast<float>(x), static_cast<float>(y), 0, 0};
    };
    const kernel::Point a = mapping->apply(corner(box.left, box.bottom));
    const kernel::Point b = mapping->apply(corner(box.right, box.top));
    // The mapping may turn an axis round, so the corners are put in order again to keep left below
    // right and top below bottom in value.
    return PixelBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace structure
