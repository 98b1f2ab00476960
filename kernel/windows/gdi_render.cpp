// Drawing of a vector object with GDI, for the vector kernel on Windows. It
// draws the picture the Linux kernel draws with cairo (kernel/drawing.cpp):
// the same mapping, pens, brushes, hatches, arcs and text heights, without
// anti-aliasing. The descriptors hold GDI's own LOGPEN, LOGBRUSH and LOGFONTA,
// so pens, brushes and fonts are created from them, with only the sizes turned
// into pixels.
//
// The surface is the device context that rasterkernel.dll's rkBeginRender
// opened on the bitmap's DIB section.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/results.h"
#include "kernel/vector_kernel.h"
#include "kernel/windows/drawing_target.h"

static_assert(sizeof(LOGPEN) == sizeof(LogPen) && sizeof(LOGBRUSH) == sizeof(LogBrush) &&
              sizeof(LOGFONTA) == sizeof(LogFont));
static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LogFont, faceName));

namespace kernel {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEFAULT_EXTENT = 32767.0;   // a picture without an extent of its own
constexpr double DEFAULT_TEXT_SHARE = 0.01;  // text without a height: 1/100 of the longer side
constexpr double FALLBACK_CAP_SHARE = 0.72;  // cap height of a sans face, in ems
constexpr double MAX_TEXT_PIXELS = 65536.0;
constexpr double MAX_DEVICE = 1 << 26;  // GDI coordinates stay well inside 27 bits
constexpr uint32_t PEN_NULL = PS_NULL;
constexpr const char* DEFAULT_FACE = "Arial";

struct Point {
    double x, y;
};

// Vector coordinates to device coordinates: origin + scale * value, per axis.
struct Mapping {
    double originX, originY, scaleX, scaleY;
    double longerSide;  // of the extent, in vector units

    Point apply(const VectorPoint& point) const
    {
        return {originX + scaleX * point.x, originY + scaleY * point.y};
    }
    double lengthScale() const { return std::sqrt(std::fabs(scaleX * scaleY)); }
    // Device y runs downward, so an upright picture has scales of opposite signs.
    bool mirrored() const { return scaleX * scaleY > 0; }
};

// The extent's first corner at the viewport's lower left, its second at the upper
// right. Nothing for an extent or viewport without area.
std::optional<Mapping> mapExtent(const VectorHandle& vector, const Rect& viewport)
{
    double x1 = vector.extentMin.x, y1 = vector.extentMin.y;
    double x2 = vector.extentMax.x, y2 = vector.extentMax.y;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        x2 = y2 = DEFAULT_EXTENT;
    const double width = static_cast<double>(viewport.right) - viewport.left;
    const double height = static_cast<double>(viewport.bottom) - viewport.top;
    const double spanX = x2 - x1, spanY = y2 - y1;
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || spanX == 0 || spanY == 0 || width <= 0 ||
        height <= 0)
        return std::nullopt;
    Mapping mapping;
    mapping.scaleX = width / spanX;
    mapping.scaleY = -height / spanY;
    mapping.originX = viewport.left - x1 * mapping.scaleX;
    mapping.originY = viewport.bottom - y1 * mapping.scaleY;
    mapping.longerSide = std::max(std::fabs(spanX), std::fabs(spanY));
    return mapping;
}

// The pixel that holds a device coordinate: GDI sets pixel floor(c) for a
// line at c, where the cairo renderer centres a line of odd width on that
// pixel, so that the two draw their lines on the same pixels.
int pixelOf(double value)
{
    return static_cast<int>(std::floor(value));
}

// A device coordinate as GDI takes it, or nothing for a point too far away (or
// not a number).
std::optional<int> devicePixel(double value)
{
    if (!(std::fabs(value) < MAX_DEVICE))
        return std::nullopt;
    return pixelOf(value);
}

std::optional<POINT> devicePoint(const Point& point)
{
    const auto x = devicePixel(point.x), y = devicePixel(point.y);
    if (!x || !y)
        return std::nullopt;
    return POINT{*x, *y};
}

const void* itemAt(const VectorArray& array, int32_t index)
{
    return index >= 0 ? vkGetItem(&array, index) : nullptr;
}

