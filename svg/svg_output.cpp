/*
 * Draws a metafile as SVG by giving the reader a table of operations, SVG_OPS, and an SvgWriter as
 * their target. writeSvg and writeSvgText create the writer, drawInto steps the reader through the
 * file, and the operations append markup to the one text the Document holds. Since hatches,
 * gradients and marker symbols are defined in that same text, a fill is worked out before its
 * element's tag is begun. Between beginFigure and endFigure, lines, areas and conics are collected
 * as a boundary instead of being written, and endFigure then draws the result as one area.
 */
#include "svg/svg_output.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "host/results.h"
#include "reader/core/reader.h"
#include "svg/figures.h"
#include "svg/images.h"
#include "svg/paint.h"
#include "svg/structure_groups.h"
#include "svg/text.h"

namespace cgmsvg {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t FLATTENED_STEPS = 96;  // points of a turned ellipse's outline

// The writer's state while the reader draws.
struct SvgWriter {
    SvgWriter(std::FILE* file, const SvgSize& size) : document(file, size), paint(document), groups(document)
    {
    }

    // Has to stay declared ahead of `paint` and `groups`: members are constructed in order of
    // declaration, and both are handed a reference to it.
    Document document;
    Paint paint;
    StructureGroups groups;
    // Set by beginFigure and cleared by endFigure. While it is set, outlines go to `figure`, and
    // text, cell images and markers are dropped.
    bool figureOpen = false;
    FigureBoundary figure;
    std::unordered_map<std::string, std::string> markers;  // a marker's shape -> its symbol's id
};

SvgWriter& writerOf(void* target)
{
    // The cast holds because drawInto is where the target is set, and it passes a pointer to an
    // SvgWriter.
    return *static_cast<SvgWriter*>(target);
}

// ---- pieces of markup ---------------------------------------------------------

// '<path' with the fill and the boundary's stroke, then ' d="'.
void openPath(SvgWriter& w, const std::string& fill, const Boundary* boundary, DefaultJoin join)
{
    std::string& t = w.document.text();
    t.append("<path");
    t.append(fill);
    if (boundary != nullptr && boundary->stroke != nullptr)
        w.paint.putStroke(*boundary, join);
    // The attribute is left open for path data, so nothing else may be appended to the text until
    // closePath ends it.
    t.append(" d=\"");
}

void closePath(SvgWriter& w)
{
    w.document.text().append("\"/>\n");
}

// The colour a filled interior's hatch is backed with, or null where it shows through.
const PackedRgb* hatchBacking(const CgmLook& look)
{
    // The pointer leads into `look` and is good only as long as that is.
    return look.backing.opaque && look.fill == AreaFill::Filled ? &look.backing.colour : nullptr;
}

// How a closed area is filled: its gradient, its brush, or not at all.
std::string areaFill(SvgWriter& w, const CgmLook& look)
{
    if (look.fill == AreaFill::Graded)
        return w.paint.gradientFill(look.gradient);
    if (look.fill == AreaFill::Filled)
        return w.paint.fillOf(look.brush.brush, hatchBacking(look));
    // The empty string means "not filled" to readyToDraw and putArea, which then draw the area
    // only for its boundary.
    return {};
}

// A shape's fill (RECTANGLE, CIRCLE, ELLIPSE): as the brush says, or the gradient.
std::string shapeFill(SvgWriter& w, const CgmLook& look)
{
    if (look.fill == AreaFill::Graded)
        return w.paint.gradientFill(look.gradient);
    // Unlike areaFill, this asks for the brush under every interior style other than a gradient,
    // so a shape's fill does not depend on the style being Filled.
    return w.paint.fillOf(look.brush.brush, hatchBacking(look));
}

bool strokes(const Boundary& boundary)
{
    // There are two ways to have no line: no stroke record at all, or an invisible pen. Only the
    // second still gets a stroke attribute, stroke="none", from putStroke.
    return boundary.stroke != nullptr && boundary.pen.style != PEN_NULL;
}

// Whether what the boundary strokes is moved onto pixel centres (PathData).
bool snapsTo(const Frame& frame, const Boundary& boundary)
{
    return strokes(boundary) && frame.snaps(boundary.width);
}

// A shape's fill and boundary; false where it shows nothing. Once true, the
// document is ready for the shape's element.
bool readyToDraw(SvgWriter& w, const CgmLook& look, std::string* fill, Boundary* boundary)
{
    *boundary = boundaryOf(look);
    if (fill->empty() && !strokes(*boundary))
        return false;
    // Comes after the fill has been worked out, since that may write a definition, and directly
    // before the caller begins its element.
    w.document.beforeDrawing();
    return true;
}

bool readyShape(SvgWriter& w, const CgmLook& look, std::string* fill, Boundary* boundary)
{
    *fill = shapeFill(w, look);
    // The fill is set first because readyToDraw reads it to decide whether anything shows.
    return readyToDraw(w, look, fill, boundary);
}

// The same for a closed area, filled as its interior style says.
bool readyArea(SvgWriter& w, const CgmLook& look, std::string* fill, Boundary* boundary)
{
    *fill = areaFill(w, look);
    return readyToDraw(w, look, fill, boundary);
}

// The shape element's fill and stroke, and its end.
void endShape(SvgWriter& w, const std::string& fill, const Boundary& boundary, DefaultJoin join)
{
    std::string& t = w.document.text();
    t.append(fill);
    if (boundary.stroke != nullptr)
        w.paint.putStroke(boundary, join);
    t.append("/>\n");
}

// Contours filled as one even-odd path with their boundary; with `flags`
// (and an interior that is not hollow) only the flagged edges are stroked.
void putArea(SvgWriter& w, const CgmLook& look, const PointBuffer& contours, const CgmEdgeFlags* flags)
{
    const std::string fill = areaFill(w, look);
    Boundary boundary = boundaryOf(look);
    // A hollow interior ignores the flags and has its whole boundary stroked.
    const bool flagged = flags != nullptr && look.fill != AreaFill::Hollow;
    if (fill.empty() && (!strokes(boundary) || flagged) && !flagged)
        return;
    w.document.beforeDrawing();
    if (!fill.empty() || !flagged) {
        // With flagged edges this path carries the fill alone and the edges follow as a second
        // path on top. Otherwise fill and boundary share this one. Snapping is off in the flagged
        // case for both paths, so fill and edges stay aligned.
        openPath(w, fill, flagged ? nullptr : &boundary, DefaultJoin::Round);
        const Frame& frame = w.document.frame();
        PathData(w.document.text(), frame, !flagged && snapsTo(frame, boundary)).contours(contours);
        closePath(w);
    }
    if (!flagged || !strokes(boundary))
        return;
    openPath(w, {}, &boundary, DefaultJoin::Round);
    PathData path(w.document.text(), w.document.frame());
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours; ++k) {
        const int32_t end = contours.contourEnds[k];
        // The index passed to the flags counts through all contours and does not restart. With
        // contour ends 3 and 7, the second contour owns edges 3 to 6, and edge 6 runs from point 6
        // back to point 3.
        for (int32_t i = start; i < end; ++i) {
            if (flags->visible(flags->context, i)) {
                // Each shown edge is a subpath of its own, so hidden edges leave real gaps;
                // neighbouring shown edges meet with caps, not joins.
                path.moveTo(contours.points[i]);
                path.lineTo(contours.points[i + 1 < end ? i + 1 : start]);
            }
        }
        start = end;
    }
    closePath(w);
}

