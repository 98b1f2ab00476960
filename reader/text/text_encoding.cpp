/*
 * Turns the bytes of a text string into Unicode code points, and single code points into UTF-8.
 * With no character set listed, a string is read as code page 1252; otherwise the set at the
 * current index selects the UTF-8, UTF-16 or UCS-4 decoder, or the ISO 2022 one for everything
 * else. The ISO 2022 decoder can itself hand the rest of a string to one of the other three when
 * an escape sequence names a complete code. These four write through a Sink, which enforces the
 * capacity and the stop at NUL. Listed designations and escape sequences are classified by the
 * same helpers.
 */
#include "reader/text/text_encoding.h"

#include "reader/text/code_pages.h"

namespace {

constexpr uint8_t ESC = 0x1B, SHIFT_OUT = 0x0E, SHIFT_IN = 0x0F;
constexpr uint8_t FIRST_C1 = 0x80, FIRST_GR = 0xA0, FIRST_GL = 0x20, LAST_GL = 0x7F;
constexpr uint32_t BYTE_ORDER_MARK = 0xFEFF, SWAPPED_MARK = 0xFFFE;
constexpr uint32_t LAST_CODE_POINT = 0x10FFFF;
constexpr int32_t TYPE_94 = 0, TYPE_96 = 1, TYPE_COMPLETE = 4;

// ISO 2022 final bytes of the ISO 8859 parts' upper halves, part by part.
struct PartFinal {
    uint8_t final;
    uint8_t part;
};
// `part` is also the row upperCharacter takes from ISO_8859_UPPER_HALVES, so a part added here
// needs its row there. There is no part 12.
constexpr PartFinal ISO_8859_FINALS[] = {{'A', 1},  {'B', 2},  {'C', 3},  {'D', 4},  {'L', 5},
                                         {'G', 6},  {'F', 7},  {'H', 8},  {'M', 9},  {'V', 10},
                                         {'T', 11}, {'Y', 13}, {'_', 14}, {'b', 15}, {'f', 16}};

CharacterSet upperHalfOf(uint8_t final)
{
    for (const PartFinal& entry : ISO_8859_FINALS) {
        if (entry.final == final)
            return {CharacterSetKind::Iso8859, entry.part};
    }
    return {CharacterSetKind::Unknown, 0};
}

// The complete code a DOCS sequence's bytes after ESC % name.
CharacterSet completeCodeOf(const uint8_t* tail, int32_t length)
{
    // The ESC and % are already gone: ESC % G arrives as "G" alone, ESC % / G as the two bytes
    // "/G".
    if (length == 1 && tail[0] == 'G')
        return {CharacterSetKind::Utf8, 0};
    if (length != 2 || tail[0] != '/')
        return {CharacterSetKind::Unknown, 0};
    switch (tail[1]) {
        case 'G':
        case 'H':
        case 'I':
            return {CharacterSetKind::Utf8, 0};
        case '@':
        case 'C':
        case 'E':
        case 'J':
        case 'K':
        case 'L':
            return {CharacterSetKind::Utf16, 0};
        case 'A':
        case 'D':
        case 'F':
            return {CharacterSetKind::Ucs4, 0};
        default:
            return {CharacterSetKind::Unknown, 0};
    }
}

bool isIntermediate(uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}

// Where the string's characters go: at most `capacity`, none after a NUL.
struct Sink {
    uint32_t* out;
    int32_t capacity;
    int32_t count;
    bool ended;
};

// A full sink drops characters without setting `ended`, so the decoders walk on but `count` never
// passes `capacity`. Only a NUL ends the string early.
void put(Sink* sink, uint32_t codePoint)
{
    if (codePoint == 0)
        sink->ended = true;
    else if (sink->count < sink->capacity)
        sink->out[sink->count++] = codePoint;
}

// One UTF-8 character at `at`: its code point, or U+FFFD for the longest
// start of a sequence that cannot go on; returns the bytes it took.
int32_t utf8Character(const uint8_t* bytes, int32_t length, int32_t at, uint32_t* codePoint)
{
    const uint8_t lead = bytes[at];
    *codePoint = REPLACEMENT_CHARACTER;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int32_t following = 0;
    uint32_t value = 0;
    uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; they fall
    // to the last branch and are replaced one byte at a time.
    if (lead >= 0xC2 && lead <= 0xDF) {
        following = 1, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        following = 2, value = lead & 0x0Fu;
        // The narrowed second byte keeps out overlong forms after 0xE0 and surrogates after 0xED.
        // Below, it does the same for overlong forms after 0xF0 and for values past U+10FFFF after
        // 0xF4.
        low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        following = 3, value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    for (int32_t k = 1; k <= following; ++k) {
        if (at + k >= length)
            return k;
        const uint8_t next = bytes[at + k];
        // The byte that breaks a sequence is not consumed: E2 82 41 returns 2, giving U+FFFD, and
        // 41 is then read as "A".
        if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80)
            return k;
        // E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        value = value << 6 | (next & 0x3Fu);
    }
    *codePoint = value;
    return following + 1;
}

void decodeUtf8(const uint8_t* bytes, int32_t length, int32_t at, Sink* sink)
{
    // `at` may lie inside the string, after an escape sequence, so the byte order mark is looked
    // for there and not at the first byte.
    if (length - at >= 3 && bytes[at] == 0xEF && bytes[at + 1] == 0xBB && bytes[at + 2] == 0xBF)
        at += 3;
    while (at < length && !sink->ended) {
        uint32_t codePoint = 0;
        at += utf8Character(bytes, length, at, &codePoint);
        put(sink, codePoint);
    }
}

uint32_t unitAt(const uint8_t* bytes, int32_t at, bool littleEndian)
{
    return littleEndian ? static_cast<uint32_t>(bytes[at + 1] << 8 | bytes[at])
                        : static_cast<uint32_t>(bytes[at] << 8 | bytes[at + 1]);
}

void decodeUtf16(const uint8_t* bytes, int32_t length, int32_t at, Sink* sink)
{
    bool littleEndian = false;
    if (length - at >= 2) {
        const uint32_t first = unitAt(bytes, at, false);
        // Units are high byte first unless a mark says otherwise: bytes FF FE read that way give
        // 0xFFFE, so the rest is little-endian. Either mark is skipped, not stored.
        if (first == BYTE_ORDER_MARK || first == SWAPPED_MARK) {
            littleEndian = first == SWAPPED_MARK;
            at += 2;
        }
    }
    while (length - at >= 2 && !sink->ended) {
        uint32_t unit = unitAt(bytes, at, littleEndian);
        at += 2;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. If the second unit is not a
        // low surrogate it is left for the next turn, and the lone first one becomes U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && length - at >= 2) {
            const uint32_t next = unitAt(bytes, at, littleEndian);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                at += 2;
            }
        }
        put(sink, unit >= 0xD800 && unit <= 0xDFFF ? REPLACEMENT_CHARACTER : unit);
    }
    if (at < length && !sink->ended)
        put(sink, REPLACEMENT_CHARACTER);  // half a unit
}

