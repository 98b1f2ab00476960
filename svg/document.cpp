/*
 * Streams an SVG document: its header, path data, ids and the groups that clip what is drawn.
 * setExtent works out the Frame that maps VDC onto the viewBox, and begin writes the header from
 * it, after which the frame stays fixed. PathData sends points through that frame and writes them
 * as steps between rounded positions. A change to the clip rectangle or the regions closes the
 * open clip groups and clears clipCurrent_, so that beforeDrawing has openClipGroups open the
 * right ones again. finish writes the header if it is still due, closes what is open and flushes.
 */
#include "svg/document.h"

#include <algorithm>
#include <cmath>

namespace cgmsvg {

namespace {

constexpr double DEFAULT_EXTENT = 32767.0;  // a picture without an extent of its own

// Text styles shared by every text: the faces of the four families, with the
// generic family a browser falls back on, and spaces kept as drawn.
constexpr const char* STYLE =
    "<style>text{white-space:pre}"
    ".f0{font-family:Arial,'Liberation Sans',Helvetica,sans-serif}"
    ".f1{font-family:'Times New Roman','Liberation Serif',Times,serif}"
    ".f2{font-family:'Courier New','Liberation Mono',Courier,monospace}"
    ".f3{font-family:Symbol,'Standard Symbols PS',serif}"
    "</style>";

}  // namespace

// ---- path data ----------------------------------------------------------------

void PathData::pair(int64_t x, int64_t y)
{
    // '#' means that a number was written last. A space is needed only where two numbers would run
    // together; a minus sign parts them by itself, so 5 and -3 become "5-3".
    const bool afterNumber = command_ == '#';
    if (afterNumber && x >= 0)
        out_.push_back(' ');
    frame_.format.putQuantum(out_, x);
    if (y >= 0)
        out_.push_back(' ');
    frame_.format.putQuantum(out_, y);
    command_ = '#';
}

void PathData::moveTo(GeoPoint point)
{
    moveToView(frame_.u(point.x), frame_.v(point.y));
}

void PathData::lineTo(GeoPoint point)
{
    lineToView(frame_.u(point.x), frame_.v(point.y));
}

void PathData::moveToView(double u, double v)
{
    out_.push_back('M');
    command_ = 'M';
    x_ = frame_.format.quantum(u), y_ = frame_.format.quantum(v);
    pair(x_, y_);
    // pair() has left '#', with which lineToView would drop a first line of no length and write no
    // 'l' before the others.
    command_ = 'L';  // pairs after a move are lines
}

// Steps are differences of positions already turned into whole quanta, so rounding does not add up
// along the path. With no decimals, a move to 10,10 and lines to 15,10 and 15,7 give "M10 10l5 0
// 0-3": the letter is written once and later pairs go on under it.
void PathData::lineToView(double u, double v)
{
    const int64_t x = frame_.format.quantum(u), y = frame_.format.quantum(v);
    if (x == x_ && y == y_ && command_ == '#')
        return;  // a point again: nothing to draw (a subpath's first line is kept, for its caps)
    if (command_ == 'L' || command_ == 'z') {
        out_.push_back('l');
        command_ = 'l';
    }
    pair(x - x_, y - y_);
    x_ = x, y_ = y;
}

void PathData::putGathered(bool closed)
{
    // Edited in place below, so callers fill view_ anew for each subpath. Fewer than two points
    // write nothing.
    std::vector<GeoPoint>& points = view_;
    if (points.size() < 2)
        return;
    // A run that comes back to its start is closed.
    if (!closed && points.size() > 3 && points.front().x == points.back().x &&
        points.front().y == points.back().y) {
        // 'z' draws the last side, so the repeated point goes. With the size test, A B C A becomes
        // a closed triangle while A B A stays an open line there and back.
        points.pop_back();
        closed = true;
    }
    if (snapped_) {
        thread_local std::vector<GeoPoint> exact;
        // Sides are compared in an untouched copy: moving one side shifts corners that its
        // neighbours share, and they would no longer test as level or upright. Being thread_local,
        // the buffer keeps its capacity between calls.
        exact = points;
        const size_t segments = closed ? exact.size() : exact.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            // Wraps to point 0 for the closing side. A corner between a level and an upright side
            // takes its y from the one and its x from the other.
            const size_t j = (i + 1) % exact.size();
            if (exact[i].y == exact[j].y)
                points[i].y = frame_.rowCentre(exact[i].y), points[j].y = frame_.rowCentre(exact[j].y);
            if (exact[i].x == exact[j].x)
                points[i].x = frame_.columnCentre(exact[i].x), points[j].x = frame_.columnCentre(exact[j].x);
        }
    }
    moveToView(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        lineToView(points[i].x, points[i].y);
    if (closed)
        close();
}

void PathData::run(const CgmPointRun& run, CgmRunJoin join)
{
    if (join == CgmRunJoin::Pairs) {
        // Each two points form a subpath of their own; of five points the last is left out.
        for (int32_t i = 0; i + 1 < run.count; i += 2) {
            view_.clear();
            for (const int32_t k : {i, i + 1}) {
                const GeoPoint p = decodedPoint(run, k);
                view_.push_back({frame_.u(p.x), frame_.v(p.y)});
            }
            putGathered(false);
        }
        return;
    }
    view_.clear();
    for (int32_t i = 0; i < run.count; ++i) {
        const GeoPoint p = decodedPoint(run, i);
        view_.push_back({frame_.u(p.x), frame_.v(p.y)});
    }
    putGathered(join == CgmRunJoin::Closed);
}

void PathData::contours(const PointBuffer& contours)
{
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours; ++k) {
        // Ends are exclusive and index one shared array: ends 4 and 7 mean points 0 to 3 and 4 to
        // 6.
        const int32_t end = contours.contourEnds[k];
        view_.clear();
        for (int32_t i = start; i < end; ++i)
            view_.push_back({frame_.u(contours.points[i].x), frame_.v(contours.points[i].y)});
        putGathered(true);
        start = end;
    }
}