// The points of an ellipse or arc that no upright item holds: from `from`
// through `sweep` radians of the frame's parameter; a closed one without its
// last point again.
std::vector<GeoPoint> flattened(const ConicFrame& frame, double from, double sweep, bool closed)
{
    // The step count follows the sweep but is at least 4. A quarter turn takes 24 steps and gives
    // 25 points; a whole ellipse takes 96 and gives 96 points, because the closing side is left to
    // the caller.
    const int32_t steps = std::max(4, static_cast<int32_t>(FLATTENED_STEPS * std::fabs(sweep) / (2 * PI)));
    std::vector<GeoPoint> points;
    for (int32_t k = 0; k < (closed ? steps : steps + 1); ++k) {
        const double t = from + sweep * k / steps;
        points.push_back({frame.centre.x + frame.u.x * std::cos(t) + frame.v.x * std::sin(t),
                          frame.centre.y + frame.u.y * std::cos(t) + frame.v.y * std::sin(t)});
    }
    return points;
}

void appendFlattened(PathData& path, const ConicFrame& frame, double from, double sweep, bool closed)
{
    const std::vector<GeoPoint> points = flattened(frame, from, sweep, closed);
    // There is always a first point, as flattened() takes at least four steps.
    path.moveTo(points[0]);
    for (size_t k = 1; k < points.size(); ++k)
        path.lineTo(points[k]);
    if (closed)
        path.close();
}

