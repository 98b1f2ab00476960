// A decoder of LZW-coded bytes (compression type 8 of ISO 8632), coded as
// TIFF codes them: codes of 9 to 12 bits, most significant bit first; 256
// clears the string table, 257 ends the data, the strings start at 258. The
// code width grows one code early: to 10 bits once the table's next entry is
// 511, to 11 at 1023, to 12 at 2047. A full table (4096 entries) takes no
// more entries until the next clear.
//
// Decoding stops once the output is full: whatever follows (the end code,
// padding) is not read. Every string is bounded by the table, every byte by
// the output; the first fault ends the decoding and is returned.
#pragma once

#include <cstdint>

enum class LzwFault : int32_t {
    None,
    UnknownCode,  // a code past the table's next entry, or a first code that is no byte
    EndsEarly,    // the data, or its end code, ends before the output is full
};

// Decodes `data[0, length)` into `out[0, outLength)`. None once every byte
// of the output is decoded, else the fault that stopped it.
LzwFault decodeLzw(const uint8_t* data, int32_t length, uint8_t* out, int32_t outLength);
