/*
 * Makes the stroke and fill attributes of drawn elements, and the pattern and gradient definitions
 * they refer to. boundaryOf picks pen, width and stroke for an outline, and putStroke writes them
 * straight into the document's text. fillOf and gradientFill return their attribute as a string
 * instead, and may first append a whole definition to that same text. They therefore have to run
 * before the element using the fill is begun, while putStroke runs inside its open tag.
 */
#include "svg/paint.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "reader/output/vector_objects.h"
#include "reader/output/vector_strokes.h"

namespace cgmsvg {

namespace {

constexpr double HATCH_SPACING = 8.0;  // pixels, as the raster drawing lays hatches
// For mitred joins that bring no limit of their own; SVG's default is 4, so this one has to be
// written out.
constexpr double CAIRO_MITRE_LIMIT = 10.0;

// The five pen styles' dashes in multiples of the line's width.
struct DashPattern {
    const double* lengths;
    int32_t count;
};

// A PEN_DASH line of width 2 gets dashes of 18 * 2 = 36 and gaps of 6 * 2 = 12. The arrays are
// static, so the pointer stays valid after the return; a count of 0 means undashed.
DashPattern penDashes(uint32_t style)
{
    static constexpr double DASH[] = {18, 6};
    static constexpr double DOT[] = {3, 3};
    static constexpr double DASH_DOT[] = {9, 6, 3, 6};
    static constexpr double DASH_DOT_DOT[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PEN_DASH:
            return {DASH, 2};
        case PEN_DOT:
            return {DOT, 2};
        case PEN_DASH_DOT:
            return {DASH_DOT, 4};
        case PEN_DASH_DOT_DOT:
            return {DASH_DOT_DOT, 6};
        default:
            return {nullptr, 0};
    }
}

const char* capName(CgmCap cap)
{
    switch (cap) {
        case CgmCap::Butt:
            return "butt";
        case CgmCap::Square:
            return "square";
        default:
            return "round";  // a triangle comes closest to a round cap
    }
}

void putAttribute(std::string& t, const char* name, const char* value)
{
    t.push_back(' ');
    t.append(name);
    t.append("=\"");
    t.append(value);
    t.push_back('"');
}

}  // namespace

// Rewrites the dash and gap pairs so that the list begins with a dash longer than 0 and holds no
// zero dash. With lengths 0 2 5 3 and offset 1, `first` is 2, the result is 5 5 and its offset (1
// - 2 + 10) mod 10 = 9: one unit of gap is still left before the dash. An empty result means that
// no dash is drawn.
PrivateDashes drawnDashes(const CgmStroke& stroke)
{
    // Clearing the lowest bit drops an odd trailing length, so i + 1 below stays within the count.
    const int32_t count = std::min(stroke.dashCount, CGM_DASH_LENGTHS) & ~1;
    int32_t first = 0;
    while (first < count && !(stroke.dashes[first] > 0))
        first += 2;
    PrivateDashes drawn;
    if (first >= count)
        return drawn;
    double skipped = 0, total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double length = std::max(0.0, stroke.dashes[i]);
        total += length;
        if (i < first)
            skipped += length;
    }
    for (int32_t k = 0; k < count; k += 2) {
        const int32_t i = (first + k) % count;
        const double dash = std::max(0.0, stroke.dashes[i]), gap = std::max(0.0, stroke.dashes[i + 1]);
        if (dash > 0) {
            drawn.lengths.push_back(dash);
            drawn.lengths.push_back(gap);
        } else {
            // The first pair visited has a dash above 0, so `lengths` is not empty here.
            drawn.lengths.back() += gap;
        }
    }
    // `skipped` is at most `total`, so adding `total` keeps the offset from going negative as long
    // as dashOffset is not negative itself.
    drawn.offset = total > 0 ? std::fmod(stroke.dashOffset - skipped + total, total) : 0;
    return drawn;
}

namespace {

// A width in VDC: the exact one where the reader gives it, else the pen's whole units.
double widthOf(double exact, int32_t whole)
{
    return exact > 0 ? exact : std::fabs(static_cast<double>(whole));
}

}  // namespace

// The Boundary points at look.stroke rather than copying it, so `look` has to outlive it.
Boundary lineOf(const CgmLook& look)
{
    return {look.pen.pen, widthOf(look.lineWidth, look.pen.pen.width), &look.stroke};
}