// A run's points, decoded.
std::vector<GeoPoint> pointsOf(const CgmPointRun& run)
{
    std::vector<GeoPoint> points;
    for (int32_t i = 0; i < run.count; ++i)
        points.push_back(decodedPoint(run, i));
    return points;
}

// The parameter range of an arc of `conic` from its start to its end
// direction, counter-clockwise in VDC.
bool arcRange(const CgmConic& conic, double* from, double* sweep)
{
    const ConicFrame& f = conic.frame;
    double t0 = 0, t1 = 0;
    // On failure `from` and `sweep` are left as the caller set them.
    if (!conicParameter(f, {conic.start.x - f.centre.x, conic.start.y - f.centre.y}, &t0) ||
        !conicParameter(f, {conic.end.x - f.centre.x, conic.end.y - f.centre.y}, &t1))
        return false;
    // The sign of the cross product of u and v tells which way the parameter turns. Where it turns
    // clockwise, the same arc is walked with a falling parameter and the sweep is negative: from 0
    // to 3π/2 the extent is π/2 and the sweep -π/2.
    const bool forward = f.u.x * f.v.y - f.u.y * f.v.x > 0;  // the parameter turns counter-clockwise
    double extent = forward ? t1 - t0 : t0 - t1;
    // Brings the extent above 0 and up to one turn. From 3π/2 to π/2 the difference is -π, which
    // becomes π. Equal start and end directions give a full turn, not an empty arc.
    while (extent <= 0)
        extent += 2 * PI;
    while (extent > 2 * PI)
        extent -= 2 * PI;
    *from = t0;
    *sweep = forward ? extent : -extent;
    return true;
}

// An upright arc as SVG's elliptical arc command(s), counter-clockwise in VDC.
void appendUprightArc(PathData& path, std::string& t, const Frame& frame, const CgmConic& conic)
{
    const double rx = std::fabs(conic.radiusX), ry = std::fabs(conic.radiusY);
    const GeoPoint c = conic.centre;
    // Dividing by the radii maps the ellipse to a unit circle, so these are its parameter angles.
    // The start and end points only give directions and need not lie on the curve. Both radii must
    // be non-zero, which addConic checks through `upright`.
    const double a0 = std::atan2((conic.start.y - c.y) / ry, (conic.start.x - c.x) / rx);
    double a1 = std::atan2((conic.end.y - c.y) / ry, (conic.end.x - c.x) / rx);
    // Keeps the arc counter-clockwise: from π/2 to 0 it ends at 2π, an extent of 3π/2 drawn as two
    // pieces of 3π/4. Equal angles become a whole turn in two halves, since an SVG arc command
    // ending where it starts draws nothing.
    if (a1 <= a0)
        a1 += 2 * PI;
    auto at = [&](double a) { return GeoPoint{c.x + rx * std::cos(a), c.y + ry * std::sin(a)}; };
    // Counter-clockwise in VDC shows clockwise (SVG's positive sweep) only in a mirrored picture.
    const char sweep = frame.mirrored() ? '1' : '0';
    // `path` and `t` must share one string: the move goes through `path`, while the arc commands
    // below are appended to `t` directly.
    path.moveTo(at(a0));
    const int32_t pieces = a1 - a0 > PI ? 2 : 1;  // no single arc command draws more than half a turn cleanly
    for (int32_t k = 1; k <= pieces; ++k) {
        const GeoPoint end = at(a0 + (a1 - a0) * k / pieces);
        t.push_back('A');
        frame.format.put(t, rx);
        t.push_back(' ');
        frame.format.put(t, ry);
        // No axis rotation and a large-arc flag of 0, which is right because no piece is longer
        // than half a turn.
        t.append(" 0 0 ");
        t.push_back(sweep);
        t.push_back(' ');
        frame.format.put(t, frame.u(end.x));
        t.push_back(' ');
        frame.format.put(t, frame.v(end.y));
    }
}