void decodeUcs4(const uint8_t* bytes, int32_t length, int32_t at, Sink* sink)
{
    for (bool first = true; length - at >= 4 && !sink->ended; first = false, at += 4) {
        const uint32_t value = static_cast<uint32_t>(bytes[at]) << 24 |
                               static_cast<uint32_t>(bytes[at + 1]) << 16 |
                               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        // `continue` still runs the loop's step, so a leading mark is passed over; later in the
        // string the same value is an ordinary character.
        if (first && value == BYTE_ORDER_MARK)
            continue;
        put(sink,
            value > LAST_CODE_POINT || (value >= 0xD800 && value <= 0xDFFF) ? REPLACEMENT_CHARACTER : value);
    }
    if (at < length && !sink->ended)
        put(sink, REPLACEMENT_CHARACTER);
}

// A byte as code page 1252 has it, its unassigned bytes standing for themselves.
uint32_t windowsCharacter(uint8_t byte)
{
    // Only 0x80 to 0x9F need the table; elsewhere code page 1252 agrees with Unicode, so 0xE9 is
    // U+00E9 without a search.
    if (byte < FIRST_C1 || byte >= FIRST_GR)
        return byte;
    const CodePageTable& table = CODE_PAGE_TABLES[static_cast<int32_t>(CodePage::Cp1252)];
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.entries[i].bytes == byte)
            return table.entries[i].codePoint;
    }
    return byte;
}