// ---- the document -------------------------------------------------------------

Document::Document(std::FILE* file, const SvgSize& size) : out(file), size_(size)
{
    // Two zero corners select the default extent, so the frame is usable even if no other extent
    // is set.
    setExtent(VectorPoint{}, VectorPoint{});
}

void Document::setExtent(VectorPoint first, VectorPoint second)
{
    double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        x2 = y2 = DEFAULT_EXTENT;
    Frame frame;
    frame.signX = x2 < x1 ? -1 : 1;
    frame.signY = y2 < y1 ? -1 : 1;
    // The first x and the second y give the upper left corner, as v grows downwards. An extent
    // from 100,0 to 0,100 has signX -1 and signY 1, hence minU -100 and minV -100.
    frame.minU = frame.u(x1);
    frame.minV = frame.v(y2);
    frame.spanU = std::fabs(x2 - x1);
    frame.spanV = std::fabs(y2 - y1);
    // Written as !(span > 0) so that NaN is caught along with zero; the span is a divisor below.
    if (!(frame.spanU > 0) || !std::isfinite(frame.spanU))
        frame.spanU = 1;
    if (!(frame.spanV > 0) || !std::isfinite(frame.spanV))
        frame.spanV = 1;
    frame.longerSide = std::max(frame.spanU, frame.spanV);
    frame.pixelsU = size_.width / frame.spanU;
    frame.pixelsV = size_.height / frame.spanV;
    if (!size_.stretched) {  // the viewBox as large as fits, centred, as a browser shows it
        // For 800 by 800 pixels and an extent of 200 by 100 the scales are 4 and 8. The smaller,
        // 4, serves both axes, and offsetV is (800 - 400) / 2 = 200.
        frame.pixelsU = frame.pixelsV = std::min(frame.pixelsU, frame.pixelsV);
        frame.offsetU = (size_.width - frame.pixelsU * frame.spanU) / 2;
        frame.offsetV = (size_.height - frame.pixelsV * frame.spanV) / 2;
    }
    frame.unitPixels = std::sqrt(frame.pixelsU * frame.pixelsV);
    frame.format = NumberFormat(decimalsFor(frame.unitPixels));
    if (!begun_)  // the header says how units map: a later extent draws in the first one's
        frame_ = frame;
}

