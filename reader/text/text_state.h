// The reader's text state: the text attributes of ISO 8632-1 that shape a text
// (font list and index, orientation, path, alignment, expansion, spacing), how
// its strings are coded, the
// text being assembled from a TEXT or RESTRICTED TEXT and the APPEND TEXTs that
// continue it.
#pragma once

#include <cstdint>

#include "host/vector_records.h"
#include "reader/text/text_encoding.h"
#include "reader/text/text_fonts.h"
#include "reader/text/text_layout.h"

constexpr int32_t MAX_LISTED_FONTS = 256;  // FONT LIST names past these draw in the first family
constexpr int32_t MAX_TEXT_PIECES = 32;    // parts of one text with their own font or colour

// A stretch of the assembled text in one font and colour.
struct TextPiece {
    int32_t first;  // its first character
    FontChoice font;
    PackedRgb colour;
};

struct CgmTextState {
    // Attributes.
    float charHeight;   // the last CHARACTER HEIGHT, VDC units
    int32_t fontIndex;  // TEXT FONT INDEX, 1 after the reset
    FontChoice listed[MAX_LISTED_FONTS];
    int32_t listedCount;  // FONT LIST names taken, 0: no list
    float expansion, spacing;
    float upX, upY, baseX, baseY;
    int32_t path, horizontal, vertical;
    float continuousHorizontal, continuousVertical;
    int32_t restrictedType;    // RESTRICTED TEXT TYPE
    CgmTextEncoding encoding;  // how strings are coded

    // The text under assembly; `open` while its last part was not final.
    bool open;
    bool restricted;
    float x, y, boxWidth, boxHeight, height;
    TextGeometry geometry;
    uint32_t characters[MAX_LAID_CHARACTERS];  // Unicode code points
    int32_t count;
    TextPiece pieces[MAX_TEXT_PIECES];
    int32_t pieceCount;
};

// The state after the reset: ISO 8632-1's defaults, nothing assembled.
void cgmTextReset(CgmTextState* text);