// ---- the operations -------------------------------------------------------------

void setExtent(void* target, VectorPoint first, VectorPoint second)
{
    writerOf(target).document.setExtent(first, second);
}

void setBackground(void* target, PackedRgb colour)
{
    writerOf(target).document.setBackground(colour);
}

void setClip(void* target, const CgmClip& clip)
{
    writerOf(target).document.setClip(clip);
}

int32_t prepare(void*, const CgmLook&, CgmPrimitive)
{
    // Nothing is set up in advance; the drawing operations take pens and fills from the look they
    // are handed.
    return FLT_SUCCESS;
}

int32_t addLines(void* target, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join)
{
    SvgWriter& w = writerOf(target);
    // Tested before the pen, so lines with an invisible pen still add to the figure's boundary.
    if (w.figureOpen) {
        std::vector<GeoPoint> points = pointsOf(run);
        if (join == CgmRunJoin::Pairs) {
            // Points 0 and 1 make one piece, 2 and 3 the next; an odd last point is left out.
            for (size_t i = 0; i + 1 < points.size(); i += 2)
                w.figure.addOpen({points[i], points[i + 1]});
            return FLT_SUCCESS;
        }
        // The first point is repeated so that the closing side is part of the run.
        if (join == CgmRunJoin::Closed && !points.empty())
            points.push_back(points[0]);
        w.figure.addOpen(points);
        return FLT_SUCCESS;
    }
    if (look.pen.pen.style == PEN_NULL || run.count < 2)
        return FLT_SUCCESS;
    w.document.beforeDrawing();
    const Boundary line = lineOf(look);
    openPath(w, {}, &line, DefaultJoin::Round);
    const Frame& frame = w.document.frame();
    PathData(w.document.text(), frame, snapsTo(frame, line)).run(run, join);
    closePath(w);
    return FLT_SUCCESS;
}

int32_t addArea(void* target, const CgmLook& look, const PointBuffer& contours, const CgmEdgeFlags* flags)
{
    SvgWriter& w = writerOf(target);
    // Inside a figure only the contours are kept. The look arrives with endFigure, and which edges
    // are drawn is then taken from the figure itself.
    if (w.figureOpen)
        w.figure.addClosed(contours);
    else
        putArea(w, look, contours, flags);
    return FLT_SUCCESS;
}

int32_t addPolygon(void* target, const CgmLook& look, const CgmPointRun& run)
{
    SvgWriter& w = writerOf(target);
    if (w.figureOpen) {
        w.figure.addClosed(pointsOf(run));
        return FLT_SUCCESS;
    }
    // A hollow polygon is just its closed outline in the line pen. The figure test has to come
    // before this, because addLines would add the outline as an open piece.
    if (look.fill == AreaFill::Hollow)
        return addLines(target, look, run, CgmRunJoin::Closed);
    std::string fill;
    Boundary boundary;
    if (!readyArea(w, look, &fill, &boundary))
        return FLT_SUCCESS;
    openPath(w, fill, &boundary, DefaultJoin::Round);
    const Frame& frame = w.document.frame();
    PathData(w.document.text(), frame, snapsTo(frame, boundary)).run(run, CgmRunJoin::Closed);
    closePath(w);
    return FLT_SUCCESS;
}