// A string of a file that lists no character sets, byte for byte as code
// page 1252 has it: one code point a byte, up to its first NUL. The bulk of
// strings, so a loop of its own.
int32_t decodeWindows(const uint8_t* bytes, int32_t length, uint32_t* codePoints, int32_t capacity)
{
    // One byte gives one code point, so a single bound protects both buffers.
    const int32_t end = length < capacity ? length : capacity;
    int32_t count = 0;
    for (; count < end && bytes[count] != 0; ++count)
        codePoints[count] = bytes[count] < FIRST_C1 ? bytes[count] : windowsCharacter(bytes[count]);
    return count;
}

CharacterSet setAt(const CgmTextEncoding& encoding, int32_t index)
{
    // Indexes count from 1. One outside the list gives Unknown, which sends the string to the ISO
    // 2022 decoder.
    if (index >= 1 && index <= encoding.listedCount)
        return encoding.listed[index - 1];
    return {CharacterSetKind::Unknown, 0};
}

// The state of an 8-bit string: the sets designated as G0 and G1, the shift.
struct Iso2022 {
    CharacterSet g0, g1;
    CharacterSet fallbackUpper;  // the list's first 96-character set
    bool shifted;
};

// The set for bytes from 0xA0 up: G1 if it is an ISO 8859 part, else G0, else the list's first
// such part. With ASCII in G1 and part 5 in G0, byte 0xD0 is therefore looked up in part 5.
CharacterSet upperSet(const Iso2022& state)
{
    if (state.g1.kind == CharacterSetKind::Iso8859)
        return state.g1;
    if (state.g0.kind == CharacterSetKind::Iso8859)
        return state.g0;
    return state.fallbackUpper;
}

// `byte` must be at least 0xA0, or the table index goes negative. Without an ISO 8859 set the
// byte's own value is the code point, which is Latin-1.
uint32_t upperCharacter(const CharacterSet& set, uint8_t byte)
{
    if (set.kind != CharacterSetKind::Iso8859)
        return byte;
    const uint16_t codePoint = ISO_8859_UPPER_HALVES[set.part][byte - FIRST_GR];
    return codePoint != 0 ? codePoint : REPLACEMENT_CHARACTER;
}

// An escape sequence at `at` (its ESC): designations change `state`, a DOCS
// sequence gives the complete code the rest of the string is in. Returns the
// bytes it took.
int32_t readEscape(const uint8_t* bytes, int32_t length, int32_t at, Iso2022* state, CharacterSet* complete)
{
    int32_t end = at + 1;
    while (end < length && isIntermediate(bytes[end]))
        ++end;
    // With no intermediate only the ESC is taken, so in ESC A the "A" is still drawn. The result
    // is at least 1, which keeps the caller's loop moving.
    if (end >= length || end == at + 1)
        return end - at;  // cut short, or no intermediate: passed over
    const uint8_t kind = bytes[at + 1], final = bytes[end];
    const int32_t taken = end + 1 - at;
    if (kind == '%')
        *complete = completeCodeOf(bytes + at + 2, end + 1 - (at + 2));
    else if (kind == '(' && taken == 3)
        state->g0 = {CharacterSetKind::Ascii, 0};
    else if (kind == ')' && taken == 3)
        state->g1 = {CharacterSetKind::Ascii, 0};
    else if (kind == '-' && taken == 3)
        state->g1 = upperHalfOf(final);
    // A sequence with an intermediate but no meaning here is still taken whole, so its bytes are
    // not drawn as text.
    return taken;
}

