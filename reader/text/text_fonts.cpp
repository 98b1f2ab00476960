/*
 * Turns a font name into a family, weight and slant by searching it for known words, and gives the
 * face name, vertical metrics and character advances that go with a family. A name is first
 * squeezed to bare letters and digits, then tried against the word lists in a fixed order; the
 * application settings, where there are any, may replace the result. Advances take a separate
 * path: family and weight pick a table once, and character codes are looked up in it. Nothing is
 * cached between calls, and the settings are fetched anew each time, so the font for a given name
 * follows the settings in force.
 */
#include "reader/text/text_fonts.h"

#include <cstring>
#include <string_view>

#include "reader/core/application_settings.h"

namespace {

constexpr int32_t FIRST_PRINTABLE = 0x20;
constexpr int32_t PRINTABLE = 95;  // 0x20 to 0x7E
constexpr float THOUSANDTHS = 1000.0f;
// Serves as the mean of a face without a table, so it becomes the advance of every character that
// is not wide.
constexpr float MONO_ADVANCE = 600;

// Advances of the characters 0x20 to 0x7E, thousandths of an em.
constexpr uint16_t SANS_ADVANCES[PRINTABLE] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584,
};
// Bold has its own widths because many letters are broader: "A" is 722 here against 667 in the
// regular table.
constexpr uint16_t SANS_BOLD_ADVANCES[PRINTABLE] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,
};
constexpr uint16_t SERIF_ADVANCES[PRINTABLE] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541,
};
constexpr uint16_t SERIF_BOLD_ADVANCES[PRINTABLE] = {
    250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278, 500, 500,  500,
    500, 500, 500, 500, 500, 500,  500, 333, 333, 570, 570, 570, 500, 930, 722, 667, 722, 722,  667,
    611, 778, 778, 389, 500, 778,  667, 944, 722, 778, 611, 778, 722, 556, 667, 722, 722, 1000, 722,
    722, 667, 333, 278, 333, 581,  500, 333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333,  556,
    278, 833, 556, 500, 556, 556,  444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394,  520,
};

// Means of the tables above, for the other bytes.
constexpr float SANS_MEAN = 527, SANS_BOLD_MEAN = 551, SERIF_MEAN = 510, SERIF_BOLD_MEAN = 535;

// Font names are compared squeezed: letters in lower case and digits, nothing else.
constexpr int32_t MAX_SQUEEZED = 64;

// Matching goes by `length`; the extra byte leaves room for a terminating zero after a full 64
// characters.
struct Squeezed {
    char text[MAX_SQUEEZED + 1];
    int32_t length;
};

// Dropping separators and case lets one word match many spellings: "Helvetica-BoldOblique" and
// "HELVETICA bold oblique" both become "helveticaboldoblique". The words searched for must be in
// the same squeezed form, hence "lettergothic".
Squeezed squeeze(const uint8_t* name, int32_t length)
{
    Squeezed squeezed{};
    // The limit counts kept characters, not bytes read, so separators use up none of it. A word
    // that lies beyond the 64th kept character has no effect on the choice.
    for (int32_t i = 0; i < length && squeezed.length < MAX_SQUEEZED; ++i) {
        const uint8_t c = name[i];
        if (c >= 'A' && c <= 'Z')
            squeezed.text[squeezed.length++] = static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            squeezed.text[squeezed.length++] = static_cast<char>(c);
    }
    return squeezed;
}

// A plain substring search, so a word is found in the middle of a longer one too: "demi" matches
// "demibold".
bool contains(const Squeezed& name, const char* word)
{
    int32_t wordLength = 0;
    while (word[wordLength] != '\0')
        ++wordLength;
    // The bound keeps every comparison within the name, and a word longer than the name is never
    // tried.
    for (int32_t start = 0; start + wordLength <= name.length; ++start) {
        int32_t matched = 0;
        while (matched < wordLength && name.text[start + matched] == word[matched])
            ++matched;
        if (matched == wordLength)
            return true;
    }
    return false;
}

template <int32_t N>
bool containsAny(const Squeezed& name, const char* const (&words)[N])
{
    for (const char* word : words) {
        if (contains(name, word))
            return true;
    }
    return false;
}

// These lists hold lower-case letters only, as squeezed names do; a capital or a hyphen in a word
// would keep it from ever matching.
constexpr const char* SYMBOL_WORDS[] = {"symbol", "greek", "dingbat", "math"};
constexpr const char* MONO_WORDS[] = {"courier", "mono", "typewriter", "lettergothic", "ocr"};
constexpr const char* SANS_WORDS[] = {"simplex",   "duplex", "cartographic", "sans",
                                      "helvetica", "arial",  "univers"};