int32_t addRectangle(void* target, const CgmLook& look, GeoPoint first, GeoPoint second)
{
    SvgWriter& w = writerOf(target);
    // The corners in order around the rectangle, so that consecutive points are its sides.
    const GeoPoint corners[4] = {first, {second.x, first.y}, second, {first.x, second.y}};
    if (w.figureOpen) {
        w.figure.addClosed(std::vector<GeoPoint>(corners, corners + 4));
        return FLT_SUCCESS;
    }
    std::string fill;
    Boundary boundary;
    if (!readyShape(w, look, &fill, &boundary))
        return FLT_SUCCESS;
    const Frame& frame = w.document.frame();
    // Sorted after the mapping to picture coordinates, so neither the order of the corners nor the
    // direction of an axis can make the width or height negative.
    double left = std::fmin(frame.u(first.x), frame.u(second.x)),
           right = std::fmax(frame.u(first.x), frame.u(second.x));
    double top = std::fmin(frame.v(first.y), frame.v(second.y)),
           bottom = std::fmax(frame.v(first.y), frame.v(second.y));
    // The edges are snapped rather than the size, so all four sides land on pixel centres; width
    // and height then follow from the snapped edges.
    if (snapsTo(frame, boundary)) {
        left = frame.columnCentre(left), right = frame.columnCentre(right);
        top = frame.rowCentre(top), bottom = frame.rowCentre(bottom);
    }
    w.document.text().append("<rect");
    w.document.attribute("x", left);
    w.document.attribute("y", top);
    w.document.attribute("width", right - left);
    w.document.attribute("height", bottom - top);
    endShape(w, fill, boundary, DefaultJoin::Mitre);
    return FLT_SUCCESS;
}

int32_t addConic(void* target, const CgmLook& look, const CgmConic& conic)
{
    SvgWriter& w = writerOf(target);
    const Frame& frame = w.document.frame();
    // Only a conic with finite, non-zero radii that is not marked as flattened can be written as
    // an SVG ellipse or arc; others are drawn as points from their frame.
    const bool upright = !conic.flattened && conic.radiusX != 0 && conic.radiusY != 0 &&
                         std::isfinite(conic.radiusX) && std::isfinite(conic.radiusY);
    // The full turn set here serves whole conics. An arc whose range cannot be found is dropped
    // unless it is upright, as appendUprightArc works out its own angles.
    double from = 0, sweep = 2 * PI;
    if (!conic.whole && !arcRange(conic, &from, &sweep) && !upright)
        return FLT_SUCCESS;
    if (w.figureOpen) {
        // A figure's boundary is made of points, so even an upright conic is flattened here.
        const std::vector<GeoPoint> points = flattened(conic.frame, from, sweep, conic.whole);
        conic.whole ? w.figure.addClosed(points) : w.figure.addOpen(points);
        return FLT_SUCCESS;
    }
    if (!conic.whole) {  // an arc: its line, in the line pen
        if (look.pen.pen.style == PEN_NULL)
            return FLT_SUCCESS;
        w.document.beforeDrawing();
        const Boundary line = lineOf(look);
        openPath(w, {}, &line, DefaultJoin::Round);
        std::string& t = w.document.text();
        PathData path(t, frame);
        if (upright)
            appendUprightArc(path, t, frame, conic);
        else
            appendFlattened(path, conic.frame, from, sweep, false);
        closePath(w);
        return FLT_SUCCESS;
    }
    std::string fill;
    Boundary boundary;
    if (!readyShape(w, look, &fill, &boundary))
        return FLT_SUCCESS;
    std::string& t = w.document.text();
    if (upright) {
        t.append("<ellipse");
        w.document.attribute("cx", frame.u(conic.centre.x));
        w.document.attribute("cy", frame.v(conic.centre.y));
        w.document.attribute("rx", std::fabs(conic.radiusX));
        w.document.attribute("ry", std::fabs(conic.radiusY));
        endShape(w, fill, boundary, DefaultJoin::Round);
        return FLT_SUCCESS;
    }
    openPath(w, fill, &boundary, DefaultJoin::Round);
    PathData path(t, frame);
    appendFlattened(path, conic.frame, 0, 2 * PI, true);
    closePath(w);
    return FLT_SUCCESS;
}