void decodeIso2022(const CgmTextEncoding& encoding, const uint8_t* bytes, int32_t length, Sink* sink)
{
    // The state is built anew for each string, so shifts and designations made in one part of a
    // text do not carry into an appended part.
    Iso2022 state{setAt(encoding, encoding.index), setAt(encoding, encoding.alternate), {}, false};
    for (int32_t i = 0; i < encoding.listedCount; ++i) {
        if (encoding.listed[i].kind == CharacterSetKind::Iso8859) {
            state.fallbackUpper = encoding.listed[i];
            break;
        }
    }
    int32_t at = 0;
    while (at < length && !sink->ended) {
        const uint8_t byte = bytes[at];
        if (byte == ESC) {
            CharacterSet complete{};
            // `at` moves past the sequence before a complete code is acted on, so the chosen
            // decoder starts at the first byte after it. That decoder keeps the rest of the
            // string; there is no way back to ISO 2022.
            at += readEscape(bytes, length, at, &state, &complete);
            if (complete.kind == CharacterSetKind::Utf8)
                return decodeUtf8(bytes, length, at, sink);
            if (complete.kind == CharacterSetKind::Utf16)
                return decodeUtf16(bytes, length, at, sink);
            if (complete.kind == CharacterSetKind::Ucs4)
                return decodeUcs4(bytes, length, at, sink);
            continue;
        }
        ++at;
        if (byte == SHIFT_OUT || byte == SHIFT_IN) {
            state.shifted = byte == SHIFT_OUT;
        } else if (byte >= FIRST_GL && byte <= LAST_GL && state.shifted &&
                   state.g1.kind == CharacterSetKind::Iso8859) {
            // Adding 0x80 moves the byte to the upper half: with part 7 in G1, a shifted 0x41
            // becomes 0xC1, Greek capital alpha. Without an ISO 8859 part in G1 the shift changes
            // nothing.
            put(sink, upperCharacter(state.g1, static_cast<uint8_t>(byte + (FIRST_GR - FIRST_GL))));
        } else if (byte >= FIRST_GR) {
            put(sink, upperCharacter(upperSet(state), byte));
        } else {
            put(sink, windowsCharacter(byte));
        }
    }
}

}  // namespace

void cgmTextEncodingReset(CgmTextEncoding* encoding)
{
    *encoding = CgmTextEncoding{};
    encoding->index = 1;
    encoding->alternate = 1;
}

// Classifies a listed set from its type and designation bytes, with or without a leading ESC. The
// order of the tests matters: a complete code's tail can begin with "/", which further down marks
// a 96-character set.
CharacterSet cgmDesignatedSet(int32_t type, const uint8_t* tail, int32_t length)
{
    if (length > 0 && tail[0] == ESC)
        ++tail, --length;
    if (length < 1)
        return {CharacterSetKind::Unknown, 0};
    if (tail[0] == '%')
        return completeCodeOf(tail + 1, length - 1);
    if (type == TYPE_COMPLETE)
        return completeCodeOf(tail, length);
    const uint8_t first = tail[0], final = tail[length - 1];
    if (type == TYPE_96 || first == '-' || first == '.' || first == '/')
        return length <= 2 ? upperHalfOf(final) : CharacterSet{CharacterSetKind::Unknown, 0};
    if (type == TYPE_94 && length <= 2)
        return {CharacterSetKind::Ascii, 0};  // ASCII, or a national variant of ISO 646 taken as ASCII
    return {CharacterSetKind::Unknown, 0};
}

int32_t cgmDecodeText(const CgmTextEncoding& encoding, const uint8_t* bytes, int32_t length,
                      uint32_t* codePoints, int32_t capacity)
{
    if (encoding.listedCount == 0)
        return decodeWindows(bytes, length, codePoints, capacity);
    Sink sink{codePoints, capacity, 0, false};
    // The current index alone chooses the decoder; the alternate one matters only within ISO 2022.
    switch (setAt(encoding, encoding.index).kind) {
        case CharacterSetKind::Utf8:
            decodeUtf8(bytes, length, 0, &sink);
            break;
        case CharacterSetKind::Utf16:
            decodeUtf16(bytes, length, 0, &sink);
            break;
        case CharacterSetKind::Ucs4:
            decodeUcs4(bytes, length, 0, &sink);
            break;
        default:
            decodeIso2022(encoding, bytes, length, &sink);
    }
    return sink.count;
}

// Writes one code point and returns its byte count, or 0 with nothing written when it does not
// fit. No terminator is added. The code point must not exceed U+10FFFF.
int32_t cgmEncodeUtf8(uint32_t codePoint, char* out, int32_t capacity)
{
    const int32_t size = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    if (size > capacity)
        return 0;
    if (size == 1) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    constexpr uint8_t LEADS[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Filled from the last byte back, so what remains of the code point fits beside the lead's
    // marker bits: 0x20AC leaves AC, then 82, then 2, which gives the lead E2.
    for (int32_t k = size - 1; k > 0; --k, codePoint >>= 6)
        out[k] = static_cast<char>(0x80 | (codePoint & 0x3F));
    out[0] = static_cast<char>(LEADS[size] | codePoint);
    return size;
}
