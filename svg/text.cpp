/*
 * Turns one text run into a text element, or into nothing when it has no printable character or
 * its size is out of range. putText settles height, font size, stretch and direction before it
 * touches the document, so a rejected run leaves no trace there. The font size comes from the
 * text's height through capShare, which measures a face with cairo once and keeps the result for
 * later runs.
 */
#include "svg/text.h"

#include <cairo.h>

#include <cmath>
#include <mutex>

#include "svg/escaping.h"

namespace cgmsvg {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEFAULT_TEXT_SHARE = 0.01;  // a text without a height: 1/100 of the longer side
constexpr double MIN_PIXELS = 0.5, MAX_PIXELS = 65536.0;
constexpr double MIN_STRETCH = 0.01, MAX_STRETCH = 100.0;
constexpr double FALLBACK_CAP_SHARE = 0.72;

double measuredCapShare(const char* face, bool bold, bool italic)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, face, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, "H", &extents);
    const double measured = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? -extents.y_bearing / 100 : 0;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return measured > 0.3 && measured < 1.0 ? measured : FALLBACK_CAP_SHARE;
}

bool printable(uint32_t c)
{
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && xmlAllows(c);
}

}  // namespace

// A zero in the table means not yet measured; that works because a measured share is above 0.3.
// The lock covers both table and measurement, so two threads cannot measure or write at once.
double capShare(FontFamily family, bool bold, bool italic)
{
    static std::mutex measuring;
    static double shares[4][2][2] = {};
    const auto f = static_cast<size_t>(family) & 3;
    const std::lock_guard<std::mutex> once(measuring);
    double& share = shares[f][bold ? 1 : 0][italic ? 1 : 0];
    if (share == 0)
        share = measuredCapShare(cgmFaceName(static_cast<FontFamily>(f)), bold, italic);
    return share;
}

void putText(Document& document, const CgmTextRun& text)
{
    const Frame& frame = document.frame();
    int32_t shown = 0;
    for (int32_t i = 0; i < text.count; ++i)
        shown += printable(text.characters[i]) ? 1 : 0;
    if (shown == 0)
        return;
    double height = std::fabs(text.height);
    if (!(height > 0) || !std::isfinite(height))
        height = frame.longerSide * DEFAULT_TEXT_SHARE;
    const double pixels = height * frame.unitPixels;
    if (!(pixels >= MIN_PIXELS) || pixels > MAX_PIXELS)
        return;
    // Capitals 72 units high in a face with a share of 0.72 need a font size of 100.
    const double size = height / capShare(text.font.family, text.font.bold, text.font.italic);
    // The stretch is in thousandths: 1500 widens by 1.5, and 0 counts as unstretched.
    double stretch = text.stretch == 1000 || text.stretch == 0 ? 1 : std::fabs(text.stretch / 1000.0);
    if (stretch < MIN_STRETCH || stretch > MAX_STRETCH)
        stretch = 1;
    if (std::max(size, size * stretch) * frame.unitPixels >= MAX_PIXELS)
        return;
    // The baseline's direction as shown; an unturned text runs to the right
    // even where the picture is mirrored.
    double degrees = 0;
    // The escapement is in tenths of a degree. With both signs 1, 900 gives -90, which in SVG
    // turns the baseline upwards.
    if (text.escapement % 3600 != 0) {
        const double radians = text.escapement * PI / 1800;
        degrees = std::atan2(-frame.signY * std::sin(radians), frame.signX * std::cos(radians)) * 180 / PI;
    }

    document.beforeDrawing();
    std::string& t = document.text();
    t.append("<text class=\"f");
    t.push_back(static_cast<char>('0' + (static_cast<int>(text.font.family) & 3)));
    t.push_back('"');
    // Where a unit is larger than a pixel, the font is sized in pixels and
    // scaled down: renderers cope badly with fonts a fraction of a unit high.
    const double scale = frame.unitPixels > 1 ? frame.unitPixels : 1;
    const bool turned = degrees != 0 || stretch != 1 || scale != 1;
    // SVG applies the last transform first: the glyphs are scaled along their own baseline, then
    // turned, then moved to the position. Scaling after the turn would skew them.
    if (turned) {
        t.append(" transform=\"translate(");
        document.point(text.position);
        t.push_back(')');
        if (degrees != 0) {
            t.append("rotate(");
            putDecimal(t, degrees, 3);
            t.push_back(')');
        }
        if (stretch != 1 || scale != 1) {
            t.append("scale(");
            // At 4 pixels a unit and no stretch, both factors are 0.25 and the font size below is
            // multiplied by 4, so the drawn size is unchanged.
            putDecimal(t, stretch / scale, 4 + frame.format.decimals());
            t.push_back(' ');
            putDecimal(t, 1 / scale, 4 + frame.format.decimals());
            t.push_back(')');
        }
        t.push_back('"');
    } else {
        t.append(" x=\"");
        document.length(frame.u(text.position.x));
        t.append("\" y=\"");
        document.length(frame.v(text.position.y));
        t.push_back('"');
    }
    t.append(" font-size=\"");
    putDecimal(t, size * scale, scale != 1 ? 2 : frame.format.decimals() + 2);
    t.push_back('"');
    if (text.font.bold)
        t.append(" font-weight=\"bold\"");
    if (text.font.italic)
        t.append(" font-style=\"italic\"");
    t.append(" fill=\"");
    document.out.putColour(text.colour);
    // A reversed run keeps the text's own order for search and selection,
    // laid out right to left so that it ends where the drawn order starts.
    if (text.reversed)
        t.append("\" direction=\"rtl\" unicode-bidi=\"bidi-override\" text-anchor=\"end");
    t.append("\">");
    // A reversed run holding C, B, A is written as ABC.
    for (int32_t i = 0; i < text.count; ++i)
        putTextCharacter(t, text.characters[text.reversed ? text.count - 1 - i : i]);
    t.append("</text>\n");
}

}  // namespace cgmsvg
