#include "reader/text/text_layout.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float MIN_SLANT = 0.05f;       // sine of about 3 degrees
constexpr float FILL_TOLERANCE = 0.03f;  // a restricted text this close to its box's width is left as it is

struct Vector2 {
    float x, y;
};

float lengthOf(Vector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The frame's unit axes and the width factor the vectors' lengths give.
struct Frame {
    Vector2 along, up;
    float widthFactor;
    bool slanted;
};

Frame frameOf(const TextGeometry& g)
{
    Vector2 base{g.baseX, g.baseY}, up{g.upX, g.upY};
    float baseLength = lengthOf(base), upLength = lengthOf(up);
    const bool usable = std::isfinite(baseLength) && std::isfinite(upLength) && baseLength > 0 &&
                        upLength > 0 &&
                        std::fabs(base.x * up.y - base.y * up.x) > 1e-6f * baseLength * upLength;
    if (!usable)
        base = {1, 0}, up = {0, 1}, baseLength = upLength = 1;
    Frame frame{};
    frame.along = {base.x / baseLength, base.y / baseLength};
    frame.up = {up.x / upLength, up.y / upLength};
    if (frame.along.x * frame.up.y - frame.along.y * frame.up.x < 0)  // would mirror: lean back over the base
        frame.up = {-frame.up.x, -frame.up.y};
    frame.widthFactor = baseLength / upLength;
    frame.slanted = frame.along.x * frame.up.x + frame.along.y * frame.up.y > MIN_SLANT;
    return frame;
}

bool vertical(int32_t path)
{
    return path == TEXT_PATH_UP || path == TEXT_PATH_DOWN;
}

// Characters' places in the frame, before alignment, and the extent rectangle.
struct Extent {
    float left, right, bottom, top;
    float capTop, baseBottom;  // the cap line of the top character, the baseline of the bottom one
};

float fraction(float value)
{
    return std::isfinite(value) ? value : 0;
}

float alignX(const TextGeometry& g, const Extent& e)
{
    int32_t h = g.horizontal;
    if (h == ALIGN_NORMAL)
        h = g.path == TEXT_PATH_LEFT ? ALIGN_RIGHT : vertical(g.path) ? ALIGN_CENTRE : ALIGN_LEFT;
    switch (h) {
        case ALIGN_CENTRE:
            return (e.left + e.right) / 2;
        case ALIGN_RIGHT:
            return e.right;
        case ALIGN_CONTINUOUS_HORIZONTAL:
            return e.left + fraction(g.continuousHorizontal) * (e.right - e.left);
        default:
            return e.left;
    }
}

float alignY(const TextGeometry& g, const Extent& e, float height)
{
    int32_t v = g.vertical;
    if (v == ALIGN_NORMAL)
        v = g.path == TEXT_PATH_DOWN ? ALIGN_TOP : ALIGN_BASE;
    switch (v) {
        case ALIGN_TOP:
            return e.top;
        case ALIGN_CAP:
            return e.capTop;
        case ALIGN_HALF:
            return e.capTop - height / 2;
        case ALIGN_BOTTOM:
            return e.bottom;
        case ALIGN_CONTINUOUS_VERTICAL:
            return e.bottom + fraction(g.continuousVertical) * (e.top - e.bottom);
        default:
            return e.baseBottom;
    }
}

// How a restricted text is sized: its cap height, how much wider its
// characters are made, and what a justified one adds between them.
struct Sizing {
    float height;
    float stretch = 1;
    float extraGap = 0;
};

// Lays the characters out in the frame at the sizing's height; fx, fy get each
// character's place, the result is the extent.
Extent layOut(const TextGeometry& g, const Frame& frame, const float* advances, int32_t count,
              const Sizing& size, float* fx, float* fy)
{
    const float height = size.height, stretch = size.stretch;
    const float em = height / g.face.capHeight;
    const float widthScale = em * g.expansion * frame.widthFactor * stretch;
    // A restricted text squeezes its spacing along with its characters; the
    // spacing of a column follows the height alone.
    const float gap = g.spacing * height * (vertical(g.path) ? 1 : stretch) + size.extraGap;
    const float top = g.face.ascent * em, bottom = -g.face.descent * em;
    Extent e{0, 0, bottom, top, height, 0};
    if (!vertical(g.path)) {
        float pen = 0;
        for (int32_t k = 0; k < count; ++k) {
            // Path left puts the first character at the right end.
            const int32_t i = g.path == TEXT_PATH_LEFT ? count - 1 - k : k;
            fx[i] = pen, fy[i] = 0;
            pen += advances[i] * widthScale + (k + 1 < count ? gap : 0);
        }
        e.right = pen;
        return e;
    }
    const float pitch = top - bottom + gap;
    float widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const float width = advances[i] * widthScale;
        widest = std::fmax(widest, width);
        fx[i] = -width / 2;
        fy[i] = (g.path == TEXT_PATH_UP ? 1.0f : -1.0f) * static_cast<float>(i) * pitch;
    }
    const float run = count > 1 ? static_cast<float>(count - 1) * pitch : 0;
    e.left = -widest / 2, e.right = widest / 2;
    if (g.path == TEXT_PATH_UP)
        e.top += run, e.capTop += run;
    else
        e.bottom -= run, e.baseBottom -= run;
    return e;
}