constexpr const char* SERIF_WORDS[] = {"times",      "roman",   "serif",   "garamond", "bookman", "palatino",
                                       "schoolbook", "century", "complex", "triplex",  "gothic",  "script"};
constexpr const char* BOLD_WORDS[] = {"bold", "heavy", "black", "demi"};
// "script" is also among the serif words, so a name with it and no word of an earlier family comes
// out as serif italic.
constexpr const char* ITALIC_WORDS[] = {"italic", "oblique", "slant", "script"};

// The family a name's words choose; `known` false where no word does and the
// family is the fallback.
FontFamily familyOf(const Squeezed& name, bool* known)
{
    *known = true;
    // The order of the four tests decides names that hold words of several families.
    // "lettergothic" must meet the mono words before "gothic" makes it serif;
    // "hersheysimplexroman" and "sansserif" must meet the sans words before "roman" or "serif"
    // does.
    if (containsAny(name, SYMBOL_WORDS))
        return FontFamily::SYMBOL;
    if (containsAny(name, MONO_WORDS))
        return FontFamily::MONO;
    if (containsAny(name, SANS_WORDS))
        return FontFamily::SANS;
    if (containsAny(name, SERIF_WORDS))
        return FontFamily::SERIF;
    *known = false;
    return FontFamily::SANS;
}

// The generic family names of CSS that no word above chooses ("serif",
// "sans-serif" and "monospace" do).
bool genericFamily(const Squeezed& name, FontChoice* choice)
{
    // The whole name must be equal, unlike the substring search above: "cursive" is taken,
    // "cursive bold" is not. When neither name fits, `choice` is left as the caller filled it.
    const std::string_view text(name.text, static_cast<size_t>(name.length));
    if (text == "cursive")
        *choice = {FontFamily::SERIF, false, true};
    else if (text == "fantasy")
        *choice = {FontFamily::SANS, false, false};
    else
        return false;
    return true;
}

FontChoice choiceOf(const Squeezed& squeezed, bool* known)
{
    FontChoice choice = {familyOf(squeezed, known), containsAny(squeezed, BOLD_WORDS),
                         containsAny(squeezed, ITALIC_WORDS)};
    // Tried only after the words have failed, so a generic name can replace nothing but the sans
    // fallback.
    if (!*known)
        *known = genericFamily(squeezed, &choice);
    return choice;
}

bool sameKey(const CgmFontKey& a, const CgmFontKey& b)
{
    // Lengths are compared first, which also keeps memcmp within the text both keys have in
    // common.
    return a.length == b.length && std::memcmp(a.text, b.text, static_cast<size_t>(a.length)) == 0;
}

// The first entry with an equal key wins over later duplicates. The result points into `settings`
// and is null when no entry matches.
const CgmFontSubstitution* substitutionFor(const CgmApplicationSettings& settings, const CgmFontKey& key)
{
    for (int32_t i = 0; i < settings.substitutionCount; ++i) {
        if (sameKey(settings.substitutions[i].font, key))
            return &settings.substitutions[i];
    }
    return nullptr;
}

// A substitute keeps the weight and slant the metafile's own name asks for.
FontChoice substituted(FontChoice substitute, const FontChoice& own)
{
    // Weight and slant can only be added: an unknown "Foo Bold" with a regular serif substitute
    // gives bold serif, and a bold substitute stays bold for a regular name.
    substitute.bold = substitute.bold || own.bold;
    substitute.italic = substitute.italic || own.italic;
    return substitute;
}

