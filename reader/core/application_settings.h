// What an application configuration asks of every load: font substitutions,
// the font drawn where a metafile's font cannot be mapped, and the values the
// stroke and restricted text attributes start from before a metafile sets them.
//
// The record is the module's own, never part of the host's interface: a tool
// sets it before it loads anything and leaves it untouched while loads run, so
// that loads on several threads read it at once. Without one (the default)
// every load is as ISO 8632-1's defaults and the reader's font table say.
#pragma once

#include <cstdint>

#include "reader/text/text_fonts.h"

constexpr int32_t CGM_FONT_KEY_CAPACITY = 64;  // normalised font names are cut to this

// A font name as the configuration compares it: ASCII letters in lower case,
// spaces, tabs, hyphens and underscores left out, everything else kept.
struct CgmFontKey {
    char text[CGM_FONT_KEY_CAPACITY];
    int32_t length;
};

// One substitution: a metafile font whose key is `font` is drawn as `substitute`
// (the first available font of its list, already resolved), when the reader
// does not know the font itself or whenever `forced`.
struct CgmFontSubstitution {
    CgmFontKey font;
    FontChoice substitute;
    bool forced;
};

// A cap and dash cap, or a join, of 0 leaves the attribute's own default
// (unspecified); otherwise the indicator of ISO 8632-1 (cap 2 butt, 3 round,
// 4 square; dash cap 2 butt, 3 match; join 2 mitre, 3 round, 4 bevel).
struct CgmStrokeDefaults {
    int32_t cap;
    int32_t dashCap;
    int32_t join;
};

struct CgmApplicationSettings {
    const CgmFontSubstitution* substitutions;
    int32_t substitutionCount;
    bool defaultFontGiven;
    FontChoice defaultFont;  // for fonts the reader does not know and nothing substitutes
    CgmStrokeDefaults line, edge;
    int32_t restrictedTextType;  // 0: ISO 8632-1's default (basic); otherwise 1 to 6
};

// The settings every later load uses; nullptr for none. Called before loads
// run, never while one does.
void cgmSetApplicationSettings(const CgmApplicationSettings* settings);

// The settings in force, or nullptr.
const CgmApplicationSettings* cgmApplicationSettings();

// The key of the `length` bytes of `name`.
CgmFontKey cgmFontKey(const uint8_t* name, int32_t length);
