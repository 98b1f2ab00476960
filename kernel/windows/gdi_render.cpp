// Drawing of a vector object with GDI, for the vector kernel on Windows. It
// draws the picture the Linux kernel draws with cairo (kernel/drawing.cpp):
// the same mapping, pens, brushes, hatches, arcs and text heights, which both
// take from kernel/picture_mapping.h, without anti-aliasing. The font
// descriptors hold GDI's own LOGFONTA, so fonts are created from them with
// only the height turned into pixels.
//
// The surface is the device context that rasterkernel.dll's rkBeginRender
// opened on the bitmap's DIB section.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/results.h"
#include "kernel/picture_mapping.h"
#include "kernel/windows/gdi_render_surface.h"

static_assert(sizeof(LOGPEN) == sizeof(LogPen) && sizeof(LOGBRUSH) == sizeof(LogBrush) &&
              sizeof(LOGFONTA) == sizeof(LogFont));
static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LogFont, faceName));
// The descriptors number styles and hatches as GDI does.
static_assert(PS_SOLID == PEN_SOLID && PS_DASHDOTDOT == PEN_DASH_DOT_DOT && PS_NULL == PEN_NULL);
static_assert(BS_SOLID == BRUSH_SOLID && BS_HOLLOW == BRUSH_HOLLOW && BS_HATCHED == BRUSH_HATCHED);
static_assert(HS_HORIZONTAL == HATCH_HORIZONTAL && HS_FDIAGONAL == HATCH_FALLING &&
              HS_BDIAGONAL == HATCH_RISING && HS_DIAGCROSS == HATCH_DIAGONAL_CROSS);

namespace kernel {

namespace {

constexpr double MAX_DEVICE = 1 << 26;  // GDI coordinates stay well inside 27 bits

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

// The pens, brushes and fonts of one render, made once each and deleted at the end.
class Painter {
public:
    Painter(HDC dc, const VectorHandle& vector, const PictureMapping& mapping)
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

    // Selects the font at `index` for text whose capitals are `pixels` high and
    // whose baseline runs at `angle` (radians, counter-clockwise on the device),
    // and gives the advance of each character of `text` in `advances`.
    // Characters `stretch` times as wide as the face's own.
    bool selectFont(int32_t index, double pixels, double angle, double stretch, const std::string& text,
                    std::vector<INT>& advances)
    {
        const LOGFONTA face = faceOf(index);
        const Metrics& metrics = metricsOf(face);
        const double em = pixels / metrics.capShare;
        const long tenths = std::lround(angle * 1800 / PI);
        // GDI takes a width as the mean character width, which the face's own mean scales.
        const long width =
            stretch == 1 ? 0
                         : std::max(1L, std::lround(stretch * metrics.meanWidth * em / Metrics::DESIGN_EM));
        const auto key = std::make_tuple(index, std::lround(em), tenths, width);
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            LOGFONTA sized = face;
            sized.lfHeight = -std::get<1>(key);  // negative: the em height, not the cell height
            sized.lfWidth = width;
            sized.lfEscapement = sized.lfOrientation = tenths;
            found = fonts_.emplace(key, CreateFontIndirectA(&sized)).first;
        }
        if (found->second == nullptr)
            return false;
        SelectObject(dc_, found->second);
        advances.clear();
        if (doubleByte(face.lfCharSet))
            return true;  // GDI lays out characters of one or two bytes by its own advances
        for (const char c : text)
            advances.push_back(static_cast<INT>(std::lround(metrics.advances[static_cast<unsigned char>(c)] *
                                                            em * stretch / Metrics::DESIGN_EM)));
        return true;
    }

private:
    HPEN createPen(int32_t index)
    {
        const PenRule rule = penAt(vector_, index, mapping_);
        if (!rule.visible)
            return nullptr;
        const LONG width = static_cast<LONG>(std::lround(std::min(rule.width, MAX_DEVICE)));
        const COLORREF colour = rule.colour & 0xFFFFFF;  // a top byte would make it a palette index
        const LOGPEN pen{rule.style, POINT{width, 0}, colour};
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
        const BrushRule rule = brushAt(vector_, index, mapping_);
        if (rule.style != BRUSH_SOLID && rule.style != BRUSH_HATCHED)
            return {nullptr, -1};
        const LOGBRUSH brush{rule.style, rule.colour & 0xFFFFFF, static_cast<ULONG_PTR>(rule.hatch)};
        return {CreateBrushIndirect(&brush), rule.style == BRUSH_HATCHED ? rule.hatch : -1};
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
        double meanWidth = DESIGN_EM / 2.0;  // GDI's mean character width at DESIGN_EM
        INT advances[256] = {};
    };

    static bool doubleByte(BYTE charset)
    {
        return charset == SHIFTJIS_CHARSET || charset == HANGUL_CHARSET || charset == GB2312_CHARSET ||
               charset == CHINESEBIG5_CHARSET || charset == JOHAB_CHARSET;
    }