// East Asian wide characters: Hangul jamo and syllables, CJK radicals to Yi
// (kana, ideographs, CJK punctuation), compatibility ideographs and forms,
// full-width forms.
bool isWide(uint32_t c)
{
    // The full-width range stops at U+FF60, because the half-width forms that follow are not one
    // em wide.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

// The generic CSS names are not consulted here: "cursive" gives upright sans, while
// cgmRecogniseFont gives serif italic.
FontChoice cgmChooseFont(const uint8_t* name, int32_t length)
{
    const Squeezed squeezed = squeeze(name, length);
    bool known = false;
    return {familyOf(squeezed, &known), containsAny(squeezed, BOLD_WORDS),
            containsAny(squeezed, ITALIC_WORDS)};
}

bool cgmRecogniseFont(const uint8_t* name, int32_t length, FontChoice* choice)
{
    bool known = false;
    *choice = choiceOf(squeeze(name, length), &known);
    return known;
}

FontChoice cgmFontForName(const uint8_t* name, int32_t length)
{
    const CgmApplicationSettings* settings = cgmApplicationSettings();
    if (settings == nullptr)
        return cgmChooseFont(name, length);
    FontChoice own{};
    // Needed before any substitution: `known` decides whether an unforced one applies, and `own`
    // supplies the weight and slant to carry over.
    const bool known = cgmRecogniseFont(name, length, &own);
    const CgmFontSubstitution* substitution = substitutionFor(*settings, cgmFontKey(name, length));
    // A forced substitution overrides even a recognised name; an unforced one only fills in for an
    // unknown name. Either goes ahead of the default font, which recognised names never get.
    if (substitution != nullptr && (substitution->forced || !known))
        return substituted(substitution->substitute, own);
    if (!known && settings->defaultFontGiven)
        return substituted(settings->defaultFont, own);
    return own;
}

// With no name there is no weight or slant to merge, so the default font is returned as it stands.
FontChoice cgmUnlistedFont()
{
    const CgmApplicationSettings* settings = cgmApplicationSettings();
    if (settings != nullptr && settings->defaultFontGiven)
        return settings->defaultFont;
    return FontChoice{FontFamily::SANS, false, false};
}

const char* cgmFaceName(FontFamily family)
{
    switch (family) {
        case FontFamily::SERIF:
            return "Times New Roman";
        case FontFamily::MONO:
            return "Courier New";
        case FontFamily::SYMBOL:
            return "Symbol";
        default:
            return "Arial";
    }
}

// The layout divides the text height by `capHeight` to get the em, so it must not be zero:
// capitals 10 units high in sans give 10 / 0.688, about 14.5 units to the em.
FaceMetrics cgmFaceMetrics(FontFamily family)
{
    switch (family) {
        case FontFamily::MONO:
            return {0.659f, 0.833f, 0.300f};
        case FontFamily::SERIF:
        case FontFamily::SYMBOL:
            return {0.655f, 0.891f, 0.216f};
        default:
            return {0.688f, 0.905f, 0.212f};
    }
}

namespace {

// The advances of a face: its table of printable ASCII, and the mean for
// the rest (all in thousandths of an em); a monospaced face has neither.
struct FaceAdvances {
    const uint16_t* table;  // null: monospaced
    float mean;
};

FaceAdvances faceAdvances(FontFamily family, bool bold)
{
    if (family == FontFamily::MONO)
        return {nullptr, MONO_ADVANCE};
    // Symbol borrows the serif widths, as it does the serif metrics above.
    const bool serif = family == FontFamily::SERIF || family == FontFamily::SYMBOL;
    if (serif)
        return bold ? FaceAdvances{SERIF_BOLD_ADVANCES, SERIF_BOLD_MEAN}
                    : FaceAdvances{SERIF_ADVANCES, SERIF_MEAN};
    return bold ? FaceAdvances{SANS_BOLD_ADVANCES, SANS_BOLD_MEAN} : FaceAdvances{SANS_ADVANCES, SANS_MEAN};
}

float advanceIn(const FaceAdvances& face, uint32_t code)
{
    // Tested before the table, so that wide characters take one em in a monospaced face as well.
    if (code >= 0x1100 && isWide(code))  // nothing below U+1100 is wide
        return 1.0f;
    if (face.table == nullptr)
        return face.mean / THOUSANDTHS;
    // For "A" (0x41) the index is 65 - 32 = 33, which in the regular sans table is 667, or 0.667
    // em. Control characters give a negative index and 0x7F gives 95, one past the end; both fall
    // to the mean.
    const int32_t index = static_cast<int32_t>(code) - FIRST_PRINTABLE;
    if (index < 0 || index >= PRINTABLE)
        return face.mean / THOUSANDTHS;
    return face.table[index] / THOUSANDTHS;
}

}  // namespace

float cgmCharacterAdvance(FontFamily family, bool bold, uint32_t code)
{
    return advanceIn(faceAdvances(family, bold), code);
}

void cgmCharacterAdvances(FontFamily family, bool bold, const uint32_t* codes, int32_t count, float* advances)
{
    // The face is the same for the whole run, so its table is picked once. `advances` must have
    // room for `count` values; a count of zero or less writes nothing.
    const FaceAdvances face = faceAdvances(family, bold);
    for (int32_t i = 0; i < count; ++i)
        advances[i] = advanceIn(face, codes[i]);
}
