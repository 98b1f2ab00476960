// Where a text's characters go, as ISO 8632-1 lays them out: along the text path
// in the frame of the character orientation, the whole text extent placed so
// that its alignment point lies on the text position, and a restricted text
// fitted into its box.
//
// The frame: x runs along the character base vector, y along the character up
// vector (a vector along the base that leans towards the up vector by more than
// a few degrees makes the text slanted; an up vector on the wrong side of the
// base, which would mirror the characters, is taken on the right side). The
// character height is the height of the capitals along y; the width of every
// character is its advance times the em, times the expansion factor, times the
// ratio of the base vector's length to the up vector's. CHARACTER SPACING adds
// its fraction of the height between neighbouring characters.
//
// The text extent rectangle, in the frame, with the baseline of the first
// character at y = 0:
// - path right and left: the characters side by side (left: the first at the
//   right end), from the bottom line to the top line of the face;
// - path up and down: each character centred on x = 0, one above the other
//   (up: the first at the bottom) one character body plus the spacing apart;
//   as wide as the widest character.
// Alignment points: left, centre, right and continuous (0 left to 1 right)
// across the rectangle; top and bottom its edges, continuous 0 bottom to 1 top;
// cap, half and base the cap line, half of it and the baseline of the top
// character (cap, half) or the bottom character (base). NORMAL is left/base for
// path right, right/base for left, centre/base for up and centre/top for down.
//
// The layout is computed without the font: the advances come from
// reader/text/text_fonts.h, so a renderer whose advances differ by a little places
// the characters of a single run by its own advances from the run's start.
#pragma once

#include <cstdint>

#include "reader/text/text_fonts.h"

constexpr int32_t TEXT_PATH_RIGHT = 0, TEXT_PATH_LEFT = 1, TEXT_PATH_UP = 2, TEXT_PATH_DOWN = 3;
constexpr int32_t ALIGN_NORMAL = 0;
constexpr int32_t ALIGN_LEFT = 1, ALIGN_CENTRE = 2, ALIGN_RIGHT = 3, ALIGN_CONTINUOUS_HORIZONTAL = 4;
constexpr int32_t ALIGN_TOP = 1, ALIGN_CAP = 2, ALIGN_HALF = 3, ALIGN_BASE = 4, ALIGN_BOTTOM = 5,
                  ALIGN_CONTINUOUS_VERTICAL = 6;
constexpr int32_t MAX_LAID_CHARACTERS = 254;
// RESTRICTED TEXT TYPE: how a restricted text fills its box.
constexpr int32_t RESTRICTED_BASIC = 1, RESTRICTED_BOXED_CAP = 2, RESTRICTED_BOXED_ALL = 3,
                  RESTRICTED_ISOTROPIC_CAP = 4, RESTRICTED_ISOTROPIC_ALL = 5, RESTRICTED_JUSTIFIED = 6;

struct TextGeometry {
    float height = 0;  // of the capitals, VDC units
    float expansion = 1;
    float spacing = 0;  // a fraction of the height
    float upX = 0, upY = 1, baseX = 1, baseY = 0;
    int32_t path = TEXT_PATH_RIGHT;
    int32_t horizontal = ALIGN_NORMAL, vertical = ALIGN_NORMAL;
    float continuousHorizontal = 0, continuousVertical = 0;
    FaceMetrics face = cgmFaceMetrics(FontFamily::SANS);
    int32_t restrictedType = RESTRICTED_BASIC;
};

struct TextPlacement {
    float height;        // of the capitals, after a restricted text's fitting
    int32_t escapement;  // direction of the baseline, tenths of a degree, 0 to 3599
    bool slanted;        // the up vector leans forward
    float stretch;       // how much wider than the face's own the characters are
    // The characters sit at their (stretched) advances along a horizontal
    // path, so a run of them may be drawn as one text from its first (path
    // right) or last (path left) character's place.
    bool runs;
    float x[MAX_LAID_CHARACTERS];  // where each character's baseline starts, VDC
    float y[MAX_LAID_CHARACTERS];
};

// Lays out `count` characters (at most MAX_LAID_CHARACTERS) whose advances in
// ems are `advances`, for a text at (`x`, `y`). A box width or height other
// than 0 restricts the text to its box, as its restricted text type says:
// - basic: along a horizontal path it fills the box (its height is the box's,
//   which the caller gives; its characters are made narrower or wider until it
//   is as long as the box is wide, unless it is within 3 % of that already);
//   along a vertical path it shrinks until it is no longer than the box is high
//   nor wider than it is wide;
// - boxed: scaled in height and apart in width until its extent is the box,
//   from the cap line (cap) or the top line (all) down to the baseline or the
//   bottom line;
// - isotropic: scaled alike in both until it fills one side of the box and
//   fits the other, measured as boxed;
// - justified: as isotropic cap, and along a horizontal path its characters
//   spread apart until it is as long as the box is wide.
// A side of the box that is 0 leaves the text's size in that direction.
void cgmLayOutText(const TextGeometry& geometry, const float* advances, int32_t count, float x, float y,
                   float boxWidth, float boxHeight, TextPlacement* placement);

// The escapement (tenths of a degree, 0 to 3599) of a baseline running along (x, y).
int32_t cgmEscapementOf(float x, float y);