void Document::begin()
{
    // Not tested here, so callers check begun_ first. From now on setExtent leaves frame_ alone,
    // and the background colour written below is final.
    begun_ = true;
    std::string& t = text();
    t.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    out.putInteger(size_.width);
    t.append("\" height=\"");
    out.putInteger(size_.height);
    t.append("\" viewBox=\"");
    length(frame_.minU);
    t.push_back(' ');
    length(frame_.minV);
    t.push_back(' ');
    length(frame_.spanU);
    t.push_back(' ');
    length(frame_.spanV);
    // The value before is left without its closing quote. This text closes viewBox and opens a
    // value of its own; the next append closes whichever is open.
    t.append(size_.stretched ? "\" preserveAspectRatio=\"none" : "");
    t.append(
        "\" xml:space=\"preserve\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\" "
        "fill-rule=\"evenodd\">\n");
    t.append(STYLE);
    t.append("\n<rect id=\"background\" x=\"");
    length(frame_.minU);
    t.append("\" y=\"");
    length(frame_.minV);
    t.append("\" width=\"");
    length(frame_.spanU);
    t.append("\" height=\"");
    length(frame_.spanV);
    t.append("\" fill=\"");
    out.putColour(background_);
    t.append("\"/>\n");
}

bool Document::finish()
{
    if (!begun_)
        begin();
    // Clip groups lie inside the structure groups, so they must close first.
    closeClipGroups();
    while (groups_ > 0)
        closeGroup();
    out.put("\n</svg>\n");
    return out.flush();
}

std::string Document::newId(const char* prefix)
{
    std::string id = prefix + std::to_string(++nextId_);
    // uniqueId may already have given out this name, so numbers are tried until one is free. The
    // prefixes share the counter: k1 can be followed by rc2.
    while (ids_.count(id) != 0)
        id = prefix + std::to_string(++nextId_);
    ids_.insert(id);
    return id;
}

std::string Document::uniqueId(const std::string& wanted)
{
    std::string id = wanted;
    // The first to ask for "a" gets it unchanged, the next ones "a-2" and "a-3".
    for (int64_t n = 2; ids_.count(id) != 0; ++n)
        id = wanted + "-" + std::to_string(n);
    ids_.insert(id);
    return id;
}

void Document::point(GeoPoint point, char separator)
{
    length(frame_.u(point.x));
    text().push_back(separator);
    length(frame_.v(point.y));
}

// ---- the clip -------------------------------------------------------------------

void Document::setClip(const CgmClip& clip)
{
    const CgmClip& was = clip_;
    // Boxes do not matter while both clips are off. An equal clip keeps its groups and its
    // clipPath. `was` refers to clip_, so the comparison has to come before the assignment.
    const bool same =
        clip.on == was.on && (!clip.on || (clip.box.left == was.box.left && clip.box.right == was.box.right &&
                                           clip.box.top == was.box.top && clip.box.bottom == was.box.bottom));
    if (same)
        return;
    clip_ = clip;
    clipId_.clear();  // a new rectangle gets a clipPath of its own
    closeClipGroups();
}

bool Document::clipHolds(GeoPoint point) const
{
    // Edges count as inside. Protection regions are not looked at.
    return !clip_.on || (point.x >= clip_.box.left && point.x <= clip_.box.right &&
                         point.y >= clip_.box.bottom && point.y <= clip_.box.top);
}

Document::Region* Document::regionSlot(int32_t index)
{
    // All slots are searched for the index before a free one is taken, so a region does not get
    // two. A taken slot keeps its index for good; with none left the result is null and callers
    // ignore the region.
    for (Region& region : regions_) {
        if (region.index == index)
            return &region;
    }
    for (Region& region : regions_) {
        if (region.index < 0) {
            region.index = index;
            return &region;
        }
    }
    return nullptr;
}

