// The faces the reader's texts are drawn in, and what their layout knows of them.
//
// A metafile names its fonts (FONT LIST) in whatever words its producer uses:
// PostScript names ("Helvetica-BoldOblique", "TIMES-ROMAN", "Courier"), Hershey
// names ("Hershey/Simplex_Roman", "HERSHEY:COMPLEX-ITALIC"), plain words
// ("times_roman", "Helvetica Bold"). Each is taken to one of four families,
// with its weight and slant, and the family to a face every renderer has:
//
// | Family | Names that choose it (any case, any separators)                   | Face            |
// |--------|-------------------------------------------------------------------|-----------------|
// | symbol | symbol, greek, dingbats, math                                     | Symbol          |
// | mono   | courier, mono, typewriter, letter gothic, ocr                     | Courier New     |
// | serif  | times, roman, serif, garamond, bookman, palatino, schoolbook,     | Times New Roman |
// |        | century, Hershey complex, triplex, gothic, script                 |                 |
// | sans   | everything else: helvetica, arial, univers, Hershey simplex,      | Arial           |
// |        | duplex and cartographic, and names not known at all               |                 |
//
// Hershey simplex, duplex and cartographic strokes are of even width and come
// closest to a sans face; "roman" in a Hershey name is the alphabet, not the
// family. "bold", "heavy", "black" and "demi" make the weight bold; "italic",
// "oblique", "slanted" and Hershey script make the face italic. The faces are
// the Windows names that fontconfig answers with Liberation Sans, Serif and
// Mono (metric twins of Arial, Times New Roman and Courier New), so the cairo,
// GDI, SVG and PDF renderings all draw the same shapes.
//
// The layout needs each character's advance without any access to the font:
// the reader uses the advance widths of the standard Helvetica, Times and
// Courier metrics (the same numbers as Arial, Times New Roman, Courier New and
// the Liberation faces), in thousandths of an em, for the printable ASCII
// characters, one em for East Asian wide characters, and the family's mean
// advance for every other character. A text's
// height is the height of its capitals; each family's cap height, ascent and
// descent, in ems, turn it into the em and the character body.
#pragma once

#include <cstdint>

enum class FontFamily : uint8_t { SANS, SERIF, MONO, SYMBOL };

struct FontChoice {
    FontFamily family;
    bool bold;
    bool italic;
};

// The family, weight and slant a font name of `length` bytes chooses.
FontChoice cgmChooseFont(const uint8_t* name, int32_t length);

// Whether a name of `length` bytes is one of the reader's faces: a word of the
// table above, or a generic family of CSS (serif, sans-serif, monospace,
// cursive: serif italic, fantasy: sans); `choice` is what it chooses either way.
bool cgmRecogniseFont(const uint8_t* name, int32_t length, FontChoice* choice);

// The font drawn for a FONT LIST name: as cgmChooseFont chooses, unless the
// application settings (reader/core/application_settings.h) substitute it or,
// for a name the reader does not recognise, give a default font.
FontChoice cgmFontForName(const uint8_t* name, int32_t length);

// The font of a text whose font index names no FONT LIST entry: the settings'
// default font, or sans.
FontChoice cgmUnlistedFont();

// The face drawn for a family: "Arial", "Times New Roman", "Courier New" or "Symbol".
const char* cgmFaceName(FontFamily family);

struct FaceMetrics {
    float capHeight;  // of the face's capitals, ems
    float ascent;     // top line above the baseline, ems
    float descent;    // bottom line below the baseline, ems (positive)
};

FaceMetrics cgmFaceMetrics(FontFamily family);

// The advance of the character `codePoint` (Unicode) in ems: East Asian wide
// characters (ideographs, kana, Hangul, full-width forms) are one em.
float cgmCharacterAdvance(FontFamily family, bool bold, uint32_t codePoint);
// The advances of `count` characters in one face, as cgmCharacterAdvance gives them.
void cgmCharacterAdvances(FontFamily family, bool bold, const uint32_t* codePoints, int32_t count,
                          float* advances);