Boundary boundaryOf(const CgmLook& look)
{
    switch (boundaryPenOf(look)) {
        case CgmBoundaryPen::Line:
            return lineOf(look);
        case CgmBoundaryPen::Hollow: {
            Boundary hollow = lineOf(look);
            hollow.pen.colour = look.hollowColour;
            return hollow;
        }
        case CgmBoundaryPen::Edge: {
            const CgmEdgeLook& edge = look.edge;
            return {
                {edge.style, edge.width, 1, edge.colour}, widthOf(edge.exactWidth, edge.width), &edge.stroke};
        }
        case CgmBoundaryPen::None:
            break;
    }
    // No boundary: width 0 and a null stroke. putStroke dereferences the stroke, so this value
    // must not be passed to it.
    return {look.pen.pen, 0, nullptr};
}

void Paint::putStroke(const Boundary& line, DefaultJoin join)
{
    const LogPen& pen = line.pen;
    const CgmStroke& stroke = *line.stroke;
    std::string& t = document_.text();
    // Dashes without a positive length would give an empty stroke-dasharray, which does not hide
    // the line, so the stroke is turned off instead.
    if (pen.style == PEN_NULL || (stroke.dashCount > 0 && drawnDashes(stroke).lengths.empty())) {
        putNoStroke();
        return;
    }
    const Frame& frame = document_.frame();
    // Thin lines are raised to one pixel. The pen style's dashes scale with this raised width, but
    // the outline test further down uses line.width as given.
    const double width = std::max(frame.pixel(), line.width);
    t.append(" stroke=\"");
    document_.out.putColour(pen.colour);
    t.append("\" stroke-width=\"");
    document_.length(width);
    t.push_back('"');
    const DashPattern dashes = penDashes(pen.style);
    const bool dashed = dashes.count > 0 || stroke.dashCount > 0;
    if (stroke.dashCount > 0) {
        const PrivateDashes drawn = drawnDashes(stroke);
        t.append(" stroke-dasharray=\"");
        for (size_t i = 0; i < drawn.lengths.size(); ++i) {
            if (i > 0)
                t.push_back(' ');
            document_.length(drawn.lengths[i]);
        }
        t.push_back('"');
        if (drawn.offset != 0) {
            t.append(" stroke-dashoffset=\"");
            document_.length(drawn.offset);
            t.push_back('"');
        }
    } else if (dashes.count > 0) {
        t.append(" stroke-dasharray=\"");
        for (int32_t i = 0; i < dashes.count; ++i) {
            if (i > 0)
                t.push_back(' ');
            document_.length(dashes.lengths[i] * width);
        }
        t.push_back('"');
    }
    // The reader outlines a line itself where its cap or join shows and it is
    // wide enough (reader/output/vector_strokes.cpp): its ends are then the
    // file's cap (butt where none is given), its corners the file's join
    // (round where none is given). Any other line is the pen's: round ends
    // when solid, butt dashes; round corners, mitred ones on polygons.
    const bool capShows =
        stroke.cap == CgmCap::Butt || stroke.cap == CgmCap::Square || stroke.cap == CgmCap::Triangle;
    const bool joinShows = stroke.join == CgmJoin::Mitre || stroke.join == CgmJoin::Bevel;
    const double penWidth = line.width;
    // The last test asks for a width of at least longerSide / CGM_OUTLINED_SIDES, so the same line
    // may pass in a small picture and fail in a large one. A stroke with DefaultJoin::Mitre does
    // not qualify.
    const bool outlined = join == DefaultJoin::Round && (capShows || joinShows) &&
                          penWidth >= CGM_OUTLINED_WIDTH && penWidth * CGM_OUTLINED_SIDES >= frame.longerSide;
    const char* cap = nullptr;  // the document's round
    if (outlined) {
        // SVG has one cap for line ends and dash ends alike, so where the dash cap need not match
        // the line's, both become butt.
        const bool dashEnds = dashed && stroke.dashCap != CgmDashCap::Match;
        cap = dashEnds || stroke.cap == CgmCap::Unspecified ? "butt" : capName(stroke.cap);
    } else if (dashes.count > 0) {
        cap = "butt";
    }
    if (cap != nullptr && std::string_view(cap) != "round")
        putAttribute(t, "stroke-linecap", cap);
    double limit = CAIRO_MITRE_LIMIT;
    const char* joinName = join == DefaultJoin::Mitre ? "miter" : nullptr;
    // SVG does not accept a mitre limit below 1, so a smaller one is raised to 1.
    if (outlined && stroke.join == CgmJoin::Mitre)
        joinName = "miter", limit = std::max(1.0, stroke.mitreLimit);
    else if (outlined && stroke.join == CgmJoin::Bevel)
        joinName = "bevel";
    if (joinName != nullptr) {
        putAttribute(t, "stroke-linejoin", joinName);
        if (std::string_view(joinName) == "miter") {
            t.append(" stroke-miterlimit=\"");
            putDecimal(t, limit, 3);
            t.push_back('"');
        }
    }
}

