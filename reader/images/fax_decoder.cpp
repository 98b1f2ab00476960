#include "reader/images/fax_decoder.h"

#include <array>
#include <cstring>

namespace {

// ---- code tables -------------------------------------------------------------
// The codes of ITU-T T.4 (tables 1, 2 and 3, shared by T.6), each a string of
// bits and what it stands for: a run length, or one of the values below.

constexpr int16_t CODE_EOL = -1;        // 000000000001
constexpr int16_t CODE_EXTENSION = -2;  // the prefix of an extension (uncompressed mode)

struct FaxCode {
    const char* bits;
    int16_t value;
};

// clang-format off
// Terminating codes of white runs 0 to 63, make-up codes of 64 to 1728.
constexpr FaxCode WHITE_CODES[] = {
    {"00110101", 0}, {"000111", 1}, {"0111", 2}, {"1000", 3}, {"1011", 4},
    {"1100", 5}, {"1110", 6}, {"1111", 7}, {"10011", 8}, {"10100", 9},
    {"00111", 10}, {"01000", 11}, {"001000", 12}, {"000011", 13}, {"110100", 14},
    {"110101", 15}, {"101010", 16}, {"101011", 17}, {"0100111", 18}, {"0001100", 19},
    {"0001000", 20}, {"0010111", 21}, {"0000011", 22}, {"0000100", 23}, {"0101000", 24},
    {"0101011", 25}, {"0010011", 26}, {"0100100", 27}, {"0011000", 28}, {"00000010", 29},
    {"00000011", 30}, {"00011010", 31}, {"00011011", 32}, {"00010010", 33}, {"00010011", 34},
    {"00010100", 35}, {"00010101", 36}, {"00010110", 37}, {"00010111", 38}, {"00101000", 39},
    {"00101001", 40}, {"00101010", 41}, {"00101011", 42}, {"00101100", 43}, {"00101101", 44},
    {"00000100", 45}, {"00000101", 46}, {"00001010", 47}, {"00001011", 48}, {"01010010", 49},
    {"01010011", 50}, {"01010100", 51}, {"01010101", 52}, {"00100100", 53}, {"00100101", 54},
    {"01011000", 55}, {"01011001", 56}, {"01011010", 57}, {"01011011", 58}, {"01001010", 59},
    {"01001011", 60}, {"00110010", 61}, {"00110011", 62}, {"00110100", 63}, {"11011", 64},
    {"10010", 128}, {"010111", 192}, {"0110111", 256}, {"00110110", 320}, {"00110111", 384},
    {"01100100", 448}, {"01100101", 512}, {"01101000", 576}, {"01100111", 640}, {"011001100", 704},
    {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600}, {"011000", 1664},
    {"010011011", 1728},
};

// Terminating codes of black runs 0 to 63, make-up codes of 64 to 1728.
constexpr FaxCode BLACK_CODES[] = {
    {"0000110111", 0}, {"010", 1}, {"11", 2}, {"10", 3},
    {"011", 4}, {"0011", 5}, {"0010", 6}, {"00011", 7},
    {"000101", 8}, {"000100", 9}, {"0000100", 10}, {"0000101", 11},
    {"0000111", 12}, {"00000100", 13}, {"00000111", 14}, {"000011000", 15},
    {"0000010111", 16}, {"0000011000", 17}, {"0000001000", 18}, {"00001100111", 19},
    {"00001101000", 20}, {"00001101100", 21}, {"00000110111", 22}, {"00000101000", 23},
    {"00000010111", 24}, {"00000011000", 25}, {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64}, {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Make-up codes of 1792 to 2560 for either colour; EOL; the one-dimensional extension.
constexpr FaxCode COMMON_RUN_CODES[] = {
    {"00000001000", 1792}, {"00000001100", 1856}, {"00000001101", 1920}, {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", CODE_EOL}, {"000000001", CODE_EXTENSION},
};

// The modes of two-dimensional coding (table 4 of T.4).
enum Mode : int16_t { PASS = 0, HORIZONTAL = 1, VERTICAL_0 = 5 };  // vertical k: VERTICAL_0 + k, k in -3..3

constexpr FaxCode MODE_CODES[] = {
    {"0001", PASS}, {"001", HORIZONTAL}, {"1", VERTICAL_0}, {"011", VERTICAL_0 + 1},
    {"000011", VERTICAL_0 + 2}, {"0000011", VERTICAL_0 + 3}, {"010", VERTICAL_0 - 1}, {"000010", VERTICAL_0 - 2},
    {"0000010", VERTICAL_0 - 3}, {"0000001", CODE_EXTENSION}, {"000000000001", CODE_EOL},
};
// clang-format on

// Tables indexed by the next PEEK_BITS bits: every code is at most that long.
constexpr int32_t PEEK_BITS = 13;
constexpr int32_t PEEK_SIZE = 1 << PEEK_BITS;

struct FaxEntry {
    int16_t value;
    uint8_t length;  // 0: the bits start no code
};

struct CodeTable {
    std::array<FaxEntry, PEEK_SIZE> entries;
    bool prefixFree;  // no code is the start of another (a typo in a table shows here)
};

constexpr bool addCodes(CodeTable* table, const FaxCode* codes, int32_t count)
{
    for (int32_t c = 0; c < count; ++c) {
        int32_t length = 0, bits = 0;
        for (const char* b = codes[c].bits; *b != '\0'; ++b, ++length)
            bits = bits << 1 | (*b == '1' ? 1 : 0);
        if (length == 0 || length > PEEK_BITS)
            return false;
        const int32_t first = bits << (PEEK_BITS - length), span = 1 << (PEEK_BITS - length);
        for (int32_t i = first; i < first + span; ++i) {
            if (table->entries[i].length != 0)
                return false;
            table->entries[i] = {codes[c].value, static_cast<uint8_t>(length)};
        }
    }
    return true;
}

template <size_t N, size_t M>
constexpr CodeTable codeTable(const FaxCode (&codes)[N], const FaxCode (&more)[M])
{
    CodeTable table = {};
    table.prefixFree = addCodes(&table, codes, N) && addCodes(&table, more, M);
    return table;
}

template <size_t N>
constexpr CodeTable codeTable(const FaxCode (&codes)[N])
{
    CodeTable table = {};
    table.prefixFree = addCodes(&table, codes, N);
    return table;
}

constexpr CodeTable WHITE_TABLE = codeTable(WHITE_CODES, COMMON_RUN_CODES);
constexpr CodeTable BLACK_TABLE = codeTable(BLACK_CODES, COMMON_RUN_CODES);
constexpr CodeTable MODE_TABLE = codeTable(MODE_CODES);
static_assert(WHITE_TABLE.prefixFree && BLACK_TABLE.prefixFree && MODE_TABLE.prefixFree);

// ---- bits --------------------------------------------------------------------

struct BitReader {
    const uint8_t* data;
    int64_t endBit;
    int64_t bit;
};

// The next PEEK_BITS bits, zeros past the end.
int32_t peek(const BitReader& reader)
{
    const int64_t byte = reader.bit >> 3;
    const int64_t length = reader.endBit >> 3;
    uint32_t window = 0;
    for (int64_t i = byte; i < byte + 3; ++i)
        window = window << 8 | (i < length ? reader.data[i] : 0u);
    return static_cast<int32_t>(window >> (24 - PEEK_BITS - (reader.bit & 7)) & (PEEK_SIZE - 1));
}

int32_t bitAt(const BitReader& reader, int64_t bit)
{
    return reader.data[bit >> 3] >> (7 - (bit & 7)) & 1;
}

bool restIsZero(const BitReader& reader)
{
    for (int64_t bit = reader.bit; bit < reader.endBit; ++bit)
        if (bitAt(reader, bit) != 0)
            return false;
    return true;
}

// Reads the code at the reader from `table` into `value`.
FaxFault readCode(BitReader* reader, const CodeTable& table, int16_t* value)
{
    const FaxEntry entry = table.entries[peek(*reader)];
    const int64_t left = reader->endBit - reader->bit;
    if (entry.length > left || (entry.length == 0 && left < PEEK_BITS))
        return FaxFault::EndsEarly;  // the data ends inside the code
    if (entry.length == 0)
        return restIsZero(*reader) ? FaxFault::EndsEarly : FaxFault::UnknownCode;
    reader->bit += entry.length;
    *value = entry.value;
    return FaxFault::None;
}

// Whether an EOL (fill bits of 0, then 000000000001) starts at the reader;
// reads it when it does.
bool readEol(BitReader* reader)
{
    constexpr int32_t EOL_ZEROS = 11;
    int64_t bit = reader->bit;
    while (bit < reader->endBit && bitAt(*reader, bit) == 0)
        ++bit;
    if (bit >= reader->endBit || bit - reader->bit < EOL_ZEROS)
        return false;
    reader->bit = bit + 1;
    return true;
}

// ---- rows of changes ---------------------------------------------------------
// A row as the positions where its colour changes, the first to black, in
// increasing order, followed by SENTINELS entries of the row's width.

constexpr int32_t SENTINELS = 3;

struct ChangeRow {
    int32_t* at;
    int32_t count;
    int32_t capacity;  // entries, sentinels included
};

enum Colour : int32_t { WHITE = 0, BLACK = 1 };

// Records a change at `position`; one at the end of the row is none, and one
// where the row last changed takes that change back (a run of no cells).
FaxFault addChange(ChangeRow* row, int32_t position, int32_t columns)
{
    if (position >= columns)
        return FaxFault::None;
    if (row->count > 0 && row->at[row->count - 1] == position) {
        --row->count;
        return FaxFault::None;
    }
    if (row->count + SENTINELS >= row->capacity)
        return FaxFault::OutsideRow;
    row->at[row->count++] = position;
    return FaxFault::None;
}

void endRow(ChangeRow* row, int32_t columns)
{
    for (int32_t i = 0; i < SENTINELS; ++i)
        row->at[row->count + i] = columns;
}

// Reads one run: make-up codes, then a terminating code; at most `room` cells.
FaxFault readRun(BitReader* reader, Colour colour, int64_t room, int32_t* run)
{
    const CodeTable& table = colour == WHITE ? WHITE_TABLE : BLACK_TABLE;
    int64_t total = 0;
    for (;;) {
        int16_t value = 0;
        const FaxFault fault = readCode(reader, table, &value);
        if (fault != FaxFault::None)
            return fault;
        if (value == CODE_EXTENSION)
            return FaxFault::Extension;
        if (value == CODE_EOL)
            return FaxFault::UnknownCode;  // a row cut short
        total += value;
        if (total > room)
            return FaxFault::OutsideRow;
        if (value < 64) {
            *run = static_cast<int32_t>(total);
            return FaxFault::None;
        }
    }
}

// One row coded one-dimensionally: runs of white and black in turn.
FaxFault decodeRow1D(BitReader* reader, int32_t columns, ChangeRow* row)
{
    row->count = 0;
    Colour colour = WHITE;
    for (int32_t position = 0; position < columns;) {
        int32_t run = 0;
        FaxFault fault = readRun(reader, colour, columns - position, &run);
        if (fault == FaxFault::None)
            fault = addChange(row, position += run, columns);
        if (fault != FaxFault::None)
            return fault;
        colour = colour == WHITE ? BLACK : WHITE;
    }
    endRow(row, columns);
    return FaxFault::None;
}

// One row coded against the reference row `above` (two-dimensionally). a0
// starts on an imaginary white cell before the row; b1 is the first change of
// `above` right of a0 to the colour opposite a0's, b2 the change after it.
FaxFault decodeRow2D(BitReader* reader, int32_t columns, const ChangeRow& above, ChangeRow* row)
{
    row->count = 0;
    Colour colour = WHITE;
    int32_t a0 = -1;
    int32_t first = 0;  // the first change of `above` right of a0
    while (a0 < columns) {
        while (above.at[first] <= a0)
            ++first;  // the sentinels (the row's width) stop it
        const int32_t b = first + ((first & 1) != colour ? 1 : 0);
        const int32_t b1 = above.at[b], b2 = above.at[b + 1];
        int16_t mode = 0;
        FaxFault fault = readCode(reader, MODE_TABLE, &mode);
        if (fault != FaxFault::None)
            return fault;
        if (mode == CODE_EXTENSION)
            return FaxFault::Extension;
        if (mode == CODE_EOL)  // EOFB, or an EOL inside the row
            return a0 < 0 && row->count == 0 ? FaxFault::EndsEarly : FaxFault::UnknownCode;
        if (mode == PASS) {
            a0 = b2;
            continue;
        }
        if (mode == HORIZONTAL) {
            const int32_t start = a0 < 0 ? 0 : a0;
            const Colour other = colour == WHITE ? BLACK : WHITE;
            int32_t run1 = 0, run2 = 0;
            fault = readRun(reader, colour, columns - start, &run1);
            if (fault == FaxFault::None)
                fault = readRun(reader, other, columns - start - run1, &run2);
            if (fault == FaxFault::None)
                fault = addChange(row, start + run1, columns);
            if (fault == FaxFault::None)
                fault = addChange(row, start + run1 + run2, columns);
            if (fault != FaxFault::None)
                return fault;
            a0 = start + run1 + run2;
            continue;
        }
        const int32_t a1 = b1 + (mode - VERTICAL_0);
        if (a1 <= a0 || a1 > columns)
            return FaxFault::OutsideRow;
        fault = addChange(row, a1, columns);
        if (fault != FaxFault::None)
            return fault;
        a0 = a1;
        colour = colour == WHITE ? BLACK : WHITE;
    }
    endRow(row, columns);
    return FaxFault::None;
}

// Sets the cells [first, end) of a row of bits.
void setCells(uint8_t* bits, int32_t first, int32_t end)
{
    if (first >= end)
        return;
    const int32_t firstByte = first >> 3, lastByte = (end - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFFu >> (first & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFFu << (7 - ((end - 1) & 7)));
    if (firstByte == lastByte) {
        bits[firstByte] |= head & tail;
        return;
    }
    bits[firstByte] |= head;
    std::memset(bits + firstByte + 1, 0xFF, static_cast<size_t>(lastByte - firstByte - 1));
    bits[lastByte] |= tail;
}

void paintRow(const ChangeRow& row, int32_t columns, uint8_t* bits)
{
    for (int32_t i = 0; i < row.count; i += 2)
        setCells(bits, row.at[i], i + 1 < row.count ? row.at[i + 1] : columns);
}

// How the next row is coded: T.4 rows may start with an EOL, and in the two-
// dimensional form with the tag bit. An EOL (and tag) followed by another EOL
// is RTC, the end of the page.
FaxFault startRowT4(BitReader* reader, FaxCoding coding, bool* twoDimensional)
{
    const bool tagged = coding == FaxCoding::T4TwoDimensional;
    *twoDimensional = false;
    if (readEol(reader)) {
        BitReader next = *reader;
        next.bit += tagged ? 1 : 0;
        if (readEol(&next))
            return FaxFault::EndsEarly;
    }
    if (!tagged)
        return FaxFault::None;
    if (reader->bit >= reader->endBit)
        return FaxFault::EndsEarly;
    *twoDimensional = bitAt(*reader, reader->bit) == 0;
    ++reader->bit;
    return FaxFault::None;
}

}  // namespace

int64_t faxChangeSlots(int32_t columns, int32_t length)
{
    const int64_t changes = int64_t{length} * 8 < columns ? int64_t{length} * 8 : columns;
    return 2 * (changes + SENTINELS + 1);
}

FaxFault decodeFax(const uint8_t* data, int32_t length, FaxCoding coding, const FaxImage& image)
{
    const int64_t slots = faxChangeSlots(image.columns, length) / 2;
    ChangeRow rows[2] = {{image.changes, 0, static_cast<int32_t>(slots)},
                         {image.changes + slots, 0, static_cast<int32_t>(slots)}};
    ChangeRow* above = &rows[0];
    ChangeRow* row = &rows[1];
    endRow(above, image.columns);  // the imaginary white row above the first
    BitReader reader = {data, int64_t{length} * 8, 0};
    for (int32_t r = 0; r < image.rows; ++r) {
        bool twoDimensional = coding == FaxCoding::T6;
        FaxFault fault =
            coding == FaxCoding::T6 ? FaxFault::None : startRowT4(&reader, coding, &twoDimensional);
        if (fault == FaxFault::None)
            fault = twoDimensional ? decodeRow2D(&reader, image.columns, *above, row)
                                   : decodeRow1D(&reader, image.columns, row);
        if (fault != FaxFault::None)
            return fault;
        paintRow(*row, image.columns, image.bits + int64_t{r} * image.rowBytes);
        ChangeRow* done = row;
        row = above;
        above = done;
    }
    return FaxFault::None;
}