    const Metrics& metricsOf(const LOGFONTA& face)
    {
        const auto key =
            std::make_tuple(std::string(face.lfFaceName), face.lfItalic, face.lfWeight, face.lfCharSet);
        if (const auto found = metrics_.find(key); found != metrics_.end())
            return found->second;
        Metrics metrics;
        LOGFONTA probe = face;
        probe.lfHeight = -Metrics::DESIGN_EM;
        probe.lfWidth = probe.lfEscapement = probe.lfOrientation = 0;  // the face as it is
        if (HFONT font = CreateFontIndirectA(&probe)) {
            HGDIOBJ previous = SelectObject(dc_, font);
            GLYPHMETRICS glyph{};
            const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            if (GetGlyphOutlineA(dc_, 'H', GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR)
                metrics.capShare = static_cast<double>(glyph.gmptGlyphOrigin.y) / Metrics::DESIGN_EM;
            TEXTMETRICA text{};
            if (GetTextMetricsA(dc_, &text) && text.tmAveCharWidth > 0)
                metrics.meanWidth = text.tmAveCharWidth;
            if (!GetCharWidth32A(dc_, 0, 255, metrics.advances))
                std::fill(std::begin(metrics.advances), std::end(metrics.advances), 0);
            SelectObject(dc_, previous);
            DeleteObject(font);
        }
        metrics.capShare = plausibleCapShare(metrics.capShare);
        return metrics_.emplace(key, metrics).first->second;
    }

    HDC dc_;
    const VectorHandle& vector_;
    const PictureMapping& mapping_;
    HGDIOBJ previousPen_, previousBrush_, previousFont_;
    std::map<int32_t, HPEN> pens_;
    std::map<int32_t, Brush> brushes_;
    std::map<std::tuple<int32_t, long, long, long>, HFONT> fonts_;
    std::map<std::tuple<std::string, BYTE, LONG, BYTE>, Metrics> metrics_;
};

// A run of lines as one polyline; nothing where a point lies too far away.
void drawObject(HDC dc, Painter& painter, const VectorHandle&, const LineRun& run,
                const PictureMapping& mapping)
{
    std::vector<POINT> points;
    for (const VectorPoint& point : run.points) {
        const auto device = devicePoint(mapping.apply(point));
        if (!device)
            return;
        points.push_back(*device);
    }
    if (painter.selectPen(run.pen))
        Polyline(dc, points.data(), static_cast<int>(points.size()));
}

void drawObject(HDC dc, Painter& painter, const VectorHandle& vector, const PolygonItem& polygon,
                const PictureMapping& mapping)
{
    const auto corners = cornersOf(vector, polygon);
    if (!corners)
        return;
    POINT points[4];
    for (size_t i = 0; i < corners->size(); ++i) {
        const auto device = devicePoint(mapping.apply((*corners)[i]));
        if (!device)
            return;
        points[i] = *device;
    }
    painter.selectBrush(polygon.brush);
    painter.selectPen(polygon.pen);
    Polygon(dc, points, 4);
}

// The pieces of a filled area as one polygon set, filled once with the brush
// under the winding rule; nothing where a corner lies too far away.
void drawObject(HDC dc, Painter& painter, const VectorHandle&, const PieceRun& run,
                const PictureMapping& mapping)
{
    std::vector<POINT> points;
    points.reserve(run.pieces.size() * 4);
    for (const auto& piece : run.pieces) {
        for (const VectorPoint& corner : piece) {
            const auto device = devicePoint(mapping.apply(corner));
            if (!device)
                return;
            points.push_back(*device);
        }
    }
    const std::vector<INT> corners(run.pieces.size(), 4);
    painter.selectBrush(run.brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(dc, WINDING);
    PolyPolygon(dc, points.data(), corners.data(), static_cast<int>(corners.size()));
    SetPolyFillMode(dc, ALTERNATE);
}

// Whole ellipses are filled and outlined; arcs run counter-clockwise (in the
// vector's own orientation) from the start direction to the end direction.
void drawObject(HDC dc, Painter& painter, const VectorHandle& vector, const EllipseItem& ellipse,
                const PictureMapping& mapping)
{
    const auto shape = ellipseShape(vector, ellipse);
    if (!shape)
        return;
    const Point middle = mapping.apply(shape->centre);
    const double halfWidth = shape->radiusX * std::fabs(mapping.scaleX);
    const double halfHeight = shape->radiusY * std::fabs(mapping.scaleY);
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
    const auto angles = arcAngles(vector, ellipse, *shape);
    if (!angles)
        return;
    // GDI takes the two directions as points on rays from the centre. The same
    // direction twice draws the whole ellipse, as a sweep of a full turn does.
    auto ray = [&](double angle) {
        const VectorPoint onEllipse{static_cast<float>(shape->centre.x + shape->radiusX * std::cos(angle)),
                                    static_cast<float>(shape->centre.y + shape->radiusY * std::sin(angle)), 0,
                                    0};
        const Point point = mapping.apply(onEllipse);
        return POINT{pixelOf(std::clamp(point.x, -MAX_DEVICE, MAX_DEVICE)),
                     pixelOf(std::clamp(point.y, -MAX_DEVICE, MAX_DEVICE))};
    };
    const POINT first = ray(angles->first), last = ray(angles->second);
    // Counter-clockwise on the page in an upright picture, clockwise in a mirrored one.
    SetArcDirection(dc, mapping.mirrored() ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE);
    if (painter.selectPen(ellipse.pen))
        Arc(dc, *left, *top, *right, *bottom, first.x, first.y, last.x, last.y);
}

// Text with its baseline's start at the text's position, turned by its font's
// escapement; GDI lays the advances along the turned baseline.
void drawObject(HDC dc, Painter& painter, const VectorHandle& vector, const TextItem& item,
                const PictureMapping& mapping)
{
    const auto placed = placeText(vector, item, mapping);
    if (!placed)
        return;
    const auto at = devicePoint(mapping.apply(placed->position));
    if (!at)
        return;
    const std::string& text = placed->text;
    std::vector<INT> advances;
    if (!painter.selectFont(item.font, placed->pixels, placed->angle, placed->stretch, text, advances))
        return;
    SetTextColor(dc, item.colour & 0xFFFFFF);
    const bool measured = std::any_of(advances.begin(), advances.end(), [](INT a) { return a != 0; });
    ExtTextOutA(dc, at->x, at->y, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                measured ? advances.data() : nullptr);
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
        Painter painter(dc, vector, *mapping);
        walkObjects(vector, [&](const auto& object) { drawObject(dc, painter, vector, object, *mapping); });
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