// How a restricted text is fitted to its box: along a horizontal path its
// characters are made narrower or wider until the text is as long as the box is
// wide (its height is the box's, set by the caller), unless it comes within
// FILL_TOLERANCE of that already; along a vertical path the whole text shrinks
// until its column is no longer than the box is high and no wider than the box
// is wide.
float fitting(const TextGeometry& g, const Extent& e, float boxWidth, float boxHeight)
{
    const float acrossBox = std::fabs(boxWidth);
    if (!vertical(g.path)) {
        const float along = e.right - e.left;
        const float scale = acrossBox > 0 && along > 0 ? acrossBox / along : 1;
        return std::isfinite(scale) && std::fabs(scale - 1) > FILL_TOLERANCE ? scale : 1;
    }
    float scale = 1;
    const float along = e.top - e.bottom, box = std::fabs(boxHeight);
    if (box > 0 && along > box)
        scale = box / along;
    const float across = e.right - e.left;
    if (acrossBox > 0 && across * scale > acrossBox)
        scale = acrossBox / across;
    return scale;
}

bool measuresAll(int32_t type)
{
    return type == RESTRICTED_BOXED_ALL || type == RESTRICTED_ISOTROPIC_ALL;
}

// The factor that makes `extent` `box` long, 0 where either is none.
float factorTo(float box, float extent)
{
    const float factor = box > 0 && extent > 0 ? box / extent : 0;
    return std::isfinite(factor) ? factor : 0;
}

// A restricted text of a type other than basic, laid out as `size` with
// `count` characters to extent `e`, sized for its box. Both the extent's
// height and its width grow in proportion with the height; its width alone
// with the stretch.
Sizing sizedToBox(const TextGeometry& g, const Extent& e, const Sizing& size, int32_t count, float boxWidth,
                  float boxHeight)
{
    const float tall = measuresAll(g.restrictedType) ? e.top - e.bottom : e.capTop - e.baseBottom;
    const float wide = e.right - e.left;
    const float acrossBox = std::fabs(boxWidth);
    const float sx = factorTo(acrossBox, wide), sy = factorTo(std::fabs(boxHeight), tall);
    Sizing sized = size;
    if (g.restrictedType == RESTRICTED_BOXED_CAP || g.restrictedType == RESTRICTED_BOXED_ALL) {
        if (sy > 0)
            sized.height *= sy;
        if (sx > 0)
            sized.stretch = sx / (sy > 0 ? sy : 1);
        return sized;
    }
    const float scale = sx > 0 && sy > 0 ? std::fmin(sx, sy) : sx > 0 ? sx : sy > 0 ? sy : 1;
    sized.height *= scale;
    if (g.restrictedType == RESTRICTED_JUSTIFIED && !vertical(g.path) && count > 1 && scale < sx)
        sized.extraGap = (acrossBox - wide * scale) / static_cast<float>(count - 1);
    return sized;
}

}  // namespace

int32_t cgmEscapementOf(float x, float y)
{
    int32_t tenths = static_cast<int32_t>(std::lround(std::atan2(y, x) * 1800 / PI));
    if (tenths < 0)
        tenths += 3600;
    return tenths % 3600;
}

void cgmLayOutText(const TextGeometry& geometry, const float* advances, int32_t count, float x, float y,
                   float boxWidth, float boxHeight, TextPlacement* placement)
{
    if (count > MAX_LAID_CHARACTERS)
        count = MAX_LAID_CHARACTERS;
    if (count < 0)
        count = 0;
    const Frame frame = frameOf(geometry);
    placement->escapement = cgmEscapementOf(frame.along.x, frame.along.y);
    placement->slanted = frame.slanted;

    Sizing size{geometry.height};
    Extent extent = layOut(geometry, frame, advances, count, size, placement->x, placement->y);
    if ((boxWidth != 0 || boxHeight != 0) && geometry.restrictedType != RESTRICTED_BASIC) {
        size = sizedToBox(geometry, extent, size, count, boxWidth, boxHeight);
        extent = layOut(geometry, frame, advances, count, size, placement->x, placement->y);
    } else if (boxWidth != 0 || boxHeight != 0) {
        const float scale = fitting(geometry, extent, boxWidth, boxHeight);
        if (scale != 1) {
            if (vertical(geometry.path))
                size.height *= scale;
            else
                size.stretch = scale;
            extent = layOut(geometry, frame, advances, count, size, placement->x, placement->y);
        }
    }
    placement->runs = !vertical(geometry.path) && geometry.spacing == 0 && size.extraGap == 0;
    placement->height = size.height;
    placement->stretch = size.stretch * geometry.expansion * frame.widthFactor;

    const float ax = alignX(geometry, extent), ay = alignY(geometry, extent, size.height);
    for (int32_t i = 0; i < count; ++i) {
        const float fx = placement->x[i] - ax, fy = placement->y[i] - ay;
        placement->x[i] = x + fx * frame.along.x + fy * frame.up.x;
        placement->y[i] = y + fx * frame.along.y + fy * frame.up.y;
    }
}
