#include "reader/images/lzw_decoder.h"

namespace {

constexpr int32_t CLEAR_CODE = 256;
constexpr int32_t END_CODE = 257;
constexpr int32_t FIRST_STRING = 258;
constexpr int32_t SMALLEST_WIDTH = 9;
constexpr int32_t LARGEST_WIDTH = 12;
constexpr int32_t TABLE_SIZE = 1 << LARGEST_WIDTH;
constexpr int32_t NO_CODE = -1;

// The strings: each is the string of `prefix` followed by `last`.
struct StringTable {
    uint16_t prefix[TABLE_SIZE];
    uint16_t length[TABLE_SIZE];
    uint8_t last[TABLE_SIZE];
    uint8_t first[TABLE_SIZE];
    int32_t next;   // the entry the next string takes
    int32_t width;  // bits of the next code
};

void clearTable(StringTable* table)
{
    table->next = FIRST_STRING;
    table->width = SMALLEST_WIDTH;
}

void initialiseTable(StringTable* table)
{
    for (int32_t byte = 0; byte < CLEAR_CODE; ++byte) {
        table->prefix[byte] = 0;
        table->length[byte] = 1;
        table->last[byte] = static_cast<uint8_t>(byte);
        table->first[byte] = static_cast<uint8_t>(byte);
    }
    clearTable(table);
}

// Adds the string of `prefix` followed by `byte`, and widens the codes one
// code early; a full table takes nothing.
void addString(StringTable* table, int32_t prefix, uint8_t byte)
{
    if (table->next >= TABLE_SIZE)
        return;
    const int32_t entry = table->next++;
    table->prefix[entry] = static_cast<uint16_t>(prefix);
    table->length[entry] = static_cast<uint16_t>(table->length[prefix] + 1);
    table->last[entry] = byte;
    table->first[entry] = table->first[prefix];
    if (table->next + 1 >= (1 << table->width) && table->width < LARGEST_WIDTH)
        ++table->width;
}

// A bounded reader of codes, high bit first.
struct CodeReader {
    const uint8_t* data;
    int64_t endBit;
    int64_t bit;
};

int32_t readCode(CodeReader* reader, int32_t width)
{
    if (reader->bit + width > reader->endBit)
        return NO_CODE;
    int32_t code = 0;
    for (int32_t i = 0; i < width; ++i, ++reader->bit)
        code = code << 1 | (reader->data[reader->bit / 8] >> (7 - reader->bit % 8) & 1);
    return code;
}

// Writes the string of `code` at out[at], as much of it as the output holds;
// the bytes it spans.
int32_t emitString(const StringTable& table, int32_t code, uint8_t* out, int64_t at, int32_t outLength)
{
    const int32_t length = table.length[code];
    for (int32_t i = length - 1; i >= 0; --i) {
        if (at + i < outLength)
            out[at + i] = table.last[code];
        code = table.prefix[code];
    }
    return length;
}

}  // namespace

LzwFault decodeLzw(const uint8_t* data, int32_t length, uint8_t* out, int32_t outLength)
{
    StringTable table;
    initialiseTable(&table);
    CodeReader reader = {data, int64_t{length} * 8, 0};
    int64_t written = 0;
    int32_t previous = NO_CODE;
    while (written < outLength) {
        const int32_t code = readCode(&reader, table.width);
        if (code == NO_CODE || code == END_CODE)
            return LzwFault::EndsEarly;
        if (code == CLEAR_CODE) {
            clearTable(&table);
            previous = NO_CODE;
            continue;
        }
        if (previous == NO_CODE) {
            if (code >= CLEAR_CODE)
                return LzwFault::UnknownCode;
        } else if (code < table.next) {
            addString(&table, previous, table.first[code]);
        } else if (code == table.next && code < TABLE_SIZE) {
            addString(&table, previous,
                      table.first[previous]);  // the string of previous, then its first byte
        } else {
            return LzwFault::UnknownCode;
        }
        written += emitString(table, code, out, written, outLength);
        previous = code;
    }
    return LzwFault::None;
}
