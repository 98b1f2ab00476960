// A decoder of fax-coded bitonal rows: ITU-T T.6 (two-dimensional, group 4)
// and ITU-T T.4 (one-dimensional modified Huffman, two-dimensional modified
// READ), as BITONAL TILE holds them (compression types 2, 3 and 4 of ISO 8632).
//
// The codes are read most significant bit first. A row is a sequence of runs
// starting with white; white is 0, black is 1. T.6 codes every row against the
// row before it, the first against an imaginary white row, and ends with EOFB.
// T.4 rows may each be preceded by an EOL (with fill bits before it); in its
// two-dimensional form a tag bit starts each row (after its EOL where there is
// one): 1 codes the row one-dimensionally, 0 against the row before.
//
// Decoding stops once the image's rows are complete: whatever follows (EOFB,
// RTC, padding) is not read. Every code is bounded by the data, every run and
// change by its row; the first fault ends the decoding and is returned.
#pragma once

#include <cstdint>

enum class FaxCoding : int32_t {
    T6,                // compression type 2
    T4OneDimensional,  // compression type 3
    T4TwoDimensional,  // compression type 4
};

enum class FaxFault : int32_t {
    None,
    UnknownCode,  // bits that are no code where they stand
    OutsideRow,   // a run past the row's end, or a change behind the one before
    EndsEarly,    // the data (or an EOFB, an RTC) ends before the last row
    Extension,    // an extension code (uncompressed mode): not decoded
};

// Where the rows go: `rows` rows of `columns` cells, row r at
// bits[r * rowBytes], a black cell a 1, high bit first. `bits` is all zeros
// on entry. `changes` is scratch of faxChangeSlots() entries.
struct FaxImage {
    uint8_t* bits;
    int32_t rowBytes;  // at least (columns + 7) / 8
    int32_t columns;   // at least 1
    int32_t rows;      // at least 1
    int32_t* changes;
};

// The scratch a decoding of rows `columns` wide from `length` bytes needs:
// two rows of changes, each bounded by the row and by the bits of the data.
int64_t faxChangeSlots(int32_t columns, int32_t length);

// Decodes the coded rows of `data[0, length)` into the image. None when every
// row is complete, else the fault that stopped it.
FaxFault decodeFax(const uint8_t* data, int32_t length, FaxCoding coding, const FaxImage& image);