int32_t addText(void* target, const CgmTextRun& text)
{
    SvgWriter& w = writerOf(target);
    // A text shows whole where its position lies inside the clip rectangle, else not at all.
    if (!w.figureOpen && w.document.clipHolds(text.position))
        putText(w.document, text);
    return FLT_SUCCESS;
}

int32_t addCells(void* target, const CgmCellImage& cells)
{
    SvgWriter& w = writerOf(target);
    // Dropped inside a figure; otherwise the result of putCellImage is passed on, so this
    // operation can fail.
    return w.figureOpen ? FLT_SUCCESS : putCellImage(w.document, cells);
}

// The symbol of a marker's shape about its centre, written where new.
const std::string& markerSymbol(SvgWriter& w, const MarkerShape& shape, GeoPoint centre)
{
    // Built apart from the document because the path data also serves as the key. Coordinates are
    // taken relative to the centre, so the same shape at another place finds the same symbol: a
    // stroke from x = 98 to 102 about 100 runs from -2 to 2.
    std::string data;
    PathData path(data, w.document.frame());
    for (int32_t i = 0; i < shape.strokeCount && i < 4; ++i) {
        const MarkerStroke& s = shape.strokes[i];
        path.moveTo({s.x0 - centre.x, s.y0 - centre.y});
        path.lineTo({s.x1 - centre.x, s.y1 - centre.y});
    }
    // The circle is not in the path data, so its kind and radius join the key; without them a disc
    // and a ring of one size would share a symbol.
    std::string key = data;
    if (shape.round != MarkerRound::None) {
        key += shape.round == MarkerRound::Disc ? "/disc/" : "/ring/";
        w.document.frame().format.put(key, shape.radius);
    }
    if (const auto found = w.markers.find(key); found != w.markers.end())
        return found->second;
    const std::string id = w.document.newId("m");
    w.document.beforeDefinition();
    std::string& t = w.document.text();
    t.append("<symbol id=\"");
    t.append(id);
    // In the colour of the <use> (its `color`), strokes a pixel wide as the marker pen draws them.
    t.append("\" overflow=\"visible\" stroke=\"currentColor\" fill=\"currentColor\"");
    w.document.attribute("stroke-width", w.document.frame().pixel());
    t.push_back('>');
    if (!data.empty()) {
        t.append("<path d=\"");
        t.append(data);
        t.append("\"/>");
    }
    if (shape.round != MarkerRound::None) {
        t.append("<circle");
        w.document.attribute("r", shape.radius);
        // A ring overrides the symbol's fill and keeps only its stroke, while a disc inherits
        // both.
        t.append(shape.round == MarkerRound::Ring ? " fill=\"none\"/>" : "/>");
    }
    t.append("</symbol>\n");
    // Returning a reference is sound because entries of an unordered_map stay in place when it
    // grows.
    return w.markers.emplace(key, id).first->second;
}

int32_t addMarker(void* target, const CgmLook& look, const MarkerShape& shape, GeoPoint centre)
{
    SvgWriter& w = writerOf(target);
    // Like text, a marker shows whole or not at all, judged by its centre; this is settled before
    // any markup is written.
    if (w.figureOpen || !w.document.clipHolds(centre))
        return FLT_SUCCESS;
    w.document.beforeDrawing();
    const std::string& id = markerSymbol(w, shape, centre);
    std::string& t = w.document.text();
    t.append("<use href=\"#");
    t.append(id);
    t.append("\" x=\"");
    w.document.length(w.document.frame().u(centre.x));
    t.append("\" y=\"");
    w.document.length(w.document.frame().v(centre.y));
    // The symbol draws in currentColor, so this sets the marker's colour and one symbol serves
    // every colour without the colour being part of its key.
    t.append("\" color=\"");
    w.document.out.putColour(look.markerColour);
    t.append("\"/>\n");
    return FLT_SUCCESS;
}

int32_t beginFigure(void* target)
{
    SvgWriter& w = writerOf(target);
    w.figureOpen = true;
    // Starts from an empty boundary, whatever was added before.
    w.figure.clear();
    return FLT_SUCCESS;
}

int32_t newRegion(void* target)
{
    writerOf(target).figure.endRegion();
    return FLT_SUCCESS;
}