// A clipPath of the contours' inside (even-odd), or of what lies outside it:
// the contours within a box far larger than the picture.
void Document::putClipPath(const std::string& id, const PointBuffer* contours, bool outside)
{
    std::string& t = text();
    t.append("<clipPath id=\"");
    t.append(id);
    t.append("\" clipPathUnits=\"userSpaceOnUse\"><path clip-rule=\"evenodd\" d=\"");
    PathData path(t, frame_);
    if (outside) {
        // The centre of the viewBox turned back into VDC, since moveTo maps it forward again. For
        // an extent from 0,0 to 100,100 the centre is 50,50 and the box runs from -950 to 1050.
        const double reach = 10 * frame_.longerSide, x = frame_.signX * (frame_.minU + frame_.spanU / 2),
                     y = -frame_.signY * (frame_.minV + frame_.spanV / 2);
        path.moveTo({x - reach, y - reach});
        path.lineTo({x + reach, y - reach});
        path.lineTo({x + reach, y + reach});
        path.lineTo({x - reach, y + reach});
        path.close();
    }
    // Under the even-odd rule a place inside a single contour is also inside the box, which makes
    // two and leaves it out; a place in the box alone counts one and shows.
    if (contours != nullptr)
        path.contours(*contours);
    t.append("\"/></clipPath>\n");
}

void Document::defineRegion(int32_t index, const PointBuffer& contours)
{
    if (!begun_)
        begin();
    // Keeps the definitions out of any clip group, and has the groups opened again with the new
    // ids.
    closeClipGroups();
    Region* region = regionSlot(index);
    if (region == nullptr)
        return;
    // A region defined again gets new ids, so what was drawn before still refers to its old
    // clipPaths. Both shapes are written because the use can change later; `use` itself is kept.
    region->inside = newId("rc");
    region->outside = newId("rs");
    region->empty = contours.contours == 0;
    putClipPath(region->inside, &contours, false);
    putClipPath(region->outside, &contours, true);
}

void Document::useRegion(int32_t index, CgmRegionUse use)
{
    // Takes a slot even for a region not yet defined, so its use is remembered until defineRegion
    // fills in the shapes.
    if (Region* region = regionSlot(index)) {
        region->use = use;
        closeClipGroups();
    }
}

void Document::closeClipGroups()
{
    for (; clipGroups_ > 0; --clipGroups_)
        out.put("</g>");
    clipCurrent_ = false;
}

void Document::openClipGroups()
{
    // Expects no clip group to be open, since it adds to those that are. Nested groups clip to
    // what all of them have in common.
    clipCurrent_ = true;
    std::string& t = text();
    auto open = [&](const std::string& id) {
        t.append("<g clip-path=\"url(#");
        t.append(id);
        t.append(")\">");
        ++clipGroups_;
    };
    if (clip_.on) {
        // Written once for each rectangle; groups opened again later refer to the same id.
        if (clipId_.empty()) {
            clipId_ = newId("k");
            const std::string& id = clipId_;
            // The rect needs its smallest u and v, which come from the opposite edge on a mirrored
            // axis: with signX -1, a box from 10 to 30 starts at u = -30.
            const double left = frame_.u(frame_.signX > 0 ? clip_.box.left : clip_.box.right);
            const double top = frame_.v(frame_.signY > 0 ? clip_.box.top : clip_.box.bottom);
            t.append("<clipPath id=\"");
            t.append(id);
            t.append("\"><rect x=\"");
            length(left);
            t.append("\" y=\"");
            length(top);
            t.append("\" width=\"");
            // SVG allows no negative width or height; a box whose edges are swapped becomes an
            // empty clip instead.
            length(std::max(0.0, clip_.box.right - clip_.box.left));
            t.append("\" height=\"");
            length(std::max(0.0, clip_.box.top - clip_.box.bottom));
            t.append("\"/></clipPath>\n");
        }
        open(clipId_);
    }
    for (const Region& region : regions_) {
        // An empty id means that the region has a use but no shape yet.
        if (region.inside.empty() || region.use == CgmRegionUse::Off)
            continue;
        if (region.use == CgmRegionUse::Shield && region.empty)
            continue;  // shields nothing
        open(region.use == CgmRegionUse::Clip ? region.inside : region.outside);
    }
}

}  // namespace cgmsvg