// Returns the attribute with its leading space, or an empty string for a style neither solid nor
// hatched. `backing` matters to hatches only; null leaves the space between their lines unfilled.
std::string Paint::fillOf(const LogBrush& brush, const PackedRgb* backing)
{
    if (brush.style == BRUSH_SOLID) {
        std::string fill = " fill=\"#000000\"";
        static constexpr char HEX[] = "0123456789abcdef";
        const uint8_t channels[3] = {redOf(brush.colour), greenOf(brush.colour), blueOf(brush.colour)};
        for (int i = 0; i < 3; ++i) {
            // The first digit stands at index 8, just after the '#': a red of 0x1F puts '1' at 8
            // and 'f' at 9, and green follows at 10.
            fill[8 + 2 * i] = HEX[channels[i] >> 4];
            fill[9 + 2 * i] = HEX[channels[i] & 15];
        }
        return fill;
    }
    if (brush.style != BRUSH_HATCHED)
        return {};
    int32_t hatch = brush.hatch >= HATCH_HORIZONTAL && brush.hatch <= HATCH_DIAGONAL_CROSS ? brush.hatch
                                                                                           : HATCH_HORIZONTAL;
    // Hatches are laid on the picture as shown: a mirrored picture mirrors the diagonals.
    if (document_.frame().mirrored() && (hatch == HATCH_RISING || hatch == HATCH_FALLING))
        hatch = hatch == HATCH_RISING ? HATCH_FALLING : HATCH_RISING;
    return " fill=\"url(#" + hatchPattern(hatch, brush.colour, backing) + ")\"";
}

// One tile of the hatch, HATCH_SPACING pixels square, its lines one pixel
// wide on pixel rows and columns, the tile anchored at the picture's top left.
std::string Paint::hatchPattern(int32_t hatch, PackedRgb colour, const PackedRgb* backing)
{
    // The key: the hatch, its colour and its backing's (the top bit: backed).
    const uint64_t key = (static_cast<uint64_t>(hatch) << 56) | (static_cast<uint64_t>(colour) << 24) |
                         (backing != nullptr ? (uint64_t{1} << 55) | *backing : 0);
    // Each mix of hatch, colour and backing is defined once; later calls append nothing and return
    // the first id. The flag bit in the key keeps a backing of value 0 apart from none.
    if (const auto found = hatches_.find(key); found != hatches_.end())
        return found->second;
    const std::string id = document_.newId("h");
    hatches_.emplace(key, id);
    document_.beforeDefinition();
    const Frame& frame = document_.frame();
    const double px = frame.pixel(), s = HATCH_SPACING * px;
    std::string& t = document_.text();
    t.append("<pattern id=\"");
    t.append(id);
    t.append("\" patternUnits=\"userSpaceOnUse\" x=\"");
    // Dividing by pixelsU brings the pixel offset into the units of minU. With userSpaceOnUse the
    // anchor does not depend on the shape filled, so the hatches of neighbouring shapes line up.
    document_.length(frame.minU - frame.offsetU / frame.pixelsU);
    t.append("\" y=\"");
    document_.length(frame.minV - frame.offsetV / frame.pixelsV);
    t.append("\" width=\"");
    document_.length(s);
    t.append("\" height=\"");
    document_.length(s);
    t.append("\">");
    if (backing != nullptr) {  // TRANSPARENCY off: the tile filled in the auxiliary colour under the hatch
        t.append("<rect visibility=\"visible\"");
        document_.attribute("width", s);
        document_.attribute("height", s);
        t.append(" fill=\"");
        document_.out.putColour(*backing);
        t.append("\"/>");
    }
    t.append("<path visibility=\"visible\" stroke=\"");
    document_.out.putColour(colour);
    t.append("\" stroke-width=\"");
    document_.length(px);
    t.append("\" stroke-linecap=\"butt\" d=\"");
    // In the tile's own units, where it starts at 0.
    auto line = [&](double x1, double y1, double x2, double y2) {
        t.push_back('M');
        document_.length(x1);
        t.push_back(' ');
        document_.length(y1);
        t.push_back('L');
        document_.length(x2);
        t.push_back(' ');
        document_.length(y2);
    };
    const bool horizontal = hatch == HATCH_HORIZONTAL || hatch == HATCH_CROSS;
    const bool vertical = hatch == HATCH_VERTICAL || hatch == HATCH_CROSS;
    const bool rising = hatch == HATCH_RISING || hatch == HATCH_DIAGONAL_CROSS;
    const bool falling = hatch == HATCH_FALLING || hatch == HATCH_DIAGONAL_CROSS;
    // Centred half a pixel in, the stroke covers the tile's first pixel row, from 0 to px; centred
    // on the edge, half of it would be cut off.
    if (horizontal)
        line(0, px / 2, s, px / 2);
    if (vertical)
        line(px / 2, 0, px / 2, s);
    // With s = 8 the lines are x + y = 0, 8 and 16. The middle one crosses the tile; the outer two
    // only touch corners, and supply the part of the stroke's width that neighbouring tiles cut
    // off there. They run past the tile so that their ends do not show.
    if (rising) {  // x + y = c on the page: up to the right
        line(-s, s, s, -s);
        line(-s, 2 * s, 2 * s, -s);
        line(0, 2 * s, 2 * s, 0);
    }
    if (falling) {  // x - y = c: down to the right
        line(-s, 0, s, 2 * s);
        line(-s, -s, 2 * s, 2 * s);
        line(0, -s, 2 * s, s);
    }
    t.append("\"/></pattern>\n");
    return id;
}

