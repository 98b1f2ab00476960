// The fax decoder on hand-made codes: rows written as the codes of ITU-T T.4
// and T.6 bit by bit, and the cells they must give ('#' black, '.' white).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reader/images/fax_decoder.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

// The rows are filled in whatever the fault, so a test can compare them or leave them aside.
struct Decoded {
    FaxFault fault;
    std::vector<std::string> rows;  // '#' black, '.' white
};

// Packs the written codes into bytes, decodes them into a bitmap and turns each bit back into a
// character, so that expected rows can be read as pictures. The data size is in whole bytes, so
// codes that end inside a byte reach the decoder with some filler bits after them.
Decoded decode(const std::string& codes, FaxCoding coding, int32_t columns, int32_t rows)
{
    const Bytes data = Params().bits(codes).bytes;
    // Rows are padded to whole 16-bit words: 8 columns take 2 bytes, and 200 columns take 26
    // although 25 would hold them.
    const int32_t rowBytes = (columns + 15) / 16 * 2;
    // Starts zeroed, so a cell the decoder never sets shows as white.
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * rows);
    // The space for change positions depends on the data size as well as the columns, so the data
    // must be packed first.
    std::vector<int32_t> changes(
        static_cast<size_t>(faxChangeSlots(columns, static_cast<int32_t>(data.size()))));
    // The image only points into the two vectors, which must keep their size and stay alive until
    // decoding is done.
    const FaxImage image = {bits.data(), rowBytes, columns, rows, changes.data()};
    // Decoding happens inside this initializer; the loops below rely on the bits being filled by
    // then.
    Decoded decoded = {decodeFax(data.data(), static_cast<int32_t>(data.size()), coding, image), {}};
    for (int32_t r = 0; r < rows; ++r) {
        std::string row;
        // The leftmost cell is the highest bit of its byte: column 10 is bit 5 of the row's second
        // byte.
        for (int32_t c = 0; c < columns; ++c)
            row += (bits[static_cast<size_t>(r) * rowBytes + c / 8] >> (7 - c % 8) & 1) != 0 ? '#' : '.';
        decoded.rows.push_back(row);
    }
    return decoded;
}

// A row of `white` white cells, then `black` black ones, then `rest` white.
std::string cells(int32_t white, int32_t black, int32_t rest = 0)
{
    // cells(2, 3, 3) gives "..###...". The three counts must add up to the column count for a row
    // to match.
    return std::string(white, '.') + std::string(black, '#') + std::string(rest, '.');
}