const VectorPoint* pointAt(const VectorHandle& vector, uint32_t index)
{
    if (index > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    return static_cast<const VectorPoint*>(itemAt(vector.points, static_cast<int32_t>(index)));
}

// Items need not be aligned for their type: each is copied out before use.
template <typename Item>
Item copyItem(const void* address)
{
    Item item;
    std::memcpy(&item, address, sizeof item);
    return item;
}

std::optional<uint32_t> objectType(const VectorHandle& vector, int32_t index)
{
    const void* object = itemAt(vector.objects, index);
    if (object == nullptr)
        return std::nullopt;
    return copyItem<ObjectHeader>(object).type;
}

bool samePlace(const VectorPoint& a, const VectorPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// The pens, brushes and fonts of one render, made once each and deleted at the end.
class Painter {
public:
    Painter(HDC dc, const VectorHandle& vector, const Mapping& mapping)
        : dc_(dc), vector_(vector), mapping_(mapping)
    {
        previousPen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
        previousBrush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
        previousFont_ = SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    }

    ~Painter()
    {
        SelectObject(dc_, previousPen_);
        SelectObject(dc_, previousBrush_);
        SelectObject(dc_, previousFont_);
        for (auto& [index, pen] : pens_)
            DeleteObject(pen);
        for (auto& [index, brush] : brushes_)
            DeleteObject(brush.handle);
        for (auto& [key, font] : fonts_)
            DeleteObject(font);
    }

    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Selects the pen at `index` (a missing one draws black, one pixel wide,
    // solid); false when it draws nothing.
    bool selectPen(int32_t index)
    {
        auto found = pens_.find(index);
        if (found == pens_.end())
            found = pens_.emplace(index, createPen(index)).first;
        if (found->second == nullptr) {
            SelectObject(dc_, GetStockObject(NULL_PEN));
            return false;
        }
        SelectObject(dc_, found->second);
        return true;
    }

    // Selects the brush at `index`; a missing one fills nothing.
    void selectBrush(int32_t index)
    {
        auto found = brushes_.find(index);
        if (found == brushes_.end())
            found = brushes_.emplace(index, createBrush(index)).first;
        const Brush& brush = found->second;
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        if (brush.handle == nullptr)
            return;
        const POINT origin = hatchOrigin(brush.hatch);
        SetBrushOrgEx(dc_, origin.x, origin.y, nullptr);
        SelectObject(dc_, brush.handle);
    }

    // Selects the font at `index` for text whose capitals are `pixels` high,
    // and gives the advance of each character of `text` in `advances`.
    bool selectFont(int32_t index, double pixels, const std::string& text, std::vector<INT>& advances)
    {
        const LOGFONTA face = faceOf(index);
        const Metrics& metrics = metricsOf(face);
        const double em = pixels / metrics.capShare;
        const auto key = std::make_pair(index, std::lround(em));
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            LOGFONTA sized = face;
            sized.lfHeight = -key.second;  // negative: the em height, not the cell height
            found = fonts_.emplace(key, CreateFontIndirectA(&sized)).first;
        }
        if (found->second == nullptr)
            return false;
        SelectObject(dc_, found->second);
        advances.clear();
        for (const char c : text)
            advances.push_back(static_cast<INT>(
                std::lround(metrics.advances[static_cast<unsigned char>(c)] * em / Metrics::DESIGN_EM)));
        return true;
    }

private:
    HPEN createPen(int32_t index)
    {
        LOGPEN pen{PS_SOLID, POINT{1, 0}, RGB(0, 0, 0)};
        if (const void* item = itemAt(vector_.pens, index)) {
            const PenDescriptor descriptor = copyItem<PenDescriptor>(item);
            std::memcpy(&pen, &descriptor.pen, sizeof pen);
            if (pen.lopnStyle == PEN_NULL)
                return nullptr;
            if (pen.lopnStyle > PEN_DASH_DOT_DOT)
                pen.lopnStyle = PS_SOLID;
            pen.lopnColor &= 0xFFFFFF;  // a top byte would make it a palette index
            const double width =
                std::fabs(static_cast<double>(descriptor.pen.width)) * mapping_.lengthScale();
            pen.lopnWidth.x = static_cast<LONG>(std::lround(std::clamp(width, 1.0, MAX_DEVICE)));
            pen.lopnWidth.y = 0;
        }
        return CreatePenIndirect(&pen);
    }

    struct Brush {
        HBRUSH handle;
        LONG hatch;  // -1 for a solid brush
    };

    // GDI lays its 8 by 8 hatch patterns from the brush origin with the
    // horizontal line in row 3 and the vertical one in column 4; the cairo
    // renderer puts every hatch line on multiples of 8 device pixels
    // (diagonals through the corners of those cells). This origin moves the
    // pattern onto that grid.
    static POINT hatchOrigin(LONG hatch)
    {
        switch (hatch) {
            case HS_HORIZONTAL:
            case HS_VERTICAL:
            case HS_CROSS:
                return POINT{4, 5};
            default:
                return POINT{0, 0};
        }
    }

    Brush createBrush(int32_t index)
    {
        const void* item = itemAt(vector_.brushes, index);
        if (item == nullptr)
            return {nullptr, -1};
        const BrushDescriptor descriptor = copyItem<BrushDescriptor>(item);
        LOGBRUSH brush;
        std::memcpy(&brush, &descriptor.brush, sizeof brush);
        if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED)
            return {nullptr, -1};
        brush.lbColor &= 0xFFFFFF;
        if (brush.lbStyle == BS_SOLID)
            return {CreateBrushIndirect(&brush), -1};
        LONG hatch = descriptor.brush.hatch;
        if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
            hatch = HS_HORIZONTAL;
        // The hatch is laid in device space: a mirrored picture mirrors its diagonals.
        if (mapping_.mirrored() && hatch == HS_FDIAGONAL)
            hatch = HS_BDIAGONAL;
        else if (mapping_.mirrored() && hatch == HS_BDIAGONAL)
            hatch = HS_FDIAGONAL;
        brush.lbHatch = static_cast<ULONG_PTR>(hatch);
        return {CreateBrushIndirect(&brush), hatch};
    }

    LOGFONTA faceOf(int32_t index) const
    {
        LOGFONTA face{};
        if (const void* item = itemAt(vector_.fonts, index)) {
            const FontDescriptor descriptor = copyItem<FontDescriptor>(item);
            std::memcpy(&face, &descriptor.font, sizeof face);
        }
        face.lfFaceName[LF_FACESIZE - 1] = '\0';
        if (face.lfFaceName[0] == '\0')
            std::strcpy(face.lfFaceName, DEFAULT_FACE);
        return face;
    }

    // What text layout needs of a face, measured once at a size where hinting
    // no longer matters: the height of a capital letter in ems (a text's height
    // is the height of its capitals, as in the metafile), and the advance of
    // every character. Characters advance by their advance at the text's size
    // rounded to whole pixels, as the cairo renderer lays them out, rather than
    // by GDI's own hinted advances, which drift apart over a line of text.
    struct Metrics {
        static constexpr LONG DESIGN_EM = 2048;
        double capShare = FALLBACK_CAP_SHARE;
        INT advances[256] = {};
    };

    const Metrics& metricsOf(const LOGFONTA& face)
    {
        const auto key = std::make_tuple(std::string(face.lfFaceName), face.lfItalic, face.lfWeight);
        if (const auto found = metrics_.find(key); found != metrics_.end())
            return found->second;
        Metrics metrics;
        LOGFONTA probe = face;
        probe.lfHeight = -Metrics::DESIGN_EM;
        if (HFONT font = CreateFontIndirectA(&probe)) {
            HGDIOBJ previous = SelectObject(dc_, font);
            GLYPHMETRICS glyph{};
            const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            if (GetGlyphOutlineA(dc_, 'H', GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR)
                metrics.capShare = static_cast<double>(glyph.gmptGlyphOrigin.y) / Metrics::DESIGN_EM;
            if (!GetCharWidth32A(dc_, 0, 255, metrics.advances))
                std::fill(std::begin(metrics.advances), std::end(metrics.advances), 0);
            SelectObject(dc_, previous);
            DeleteObject(font);
        }
        if (!(metrics.capShare > 0.3 && metrics.capShare < 1.0))
            metrics.capShare = FALLBACK_CAP_SHARE;
        return metrics_.emplace(key, metrics).first->second;
    }

    HDC dc_;
    const VectorHandle& vector_;
    const Mapping& mapping_;
    HGDIOBJ previousPen_, previousBrush_, previousFont_;
    std::map<int32_t, HPEN> pens_;
    std::map<int32_t, Brush> brushes_;
    std::map<std::pair<int32_t, long>, HFONT> fonts_;
    std::map<std::tuple<std::string, BYTE, LONG>, Metrics> metrics_;
};

// Draws the line at `index` as one polyline with the lines after it that
// continue it with the same pen, so that a polyline gets joins and one run of
// dashes. Returns the index of the first object it did not draw.
int32_t drawLineRun(HDC dc, Painter& painter, const VectorHandle& vector, int32_t index,
                    const Mapping& mapping)
{
    const LineItem line = copyItem<LineItem>(itemAt(vector.objects, index));
    const VectorPoint* a = pointAt(vector, line.a);
    const VectorPoint* b = pointAt(vector, line.b);
    if (a == nullptr || b == nullptr)
        return index + 1;
    VectorPoint end = *b;
    std::vector<VectorPoint> run{*a, end};
    int32_t next = index + 1;
    for (; next < vector.objects.count; ++next) {
        if (objectType(vector, next) != OBJECT_LINE)
            break;
        const LineItem more = copyItem<LineItem>(itemAt(vector.objects, next));
        const VectorPoint* moreA = pointAt(vector, more.a);
        const VectorPoint* moreB = pointAt(vector, more.b);
        if (more.pen != line.pen || moreA == nullptr || moreB == nullptr || !samePlace(*moreA, end))
            break;
        end = *moreB;
        run.push_back(end);
    }
    std::vector<POINT> points;
    for (const VectorPoint& point : run) {
        const auto device = devicePoint(mapping.apply(point));
        if (!device)
            return next;
        points.push_back(*device);
    }
    if (painter.selectPen(line.pen))
        Polyline(dc, points.data(), static_cast<int>(points.size()));
    return next;
}

void drawPolygon(HDC dc, Painter& painter, const VectorHandle& vector, const PolygonItem& polygon,
                 const Mapping& mapping)
{
    POINT corners[4];
    for (int i = 0; i < 4; ++i) {
        const VectorPoint* corner = pointAt(vector, polygon.corners[i]);
        if (corner == nullptr)
            return;
        const auto device = devicePoint(mapping.apply(*corner));
        if (!device)
            return;
        corners[i] = *device;
    }
    painter.selectBrush(polygon.brush);
    painter.selectPen(polygon.pen);
    Polygon(dc, corners, 4);
}

// The parameter angle at which the ray from the centre along (dx, dy) meets the ellipse.
double rayAngle(double dx, double dy, double radiusX, double radiusY)
{
    return std::atan2(dy / radiusY, dx / radiusX);
}

// Whole ellipses are filled and outlined; arcs run counter-clockwise (in the
// vector's own orientation) from the start direction to the end direction.
void drawEllipse(HDC dc, Painter& painter, const VectorHandle& vector, const EllipseItem& ellipse,
                 const Mapping& mapping)
{
    const VectorPoint* centre = pointAt(vector, ellipse.centre);
    const double radiusX = std::fabs(ellipse.radiusX), radiusY = std::fabs(ellipse.radiusY);
    if (centre == nullptr || !(radiusX > 0) || !(radiusY > 0) || !std::isfinite(radiusX) ||
        !std::isfinite(radiusY))
        return;
    const Point middle = mapping.apply(*centre);
    const double halfWidth = radiusX * std::fabs(mapping.scaleX);
    const double halfHeight = radiusY * std::fabs(mapping.scaleY);
    const auto left = devicePixel(middle.x - halfWidth), right = devicePixel(middle.x + halfWidth);
    const auto top = devicePixel(middle.y - halfHeight), bottom = devicePixel(middle.y + halfHeight);
    if (!left || !right || !top || !bottom)
        return;
    if (ellipse.fullFigure != 0) {
        painter.selectBrush(ellipse.brush);
        painter.selectPen(ellipse.pen);
        Ellipse(dc, *left, *top, *right, *bottom);
        return;
    }
    const VectorPoint* start = pointAt(vector, ellipse.start);
    const VectorPoint* end = pointAt(vector, ellipse.end);
    if (start == nullptr || end == nullptr)
        return;
    const double from = rayAngle(start->x - centre->x, start->y - centre->y, radiusX, radiusY);
    const double to = rayAngle(end->x - centre->x, end->y - centre->y, radiusX, radiusY);
    // GDI takes the two directions as points on rays from the centre. The same
    // direction twice draws the whole ellipse, as a sweep of a full turn does.
    auto ray = [&](double angle) {
        const VectorPoint onEllipse{static_cast<float>(centre->x + radiusX * std::cos(angle)),
                                    static_cast<float>(centre->y + radiusY * std::sin(angle)), 0, 0};
        const Point point = mapping.apply(onEllipse);
        return POINT{pixelOf(std::clamp(point.x, -MAX_DEVICE, MAX_DEVICE)),
                     pixelOf(std::clamp(point.y, -MAX_DEVICE, MAX_DEVICE))};
    };
    const POINT first = ray(from), last = ray(to);
    // Counter-clockwise on the page in an upright picture, clockwise in a mirrored one.
    SetArcDirection(dc, mapping.mirrored() ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
    if (painter.selectPen(ellipse.pen))
        Arc(dc, *left, *top, *right, *bottom, first.x, first.y, last.x, last.y);
}

// Single-byte text as Windows writes it (code page 1252), without the control
// characters and the unassigned codes, which the cairo renderer leaves out too.
std::string printable(const char* text)
{
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool unassigned = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        if (byte >= 0x20 && byte != 0x7F && !unassigned)
            out += *c;
    }
    return out;
}

// Upright text with its baseline's start at the text's position.
void drawText(HDC dc, Painter& painter, const VectorHandle& vector, const TextItem& item,
              const Mapping& mapping)
{
    const char* characters = loadAddress(item.text);
    const VectorPoint* position = pointAt(vector, item.position);
    if (characters == nullptr || position == nullptr)
        return;
    const std::string text = printable(characters);
    double height = std::fabs(item.height);
    if (!(height > 0) || !std::isfinite(height))
        height = mapping.longerSide * DEFAULT_TEXT_SHARE;
    const double pixels = height * std::fabs(mapping.scaleY);
    const auto at = devicePoint(mapping.apply(*position));
    if (text.empty() || !(pixels >= 0.5) || pixels > MAX_TEXT_PIXELS || !at)
        return;
    std::vector<INT> advances;
    if (!painter.selectFont(item.font, pixels, text, advances))
        return;
    SetTextColor(dc, item.colour & 0xFFFFFF);
    const bool measured = std::any_of(advances.begin(), advances.end(), [](INT a) { return a != 0; });
    ExtTextOutA(dc, at->x, at->y, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                measured ? advances.data() : nullptr);
}

void drawObjects(HDC dc, const VectorHandle& vector, const Mapping& mapping)
{
    Painter painter(dc, vector, mapping);
    for (int32_t index = 0; index < vector.objects.count;) {
        const void* object = itemAt(vector.objects, index);
        if (object == nullptr) {
            ++index;
            continue;
        }
        switch (copyItem<ObjectHeader>(object).type) {
            case OBJECT_LINE:
                index = drawLineRun(dc, painter, vector, index, mapping);
                continue;
            case OBJECT_TEXT:
                drawText(dc, painter, vector, copyItem<TextItem>(object), mapping);
                break;
            case OBJECT_POLYGON:
                drawPolygon(dc, painter, vector, copyItem<PolygonItem>(object), mapping);
                break;
            case OBJECT_ELLIPSE:
                drawEllipse(dc, painter, vector, copyItem<EllipseItem>(object), mapping);
                break;
            default:
                break;
        }
        ++index;
    }
}

// The whole surface in the background colour.
bool paintBackground(HDC dc, PackedRgb colour)
{
    BITMAP bitmap{};
    HGDIOBJ surface = GetCurrentObject(dc, OBJ_BITMAP);
    if (surface == nullptr || GetObjectA(surface, sizeof bitmap, &bitmap) == 0)
        return false;
    HBRUSH brush = CreateSolidBrush(colour & 0xFFFFFF);
    if (brush == nullptr)
        return false;
    const RECT all{0, 0, bitmap.bmWidth, bitmap.bmHeight};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    return true;
}

// Fills the whole surface with the vector's background colour, then draws the
// picture upright into `viewport`, clipped to it.
bool drawVector(HDC dc, const VectorHandle& vector, const Rect& viewport)
{
    const int saved = SaveDC(dc);
    if (saved == 0)
        return false;
    SetBkMode(dc, TRANSPARENT);  // hatch gaps and text cells keep what lies below
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetPolyFillMode(dc, ALTERNATE);
    SetMapMode(dc, MM_TEXT);
    const bool painted = paintBackground(dc, vector.background);
    if (const auto mapping = mapExtent(vector, viewport)) {
        IntersectClipRect(dc, viewport.left, viewport.top, viewport.right, viewport.bottom);
        drawObjects(dc, vector, *mapping);
    }
    GdiFlush();
    RestoreDC(dc, saved);
    return painted;
}

}  // namespace

// Nothing to prepare: every drawing state is set by vkRender itself.
int32_t vkRenderSetup(VectorHandle* vector, int32_t)
{
    return vector != nullptr ? FLT_SUCCESS : 0;
}

// Draws the vector at its viewport, moved by (x, y), onto this thread's render
// surface (rkBeginRender in rasterkernel.dll). Fails when no render is under way.
int32_t vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    HDC dc = rkCurrentSurface();
    if (vector == nullptr || dc == nullptr)
        return 0;
    const Rect& box = vector->viewport;
    const Rect moved{box.left + x, box.top + y, box.right + x, box.bottom + y};
    return drawVector(dc, *vector, moved) ? FLT_SUCCESS : 0;
}

}  // namespace kernel