std::string Paint::gradientFill(const Gradient& gradient)
{
    std::string& t = document_.text();
    const int32_t count = std::clamp(gradient.count, 1, GRADIENT_MAX_COLOURS);
    if (gradient.kind == GradientKind::Triangular || count < 2) {
        // No SVG gradient blends three corners: the mean of the colours.
        int32_t red = 0, green = 0, blue = 0;
        // Corners of pure red, green and blue give 255 / 3 = 85 in each channel. This path appends
        // no definition.
        for (int32_t i = 0; i < count; ++i)
            red += redOf(gradient.colours[i]), green += greenOf(gradient.colours[i]),
                blue += blueOf(gradient.colours[i]);
        LogBrush brush{BRUSH_SOLID,
                       packRgb(static_cast<uint8_t>(red / count), static_cast<uint8_t>(green / count),
                               static_cast<uint8_t>(blue / count)),
                       0};
        return fillOf(brush);
    }
    // Offsets run 0 to 1: a last position past 1 stretches the gradient's reach instead.
    const double reach = std::max(1.0, gradient.positions[count - 1]);
    const std::string id = document_.newId("g");
    document_.beforeDefinition();
    const Frame& frame = document_.frame();
    const GeoPoint* p = gradient.points;
    if (gradient.kind == GradientKind::Parallel) {
        // Positions are divided by `reach` below, so the end moves out by the same factor. With a
        // last position of 2 and points at x = 0 and 10, the end is at 20 and position 1 gets
        // offset 0.5, still at x = 10.
        const GeoPoint end = {p[0].x + (p[1].x - p[0].x) * reach, p[0].y + (p[1].y - p[0].y) * reach};
        t.append("<linearGradient id=\"");
        t.append(id);
        t.append("\" gradientUnits=\"userSpaceOnUse\" x1=\"");
        document_.length(frame.u(p[0].x));
        t.append("\" y1=\"");
        document_.length(frame.v(p[0].y));
        t.append("\" x2=\"");
        document_.length(frame.u(end.x));
        t.append("\" y2=\"");
        document_.length(frame.v(end.y));
        t.append("\">");
    } else {
        // The unit circle carried onto the reference ellipse's conjugate half-diameters.
        auto number = [&](double value) {
            putDecimal(t, value, frame.format.decimals() + 3);
            t.push_back(' ');
        };
        t.append("<radialGradient id=\"");
        t.append(id);
        t.append("\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"1\" gradientTransform=\"matrix(");
        // The matrix columns come from p[1] - p[0], p[2] - p[0] and the centre p[0]. Only the
        // half-diameters grow with `reach`; the centre stays where it is.
        number(frame.signX * (p[1].x - p[0].x) * reach);
        number(-frame.signY * (p[1].y - p[0].y) * reach);
        number(frame.signX * (p[2].x - p[0].x) * reach);
        number(-frame.signY * (p[2].y - p[0].y) * reach);
        number(frame.u(p[0].x));
        putDecimal(t, frame.v(p[0].y), frame.format.decimals() + 3);
        t.append(")\">");
    }
    for (int32_t i = 0; i < count; ++i) {
        t.append("<stop offset=\"");
        // Positions 0, 0.5 and 2 have a reach of 2 and give offsets 0, 0.25 and 1. The clamp
        // catches positions below 0 or beyond the reach.
        putDecimal(t, std::clamp(gradient.positions[i] / reach, 0.0, 1.0), 4);
        t.append("\" stop-color=\"");
        document_.out.putColour(gradient.colours[i]);
        t.append("\"/>");
    }
    t.append(gradient.kind == GradientKind::Parallel ? "</linearGradient>\n" : "</radialGradient>\n");
    return " fill=\"url(#" + id + ")\"";
}

}  // namespace cgmsvg