// A figure whose every edge is drawn is drawn as any closed area; one with
// gaps or open regions draws only its drawn edges, as the vector does.
int32_t endFigure(void* target, const CgmLook& look)
{
    SvgWriter& w = writerOf(target);
    if (!w.figureOpen)
        return FLT_SUCCESS;
    w.figureOpen = false;
    // Ends the last region, for which no newRegion call is needed.
    w.figure.endRegion();
    if (!w.figure.empty()) {
        const PointBuffer contours = w.figure.contours();
        const CgmEdgeFlags drawn = w.figure.drawnEdges();
        // Null flags let putArea draw fill and boundary as one path. The contours and flags are
        // taken from the figure, so it is cleared only after putArea has finished with them.
        putArea(w, look, contours, w.figure.hasHiddenEdges() ? &drawn : nullptr);
    }
    w.figure.clear();
    return FLT_SUCCESS;
}

void refineUnits(void*)
{
    // Widths are written in VDC as the file gives them, however fine.
}

int32_t connectEdge(void* target)
{
    SvgWriter& w = writerOf(target);
    // This matters only to a figure's boundary and is ignored outside one.
    if (w.figureOpen)
        w.figure.connectNext();
    return FLT_SUCCESS;
}

int32_t beginStructure(void* target, const CgmStructure& structure)
{
    writerOf(target).groups.begin(structure);
    return FLT_SUCCESS;
}

int32_t endStructure(void* target)
{
    writerOf(target).groups.end();
    return FLT_SUCCESS;
}

int32_t defineRegion(void* target, int32_t index, const PointBuffer& contours)
{
    writerOf(target).document.defineRegion(index, contours);
    return FLT_SUCCESS;
}

void useRegion(void* target, int32_t index, CgmRegionUse use)
{
    writerOf(target).document.useRegion(index, use);
}

// The entries are matched by position, so their order must follow the members of CgmOutputOps.
// Several share a signature, such as beginFigure, newRegion and endStructure, and the compiler
// would accept them swapped.
constexpr CgmOutputOps SVG_OPS = {
    setExtent,    setBackground,  setClip,      prepare,      addLines,  addArea,     addPolygon,
    addRectangle, addConic,       addText,      addCells,     addMarker, beginFigure, newRegion,
    endFigure,    beginStructure, endStructure, defineRegion, useRegion, refineUnits, connectEdge};

// Steps the reader over the whole file into the writer.
int32_t drawInto(SvgWriter& writer, int32_t file)
{
    auto reader = std::make_unique<CgmReader>();
    int32_t result = cgmReaderOpen(reader.get(), file);
    if (result == FLT_SUCCESS) {
        reader->output = CgmOutput{&SVG_OPS, &writer, true};  // hidden structures kept, hidden
        CgmStep step{};
        // Runs until the reader reports the end or a step fails; the failing step's result is what
        // the caller gets.
        while (!reader->ended && (result = cgmReaderStep(reader.get(), &step)) == FLT_SUCCESS) {
        }
    }
    // Reached on every path, including after a failed open.
    cgmReaderRelease(reader.get());
    return result;
}

}  // namespace

SvgResult writeSvg(int32_t file, std::FILE* out, const SvgSize& size)
{
    auto writer = std::make_unique<SvgWriter>(out, size);
    SvgResult outcome;
    outcome.result = drawInto(*writer, file);
    // The document is finished even where reading stopped early, so what was drawn until then is
    // still completed. The outcome keeps the reading result and the writing result apart.
    outcome.written = writer->document.finish();
    return outcome;
}

SvgResult writeSvgText(int32_t file, const SvgSize& size, std::string* text)
{
    // With no file to write to, the markup is taken from the document's own text.
    auto writer = std::make_unique<SvgWriter>(nullptr, size);
    SvgResult outcome;
    outcome.result = drawInto(*writer, file);
    // Must come before the text is moved out below, so that the string includes what finishing
    // adds.
    outcome.written = writer->document.finish();
    *text = std::move(writer->document.text());
    return outcome;
}

}  // namespace cgmsvg
