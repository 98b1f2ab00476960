// How a metafile's strings are coded, and their decoding into Unicode code
// points.
//
// CHARACTER SET LIST designates character sets by the tails of their ISO 2022
// designation sequences; CHARACTER SET INDEX and ALTERNATE CHARACTER SET
// INDEX pick the sets in use (G0 and G1). Recognised:
// - 94-character sets (type 0, tails "B", "(B", "@", ...): ASCII in GL;
// - 96-character sets (type 1, tails "A" or "-A" ...): the upper halves of
//   ISO 8859-1 ("A"), -2 ("B"), -3 ("C"), -4 ("D"), -5 Cyrillic ("L"), -6
//   Arabic ("G"), -7 Greek ("F"), -8 Hebrew ("H"), -9 ("M"), -10 ("V"), -11
//   Thai ("T"), -13 ("Y"), -14 ("_"), -15 ("b"), -16 ("f");
// - complete codes (type 4, DOCS tails): UTF-8 ("%G", "%/G", "%/H", "%/I"),
//   UTF-16 and UCS-2 ("%/@", "%/C", "%/E", "%/J", "%/K", "%/L"), UCS-4
//   ("%/A", "%/D", "%/F").
// An 8-bit string takes GL (0x20 to 0x7F) from G0 (G1 after a shift out,
// 0x0E, until a shift in, 0x0F) and GR (0xA0 to 0xFF) from the 96-character
// set of G1, or of G0 when G1 is none; 0x80 to 0x9F, and everything where no
// list was given or the set in use is unknown, keep the meaning of code page
// 1252, byte for byte as before. Inside a string, ESC % G (or ESC % / G, H,
// I) switches to UTF-8 and ESC % / J, K, L (or @, C, E) to UTF-16 for the
// rest of it; ESC ( F and ESC - F designate G0 and G1.
// UTF-16 is big-endian unless a byte order mark (FF FE) says little-endian;
// a leading mark of either order, and UTF-8's, is dropped. A malformed UTF-8
// or UTF-16 sequence is U+FFFD. A string ends at its first NUL character.
#pragma once

#include <cstdint>

enum class CharacterSetKind : uint8_t { Unknown, Ascii, Iso8859, Utf8, Utf16, Ucs4 };

struct CharacterSet {
    CharacterSetKind kind;
    uint8_t part;  // of ISO 8859
};

constexpr int32_t MAX_CHARACTER_SETS = 32;  // CHARACTER SET LIST entries past these are passed over
constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct CgmTextEncoding {
    CharacterSet listed[MAX_CHARACTER_SETS];
    int32_t listedCount;  // 0: no list, strings are read byte for byte
    int32_t index;        // CHARACTER SET INDEX, 1 after the reset
    int32_t alternate;    // ALTERNATE CHARACTER SET INDEX, 1 after the reset
    int32_t announcer;    // CHARACTER CODING ANNOUNCER, kept as given
};

void cgmTextEncodingReset(CgmTextEncoding* encoding);

// The set a CHARACTER SET LIST entry of `type` with designation tail `tail` names.
CharacterSet cgmDesignatedSet(int32_t type, const uint8_t* tail, int32_t length);

// Decodes the `length` bytes of a string in `encoding` into at most
// `capacity` code points; returns how many it gave.
int32_t cgmDecodeText(const CgmTextEncoding& encoding, const uint8_t* bytes, int32_t length,
                      uint32_t* codePoints, int32_t capacity);

// Appends `codePoint` to `out` as UTF-8 (1 to 4 bytes) if it fits in
// `capacity`; returns the bytes written, 0 when it did not fit.
int32_t cgmEncodeUtf8(uint32_t codePoint, char* out, int32_t capacity);