// Each case must decode without a fault and give exactly its rows. In the tag 0 row, the row above
// changes at 3 and 5: VR1 puts the start of black at 4, V0 ends it at 5, and the last V0 runs to
// 8, giving "....#...". In the case with a black run of 0, a change left behind at 2 would make
// the next row's V0 stop there instead of at 8.
TEST(FaxDecoder, DecodesRowsOfEachMode)
{
    // Codes: V0 1, VR1 011, VR2 000011, VR3 0000011, VL1 010, VL2 000010,
    // VL3 0000010, pass 0001, horizontal 001 then a run of a0's colour and
    // one of the other. White runs: 0 00110101, 2 0111, 3 1000, 5 1100,
    // 40 00101001, 130 = 128 10010 + 2, 2600 = 2560 000000011111 + 40.
    // Black runs: 0 0000110111, 2 11, 3 10, 6 0010, 70 = 64 0000001111 + 6,
    // 400 = 384 000000110100 + 16 0000010111. EOL 000000000001.
    const struct {
        const char* what;
        FaxCoding coding;
        int32_t columns;
        const char* codes;
        // Also sets how many rows are asked for, which is how the last case leaves codes unread
        // after its single row.
        std::vector<std::string> rows;
    } cases[] = {
        {"a white row: V0 under the imaginary white row", FaxCoding::T6, 8, "1", {"........"}},
        {"one black run: horizontal, white 2 black 3, then V0 to the end",
         FaxCoding::T6,
         8,
         "001 0111 10 1",
         {"..###..."}},
        {"a row starting black: a white run of 0", FaxCoding::T6, 8, "001 00110101 11 1", {"##......"}},
        {"make-up codes in a horizontal mode: white 130, black 70",
         FaxCoding::T6,
         200,
         "001 10010 0111 0000001111 0010",
         {cells(130, 70)}},
        {"vertical modes against the rows above",
         FaxCoding::T6,
         8,
         // ..##.#.. : horizontal white 2 black 2, VL3 (b1 8), VL2 (b1 8), V0
         // ...#...# : VR1 (b1 2), V0 (b1 4), VR2 (b1 5), V0 (b1 8)
         // ..#####. : VL1 (b1 3), VR3 (b1 4), V0 (b1 8)
         "001 0111 11 0000010 000010 1  011 1 000011 1  010 0000011 1",
         {"..##.#..", "...#...#", "..#####."}},
        {"pass mode: a0 moves under b2",
         FaxCoding::T6,
         8,
         // ..##.... ; then pass (b2 4), VL2 (b1 8), VL1 (b1 8), V0
         "001 0111 11 1  0001 000010 010 1",
         {"..##....", "......#."}},
        {"one-dimensional rows after EOLs, fill bits before one",
         FaxCoding::T4OneDimensional,
         8,
         "000000000001 1000 11 1000  0000 000000000001 00110101 10 1100",
         {"...##...", "###....."}},
        {"one-dimensional rows without EOLs",
         FaxCoding::T4OneDimensional,
         8,
         "1000 11 1000  1000 11 1000",
         {"...##...", "...##..."}},
        {"extended make-up codes: white 2600, black 400",
         FaxCoding::T4OneDimensional,
         3000,
         "000000011111 00101001 000000110100 0000010111",
         {cells(2600, 400)}},
        {"two-dimensional T.4: a tag 1 row coded in runs, a tag 0 row against it",
         FaxCoding::T4TwoDimensional,
         8,
         "000000000001 1 1000 11 1000  000000000001 0 011 1 1",
         {"...##...", "....#..."}},
        {"a black run of 0 leaves no change for the row below: V0 runs to the end",
         FaxCoding::T6,
         8,
         "001 0111 0000110111 1  1",
         {"........", "........"}},
        {"what follows the last row is not read", FaxCoding::T6, 8, "1 0000000011111111", {"........"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = decode(c.codes, c.coding, c.columns, static_cast<int32_t>(c.rows.size()));
        // Checked along with the rows, because a decoder that stopped early could still leave a
        // bitmap that looks right where the missing cells are white.
        EXPECT_EQ(decoded.fault, FaxFault::None);
        EXPECT_EQ(decoded.rows, c.rows);
    }
}

// Each input must be refused for its own reason, not merely refused. Position matters: an EOL in
// the middle of a row is an unknown code, while two in a row where a row should start mean that
// the data ends early. Uncompressed mode is reported as an extension, apart from codes that do not
// exist.
TEST(FaxDecoder, StopsAtTheFirstFault)
{
    const struct {
        const char* what;
        FaxCoding coding;
        // Given outright, as there are no expected rows to count. Asking for 2 rows with codes for
        // one is what makes several cases end early.
        int32_t columns, rows;
        const char* codes;
        // OutsideRow covers both edges and a lack of progress. With 2 columns, VL3 from b1 at 2
        // gives -1. In the VL1 case the second row has moved to 3, b1 is 4, and 4 - 1 lands on 3
        // again. A make-up run counts with its terminating code: 128 + 2 is too long for 100
        // columns.
        FaxFault fault;
    } cases[] = {
        {"no mode code starts 00000000 1", FaxCoding::T6, 8, 1, "0000000011111111", FaxFault::UnknownCode},
        {"no white run code starts 000000000 1", FaxCoding::T4OneDimensional, 8, 1, "0000000001 1111 11",
         FaxFault::UnknownCode},
        {"an EOL inside a row", FaxCoding::T4OneDimensional, 8, 1, "1000 000000000001 1000",
         FaxFault::UnknownCode},
        {"a white run of 9 in a row of 8", FaxCoding::T6, 8, 1, "001 10100 11", FaxFault::OutsideRow},
        {"a black run past the row's end", FaxCoding::T6, 8, 1, "001 1000 0010", FaxFault::OutsideRow},
        {"VR1 past the row's end", FaxCoding::T6, 8, 1, "011", FaxFault::OutsideRow},
        {"VL3 before the row's start", FaxCoding::T6, 2, 1, "0000010", FaxFault::OutsideRow},
        {"VL1 back onto a0", FaxCoding::T6, 8, 2, "001 0111 11 1  011 010", FaxFault::OutsideRow},
        {"a make-up run longer than the row", FaxCoding::T4OneDimensional, 100, 1, "10010 0111",
         FaxFault::OutsideRow},
        {"data ending before the last row", FaxCoding::T6, 8, 2, "1", FaxFault::EndsEarly},
        {"data ending inside a code", FaxCoding::T6, 200, 1, "001 10010 0111 000000110", FaxFault::EndsEarly},
        {"EOFB before the last row", FaxCoding::T6, 8, 2, "1 000000000001 000000000001", FaxFault::EndsEarly},
        {"RTC before the last row", FaxCoding::T4OneDimensional, 8, 2,
         "000000000001 1000 11 1000 000000000001 000000000001", FaxFault::EndsEarly},
        {"two-dimensional RTC: EOL and tag 1, twice", FaxCoding::T4TwoDimensional, 8, 2,
         "000000000001 1 1000 11 1000 000000000001 1 000000000001 1", FaxFault::EndsEarly},
        {"uncompressed mode in two-dimensional rows", FaxCoding::T6, 8, 1, "0000001111", FaxFault::Extension},
        {"uncompressed mode in one-dimensional rows", FaxCoding::T4OneDimensional, 8, 1, "000000001111",
         FaxFault::Extension},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the fault is compared; what a refused image holds in its rows is left open.
        EXPECT_EQ(decode(c.codes, c.coding, c.columns, c.rows).fault, c.fault);
    }
}

}  // namespace
