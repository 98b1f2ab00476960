// Every fault of the reader's table is reached: for each, a minimal metafile
// whose step reports that fault, with the table's result and message. A fault
// that skips its element lets the reading go on to END METAFILE; one that ends
// the load is the last step. A fault added to the table needs a case here.
#include <map>
#include <string>

#include "cgm/stream.h"
#include "tests/fixtures/gzip_builder.h"
#include "tests/fixtures/image_encoder.h"
#include "tests/fixtures/lzw_encoder.h"
#include "tests/unit/reader_fixture.h"
#include "tests/unit/structure_elements.h"

namespace {

// These aliases hold the same codes as the CGM_ constants they are set from, so a case reads the
// same whether it uses the alias or the constant. They apply to this file only, being inside the
// unnamed namespace.
constexpr Code VDC_TYPE = CGM_VDC_TYPE;
constexpr Code INTEGER_PRECISION = CGM_INTEGER_PRECISION;
constexpr Code MAXIMUM_COLOUR_INDEX = CGM_MAXIMUM_COLOUR_INDEX;
constexpr Code COLOUR_VALUE_EXTENT = CGM_COLOUR_VALUE_EXTENT;
constexpr Code SCALING_MODE = CGM_SCALING_MODE;
constexpr Code LINE_WIDTH_MODE = CGM_LINE_WIDTH_SPECIFICATION_MODE;
constexpr Code MARKER_SIZE = CGM_MARKER_SIZE;
constexpr Code COLOUR_TABLE = CGM_COLOUR_TABLE;
constexpr Code EXPANSION = CGM_CHARACTER_EXPANSION_FACTOR;
constexpr Code SPACING = CGM_CHARACTER_SPACING;
constexpr Code ORIENTATION = CGM_CHARACTER_ORIENTATION;
constexpr Code TEXT_PATH = CGM_TEXT_PATH;
constexpr Code TEXT_ALIGNMENT = CGM_TEXT_ALIGNMENT;
constexpr Code POLYMARKER = CGM_POLYMARKER;
constexpr Code CELL_ARRAY = CGM_CELL_ARRAY;
constexpr Code INTERPOLATED = CGM_INTERPOLATED_INTERIOR;

// The elements after BEGIN METAFILE, in indexed colour: where the tiles' colours are indices.
Bytes indexed(const std::vector<Element>& elements)
{
    // The false is what sets these metafiles apart from those of metafileOf(elements) in the other
    // cases, whose colours are written as triples with rgb(). A tile case moved to the other form
    // would have its colours read differently, and might report another fault first.
    return metafileOf(elements, false);
}

// Packs a string of binary digits into the data bytes of a tile. The fax cases need it because
// their codes do not end on byte boundaries: "011" is a code of three bits.
Bytes fromBits(const char* codes)
{
    return Params().bits(codes).bytes;
}

// A POLYLINE in partitions of 32766 bytes, joined longer than the reader holds.
Bytes overlongPartitionedPolyline()
{
    // A partition's length has 15 bits, so 32767 is the most it can state. 32766 is the largest
    // even length, which needs no padding byte between one partition and the next length word.
    constexpr int32_t PARTITION = 32766;
    // The division rounds down, so one more partition always takes the sum over the limit, even
    // when the limit is an exact multiple. With a limit of 100000 it would be 100000 / 32766 = 3,
    // plus 1, and 4 partitions give 131064 bytes.
    const int32_t partitions = CGM_MAX_JOINED_PARAMETERS / PARTITION + 1;
    // The true of each pair says that another partition follows. It is set for all of them here
    // and cleared for the last one below, so the element is well formed and only its joined length
    // is at fault.
    std::vector<std::pair<bool, Bytes>> parts(static_cast<size_t>(partitions), {true, Bytes(PARTITION, 0)});
    parts.back().first = false;
    // No END METAFILE is written after the polyline, so this metafile suits only a fault that ends
    // the load: a reader that skipped the element would run into the end of the file instead of
    // reporting AfterEndMetafile.
    Bytes bytes = MetafileBuilder().beginMetafile("long").bytes();
    const Bytes element = partitionedElement(CGM_POLYLINE, parts);
    bytes.insert(bytes.end(), element.begin(), element.end());
    return bytes;
}

// PROTECTION REGION INDICATOR for one more region index than the reader keeps.
Bytes tooManyRegionIndices()
{
    std::vector<Element> elements;
    // The indices run from 1 to the limit plus 1 and are all different, so that each asks for a
    // region of its own. Only the last may report a fault, because the test compares the whole
    // list of faults and not just the first.
    for (int32_t index = 1; index <= CGM_MAX_PROTECTION_REGIONS + 1; ++index)
        elements.push_back({CGM_PROTECTION_REGION_INDICATOR, words({index, 2})});
    return metafileOf(elements);
}

// A region bounded by a polygon of one point more than a region holds.
Bytes tooLargeRegion()
{
    Params polygon;
    // The <= gives the one point too many: i runs from 0 to the limit, which is limit + 1 points.
    // Since i is also the x coordinate and y alternates between 0 and 100, no two points coincide
    // and no three in a row lie on a line.
    for (int32_t i = 0; i <= CGM_MAX_REGION_POINTS; ++i)
        polygon.point(i, i % 2 == 0 ? 0 : 100);
    // The definition is closed in the normal way after the polygon. END PROTECTION REGION must add
    // no fault of its own, because the test expects RegionTooLarge to be reported just once.
    return metafileOf({{CGM_BEGIN_PROTECTION_REGION, words({1})},
                       {CGM_POLYGON, polygon},
                       {CGM_END_PROTECTION_REGION, Params()}});
}

// A compound text path along a polyline of one point more than a path holds.
Bytes tooLargeTextPath()
{
    Params polyline;
    // The limit is the same constant as for a region's polygon, so a change to
    // CGM_MAX_REGION_POINTS moves both cases. As there, <= makes the count limit + 1.
    for (int32_t i = 0; i <= CGM_MAX_REGION_POINTS; ++i)
        polyline.point(i, i % 2 == 0 ? 0 : 100);
    return metafileOf({{CGM_BEGIN_COMPOUND_TEXT_PATH, Params()},
                       {CGM_POLYLINE, polyline},
                       {CGM_END_COMPOUND_TEXT_PATH, Params()}});
}

// An order 2 spline through (0, 0) and (10, 10) in the default precisions
// (16.16 fixed-point reals: a whole word, then a fraction word of 0), its
// knots, start and end, and for a rational one its weights.
Params lineSpline(std::initializer_list<int32_t> reals)
{
    // The first word is the order and the second the number of points, as the cases SplineOrder
    // (1, 3) and SplineFewPoints (3, 2) show. Then come the two points, one word for each
    // coordinate. Two points of order 2 need 2 + 2 = 4 knots, so the first four values of `reals`
    // are knots and the next two are the start and end.
    Params params = words({2, 2, 0, 0, 10, 10});
    // Each value becomes a real of two words, so 1 is written as 1, 0 and means 1.0. Only whole
    // values can be given this way, while the coordinates above stay single words.
    for (const int32_t value : reals)
        params.word(value).word(0);
    // Traced through the cases: {0, 0, 1, 1, 0} stops before the end value; {0, 1, 0, 1, 0, 1} has
    // knots that fall from 1 to 0; {0, 0, 1, 1, 2, 3} asks for the range 2 to 3 although the knots
    // end at 1; and {0, 0, 1, 1, 0, 1, 1, 0} has the weights 1 and 0 after its range, the second
    // of them not positive.
    return params;
}

// The parameters in the cases are a negative line type, a repeat length as a real of two words,
// then the dash elements. Each faulty case breaks one of these: type 3, repeat length 0, an
// element of -1, or 17 elements.
constexpr Code LINE_TYPE_DEFINITION = CGM_LINE_AND_EDGE_TYPE_DEFINITION;

// One more line type definition than the reader keeps.
std::vector<Element> fullLineTypeTable()
{
    std::vector<Element> elements;
    // Counting from 1 keeps -i below zero, since 0 or a positive type would be refused for its
    // sign before the table is full. The types all differ, so that each definition needs its own
    // place: -1, -2 and so on, and only the last one finds no room.
    for (int32_t i = 1; i <= CGM_LINE_TYPE_DEFINITIONS + 1; ++i)
        elements.push_back({LINE_TYPE_DEFINITION, words({-i, 1, 0, 1, 1})});
    return elements;
}

// BEGIN METAFILE, then a NO-OP whose empty partitions go on past 64 MiB:
// passed over in one step, and about 1025 times smaller deflated (in chunks of
// 8 MiB, each flushed).
Bytes endlessPartitionsGzip()
{
    // 8 << 20 is 8 MiB, and the vector starts as zeros. An even size matters, because the pattern
    // is repeated and a length word must not be split between two copies.
    Bytes pattern(8 << 20);
    // Only the first byte of each pair is set, so every word is 0x8000: the top bit says that more
    // partitions follow, and the 15 bits of length are 0. No word lacks that bit, so the element
    // never ends by itself.
    for (size_t i = 0; i < pattern.size(); i += 2)
        pattern[i] = 0x80;  // a length word: 0 bytes, more partitions follow
    // The raw word 0x001F is class 0, element 0, with a length field of 31, which announces the
    // long form; the first word of the pattern is then its first length word. Nine copies of 8 MiB
    // make 72 MiB, past the 64 MiB at which GzipTooLarge is expected.
    return GzipBuilder()
        .add(MetafileBuilder().beginMetafile("bomb").raw({0x00, 0x1F}).bytes())
        .repeat(pattern, 9)
        .finish();
}

// Takes the bytes by value, so the caller's copy stays whole. The input must be a complete gzip
// file, since the position of the check is counted back from its end.
Bytes damagedCheck(Bytes gzip)
{
    // A gzip file ends with four bytes of CRC-32 and four of length, so size() - 8 is the first
    // byte of the CRC. Flipping one bit there leaves the compressed data intact: it inflates as
    // before, and only the comparison of the check can tell.
    gzip[gzip.size() - 8] ^= 1;  // the CRC-32
    return gzip;
}

// One entry of the table of cases. Because allocationFails has a default, an entry can be {bytes}
// alone; only NoMemoryForParameters and GzipNoMemory give the second value, which walk() turns
// into a failing allocation.
struct FaultCase {
    Bytes metafile;
    bool allocationFails = false;  // the first allocation after the file is opened fails
};

// One structure more than the reader keeps open.
Bytes structuresTooDeep()
{
    std::vector<Element> elements;
    // The <= opens one structure beyond the limit, each inside the one before, with the names
    // "s0", "s1" and so on. None is closed: an END in between would lower the depth, and the limit
    // would not be passed.
    for (int32_t i = 0; i <= CGM_STRUCTURE_DEPTH; ++i)
        elements.push_back(beginStructure("s" + std::to_string(i)));
    return metafileOf(elements);
}

// A structure's header, then `attribute`.
Bytes inHeader(const Element& attribute)
{
    // No STRUCTURE_BODY comes between the two elements, so the attribute arrives while the header
    // is still open. Without the structure it would be AttributeOutsideHeader, whatever the
    // attribute holds.
    return metafileOf({beginStructure("a"), attribute});
}

// One metafile for each fault.
std::map<CgmFault, FaultCase> faultCases()
{
    // Used by TileOutsideArray, which has no tile array around it, and by TooManyTiles, which
    // sends it twice into an array of one tile. The data must decode without a fault, or the first
    // of those two tiles would already add one to the list.
    const Params tile = bitonalTile(5, {0x80, 0, 0x40, 0});
    Bytes cut = MetafileBuilder().beginMetafile("cut").polyline({{1, 2}, {3, 4}}).bytes();
    // The polyline's header still states the full length, so the reader looks for one byte more
    // than the file has. Cutting the last element rather than an earlier one leaves everything
    // before it readable.
    cut.pop_back();
    // One compressed file serves two cases: GzipTruncated keeps only its first half, and
    // GzipNoMemory uses it whole, so that the failing allocation is the only thing wrong there.
    const Bytes gzipped = gzipOf(metafileOf({{CGM_POLYLINE, points({{1, 2}, {3, 4}})}}));
    MetafileBuilder longBegin;
    // The input is valid and in the long form. The case that uses it sets allocationFails, so the
    // fault comes from the refused memory and not from these bytes.
    longBegin.longElement(CGM_BEGIN_METAFILE, Params().string("long")).endMetafile();
    using F = CgmFault;
    // Most cases are right except for one value, so that no earlier check can stop them: the cell
    // arrays have precision 8 and mode 1 at the end, and CellArrayPrecision changes the 8 to 7,
    // CellMode the 1 to 5. When changing a case, keep the rest valid, as a second fault would make
    // the list differ. std::map keeps the first of two entries with the same key, so a second case
    // for a fault is dropped silently.
    return {
        // Reading the stream.
        {F::FileEndsInElement, {cut}},
        {F::NoMemoryForParameters, {longBegin.bytes(), true}},  // no input alone: the allocator fails
        {F::PartitionsTooLong, {overlongPartitionedPolyline()}},
        {F::NotBeginMetafile, {MetafileBuilder().beginPicture().endMetafile().bytes()}},
        {F::AfterEndMetafile, {metafileOf({})}},
        // Declarations.
        {F::PrecisionNotAllowed, {metafileOf({{INTEGER_PRECISION, words({12})}})}},
        {F::VdcTypeUnknown, {metafileOf({{VDC_TYPE, words({5})}})}},
        {F::NotOneColourIndex, {metafileOf({{MAXIMUM_COLOUR_INDEX, bytes({1, 2, 3, 4, 5})}})}},
        {F::NotTwoRgbColours, {metafileOf({{COLOUR_VALUE_EXTENT, bytes({0, 0, 0})}})}},
        {F::MaximumNotAboveMinimum, {metafileOf({{COLOUR_VALUE_EXTENT, bytes({0, 0, 0, 9, 9, 0})}})}},
        // Attributes and controls.
        {F::NotOneVdc, {metafileOf({{CGM_CHARACTER_HEIGHT, bytes({1})}})}},
        {F::NotOneDirectColour, {metafileOf({{CGM_BACKGROUND_COLOUR, bytes({1})}})}},
        {F::NotOneEnumeration, {metafileOf({{CGM_INTERIOR_STYLE, bytes({1})}})}},
        {F::NotOneIndex, {metafileOf({{CGM_LINE_TYPE, bytes({1})}})}},
        {F::NotTwoPoints, {metafileOf({{CGM_VDC_EXTENT, words({1, 2, 3})}})}},
        {F::NotWholeColour, {metafileOf({{CGM_LINE_COLOUR, bytes({1})}})}},
        {F::NoColourAfterIndex, {metafileOf({{COLOUR_TABLE, bytes({0})}})}},
        {F::NotModeAndFactor, {metafileOf({{SCALING_MODE, words({1})}})}},
        {F::NotSpecificationMode, {metafileOf({{LINE_WIDTH_MODE, words({7})}})}},
        {F::NotOneLineWidth, {metafileOf({{CGM_LINE_WIDTH, bytes({1})}})}},
        {F::NotOneEdgeWidth, {metafileOf({{CGM_EDGE_WIDTH, bytes({1})}})}},
        {F::NotOneMarkerSize, {metafileOf({{MARKER_SIZE, bytes({1})}})}},
        {F::PatternNotKept, {metafileOf({{CGM_PATTERN_TABLE, words({300, 1, 1, 0}).rgb(1, 2, 3)}})}},
        {F::PatternPrecision, {metafileOf({{CGM_PATTERN_TABLE, words({1, 1, 1, 7}).rgb(1, 2, 3)}})}},
        {F::NoPatternCells, {metafileOf({{CGM_PATTERN_TABLE, words({1, 1, 1, 0})}})}},
        // Text attributes and text.
        {F::NotOnePositiveReal, {metafileOf({{EXPANSION, words({0, 0})}})}},
        {F::NotOneReal, {metafileOf({{SPACING, bytes({1})}})}},
        {F::NotFourVdc, {metafileOf({{ORIENTATION, words({0, 1, 1})}})}},
        {F::UnknownTextPath, {metafileOf({{TEXT_PATH, words({9})}})}},
        {F::NotAlignmentLayout, {metafileOf({{TEXT_ALIGNMENT, words({1, 1})}})}},
        {F::UnknownAlignment, {metafileOf({{TEXT_ALIGNMENT, words({9, 0, 0, 0, 0, 0})}})}},
        {F::NoString, {metafileOf({{CGM_TEXT, words({5, 6, 1})}})}},
        {F::NothingToAppendTo, {metafileOf({{CGM_APPEND_TEXT, Params().word(1).string("more")}})}},
        // Lines, markers and shapes.
        {F::FewerThanTwoPoints, {metafileOf({{CGM_POLYLINE, points({{0, 0}})}})}},
        {F::FewerThanFourPoints, {metafileOf({{CGM_POLYBEZIER, words({1, 0, 0, 1, 1, 2, 2})}})}},
        {F::NoMarkerPoint, {metafileOf({{POLYMARKER, {}}})}},
        {F::RectangleNotTwoPoints, {metafileOf({{CGM_RECTANGLE, words({0, 0, 1, 1, 2, 2})}})}},
        {F::CircleNotPointAndRadius, {metafileOf({{CGM_CIRCLE, words({0, 0, 5, 5})}})}},
        {F::EllipseNotThreePoints, {metafileOf({{CGM_ELLIPSE, words({0, 0, 5, 0, 0})}})}},
        {F::ArcCentreLayout, {metafileOf({{CGM_CIRCULAR_ARC_CENTRE, words({0, 0, 5, 0, 0, 5})}})}},
        {F::ArcLayout, {metafileOf({{CGM_CIRCULAR_ARC_3_POINT, words({0, 0, 1, 1})}})}},
        {F::NothingVisible,
         {metafileOf({{CGM_INTERIOR_STYLE, words({4})},
                      {CGM_EDGE_VISIBILITY, words({0})},
                      {CGM_RECTANGLE, words({0, 0, 10, 10})}})}},
        {F::FlatEllipse, {metafileOf({{CGM_ELLIPSE, words({0, 0, 30, 30, 60, 60})}})}},
        // Cell arrays and tiles.
        {F::CellArrayShort, {metafileOf({{CELL_ARRAY, words({0, 0})}})}},
        {F::NoCells, {metafileOf({{CELL_ARRAY, words({0, 0, 2, 2, 2, 0, 0, 1, 8, 1})}})}},
        {F::CellMode, {metafileOf({{CELL_ARRAY, words({0, 0, 2, 2, 2, 0, 1, 1, 8, 5}).rgb(1, 2, 3)}})}},
        {F::CellArrayPrecision,
         {metafileOf({{CELL_ARRAY, words({0, 0, 2, 2, 2, 0, 1, 1, 7, 1}).rgb(1, 2, 3)}})}},
        {F::TileOutsideArray, {indexed({{CGM_BITONAL_TILE, tile}})}},
        {F::TooManyTiles,
         {indexed({{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 2, 2, 0, 512, 0, 512, 0, 0, 2, 2})},
                   {CGM_BITONAL_TILE, tile},
                   {CGM_BITONAL_TILE, tile}})}},
        {F::TileArrayShort, {indexed({{CGM_BEGIN_TILE_ARRAY, words({0, 0})}})}},
        {F::TileDirections,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 2, 2, 1, 2, 2, 0, 512, 0, 512, 0, 0, 4, 2})}})}},
        {F::NoTiles,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 0, 1, 2, 2, 0, 512, 0, 512, 0, 0, 4, 2})}})}},
        {F::CellSizeTooSmall,
         {indexed({{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 2, 2})}})}},
        {F::BitonalTileShort,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, words({5, 16}).byte(1).byte(2).byte(9)}})}},
        {F::BitonalCompression,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_BITONAL_TILE, bitonalTile(10, {1, 2})}})}},
        {F::TileShort, {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({5})}})}},
        {F::TileCompression,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({2, 0, 1}).byte(0).bits("1 1")}})}},
        {F::TilePrecision,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({5, 16, 7}).byte(0)}})}},
        {F::TilePadding,
         {indexed({{CGM_BEGIN_TILE_ARRAY, words({100, 800, 0, 1, 1, 1, 3, 1, 0, 512, 0, 512, 0, 0, 3, 1})},
                   {CGM_TILE, words({5, 8, 8}).byte(0).raw({1, 2, 3})}})}},
        {F::RunLengthEndsEarly,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_BITONAL_TILE, bitonalTile(6, {0, 2, 0x80, 0})}})}},
        {F::LzwTileTooLarge,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 16384, 8193, 1, 0, 1, 0, 0, 0, 16384, 8193})},
              {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::encode(Bytes(4000, 0)))}})}},
        {F::LzwUnknownCode,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::codesOf({256, 0x80, 400}))}})}},
        {F::LzwEndsEarly,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, bitonalTile(8, lzw_test::codesOf({256, 0x80, 0, 257}))}})}},
        {F::TransparentCellLayout, {indexed({{CGM_TRANSPARENT_CELL_COLOUR, words({2}).byte(1)}})}},
        {F::FaxTileTooLarge,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 16384, 8193, 1, 0, 1, 0, 0, 0, 16384, 8193})},
              {CGM_BITONAL_TILE, bitonalTile(2, Bytes(1100, 0xFF))}})}},
        {F::FaxUnknownCode,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, bitonalTile(2, fromBits("00000000 11111111"))}})}},
        {F::FaxOutsideRow,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_BITONAL_TILE, bitonalTile(2, fromBits("011"))}})}},
        {F::FaxEndsEarly,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, bitonalTile(3, fromBits("0111"))}})}},
        {F::FaxExtension,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_BITONAL_TILE, bitonalTile(2, fromBits("0000001111"))}})}},
        // JPEG and PNG tiles.
        {F::TileImageTooLarge,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, words({0, 0, 0, 1, 1, 1, 8192, 8192, 1, 0, 1, 0, 0, 0, 8192, 8192})},
              {CGM_TILE, words({9, 0, 0}).byte(0).raw({0x89, 'P'})}})}},
        {F::TileImageSize,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
              {CGM_TILE, words({9, 0, 0}).byte(0).raw(image_test::encodePng(image_test::gradient(3, 2)))}})}},
        {F::TileJpegMalformed,
         {indexed(
             {{CGM_BEGIN_TILE_ARRAY, twoTileArray()}, {CGM_TILE, words({7, 0, 8}).byte(0).raw({1, 2})}})}},
        {F::TileJpegEndsEarly,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_TILE, words({7, 0, 8}).byte(0).raw({0xFF, 0xD8})}})}},
        {F::TilePngMalformed,
         {indexed({{CGM_BEGIN_TILE_ARRAY, twoTileArray()},
                   {CGM_TILE, words({9, 0, 8}).byte(0).raw({0x89, 'P'})}})}},
        // Splines.
        {F::SplineShort, {metafileOf({{CGM_NON_UNIFORM_B_SPLINE, lineSpline({0, 0, 1, 1, 0})}})}},
        {F::SplineOrder, {metafileOf({{CGM_NON_UNIFORM_B_SPLINE, words({1, 3})}})}},
        {F::SplineFewPoints, {metafileOf({{CGM_NON_UNIFORM_B_SPLINE, words({3, 2})}})}},
        {F::SplineTooLarge, {metafileOf({{CGM_NON_UNIFORM_RATIONAL_B_SPLINE, words({32, 20000})}})}},
        {F::SplineKnotsDecrease, {metafileOf({{CGM_NON_UNIFORM_B_SPLINE, lineSpline({0, 1, 0, 1, 0, 1})}})}},
        {F::SplineWeightNotPositive,
         {metafileOf({{CGM_NON_UNIFORM_RATIONAL_B_SPLINE, lineSpline({0, 0, 1, 1, 0, 1, 1, 0})}})}},
        {F::SplineEmptyRange, {metafileOf({{CGM_NON_UNIFORM_B_SPLINE, lineSpline({0, 0, 1, 1, 2, 3})}})}},
        // Application structures.
        {F::StructureHeaderLayout, {metafileOf({{CGM_BEGIN_APPLICATION_STRUCTURE, Params().string("a")}})}},
        {F::StructuresTooDeep, {structuresTooDeep()}},
        {F::StructureNotOpen, {metafileOf({END_STRUCTURE})}},
        {F::StructureBodyNotAwaited, {metafileOf({beginStructure("a"), STRUCTURE_BODY, STRUCTURE_BODY})}},
        {F::AttributeOutsideHeader, {metafileOf({visibility(0)})}},
        {F::AttributeLayout, {inHeader({CGM_APPLICATION_STRUCTURE_ATTRIBUTE, Params().string("name")})}},
        {F::RecordTooLong,
         {inHeader(structureAttribute("name", recordOf(14, 1, Params().raw(Bytes(20000, 1)))))}},
        {F::RecordMalformed, {inHeader(structureAttribute("name", recordOf(14, 5, Params().string("one"))))}},
        {F::AttributeNotString, {inHeader(structureAttribute("layername", enumRecord(1)))}},
        {F::VisibilityValue, {inHeader(visibility(2))}},
        // Character sets and their coding: a type with no designation tail after it.
        {F::CharacterSetListLayout,
         {metafileOf({{CGM_CHARACTER_SET_LIST, Params().word(0).string("B").word(1)}})}},
        // Interpolated interiors.
        {F::NotOnePoint, {metafileOf({{CGM_FILL_REFERENCE_POINT, words({1})}})}},
        {F::InterpolationStyle, {metafileOf({{INTERPOLATED, words({4, 10, 0, 0}).rgb(1, 2, 3)}})}},
        {F::InterpolationLayout, {metafileOf({{INTERPOLATED, words({1, 10, 0, 1}).rgb(1, 2, 3)}})}},
        {F::InterpolationStages,
         {metafileOf(
             {{INTERPOLATED, words({3, 10, 0, 0, 10, 1, 0, 1}).rgb(1, 2, 3).rgb(1, 2, 3).rgb(1, 2, 3)}})}},
        {F::StageDesignators,
         {metafileOf({{INTERPOLATED,
                       words({1, 10, 0, 2, 0, 0x8000, 0, 0x4000}).rgb(1, 2, 3).rgb(1, 2, 3).rgb(1, 2, 3)}})}},
        {F::FlatReferenceGeometry, {metafileOf({{INTERPOLATED, words({1, 0, 0, 0}).rgb(1, 2, 3)}})}},
        // Protection regions.
        {F::RegionDefinitionOpen,
         {metafileOf(
             {{CGM_BEGIN_PROTECTION_REGION, words({1})}, {CGM_BEGIN_PROTECTION_REGION, words({2})}})}},
        {F::NoRegionDefinition, {metafileOf({{CGM_END_PROTECTION_REGION, Params()}})}},
        {F::TooManyRegions, {tooManyRegionIndices()}},
        {F::RegionTooLarge, {tooLargeRegion()}},
        {F::NotRegionIndicator, {metafileOf({{CGM_PROTECTION_REGION_INDICATOR, words({1, 4})}})}},
        // Private line types, caps, joins and mitre limit (the repeat length a real: scaled mode).
        {F::LineTypeNotNegative, {metafileOf({{LINE_TYPE_DEFINITION, words({3, 1, 0, 1, 1})}})}},
        {F::DashRepeatNotPositive, {metafileOf({{LINE_TYPE_DEFINITION, words({-1, 0, 0, 1, 1})}})}},
        {F::DashElementsInvalid, {metafileOf({{LINE_TYPE_DEFINITION, words({-1, 1, 0, 2, -1})}})}},
        {F::TooManyDashElements, {metafileOf({{LINE_TYPE_DEFINITION, words({-1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                            1,  1, 1, 1, 1, 1, 1, 1, 1})}})}},
        {F::LineTypeTableFull, {metafileOf(fullLineTypeTable())}},
        {F::NotTwoIndices, {metafileOf({{CGM_LINE_CAP, words({2})}})}},
        {F::UnknownStrokeIndicator, {metafileOf({{CGM_LINE_JOIN, words({5})}})}},
        // Gzip-compressed metafiles.
        {F::GzipCorrupt, {damagedCheck(gzipOf(metafileOf({})))}},
        {F::GzipTruncated, {Bytes(gzipped.begin(), gzipped.begin() + static_cast<long>(gzipped.size() / 2))}},
        {F::GzipTooLarge, {endlessPartitionsGzip()}},
        {F::GzipNoMemory, {gzipped, true}},
        // Text on a compound text path, restricted text types.
        {F::UnknownTextPathMode, {metafileOf({{CGM_GENERALIZED_TEXT_PATH_MODE, words({3})}})}},
        {F::TextPathDefinitionOpen,
         {metafileOf({{CGM_BEGIN_COMPOUND_TEXT_PATH, Params()}, {CGM_BEGIN_COMPOUND_TEXT_PATH, Params()}})}},
        {F::NoTextPathDefinition, {metafileOf({{CGM_END_COMPOUND_TEXT_PATH, Params()}})}},
        {F::TextPathInRegion,
         {metafileOf({{CGM_BEGIN_PROTECTION_REGION, words({1})}, {CGM_BEGIN_COMPOUND_TEXT_PATH, Params()}})}},
        {F::TextPathTooLarge, {tooLargeTextPath()}},
        {F::UnknownRestrictedTextType, {metafileOf({{CGM_RESTRICTED_TEXT_TYPE, words({7})}})}},
        // Font properties (a posture of 7; a weight alone; a record's count past the end), transparency.
        {F::FontPropertiesLayout, {metafileOf({{CGM_FONT_PROPERTIES, words({1, 1}).byte(9)}})}},
        {F::FontPropertyValue,
         {metafileOf({{CGM_FONT_PROPERTIES, words({5, 1}).byte(6).words({11, 1, 7})}})}},
        {F::FontPropertiesNoIndex,
         {metafileOf({{CGM_FONT_PROPERTIES, words({6, 1}).byte(6).words({11, 1, 7})}})}},
        {F::UnknownTransparency, {metafileOf({{CGM_TRANSPARENCY, words({2})}})}},
        // Four VDC of the default absolute mode are 8 bytes.
        {F::NotPatternSize, {metafileOf({{CGM_PATTERN_SIZE, words({0, 1, 1})}})}},
    };
}

// Faults that no input can reach, each with the reason; a fault of the table
// without a case must be here.
const std::map<CgmFault, const char*> DEFENSIVE = {
    {CgmFault::CellSizeNotNumber,
     "the parameter cursor reads an infinite or NaN real as 0, and fixed-point reals are finite"},
    {CgmFault::SplineNotFinite, "the parameter cursor reads an infinite or NaN real or VDC as 0"},
};

// "VdcTypeUnknown, AfterEndMetafile".
std::string namesOf(const std::vector<CgmFault>& faults)
{
    std::string names;
    // The separator goes before every name but the first, while `names` is still empty, so there
    // is no comma at either end. An empty list gives an empty string, which is what a walk without
    // faults shows in a failed comparison.
    for (const CgmFault fault : faults)
        names += (names.empty() ? "" : ", ") + std::string(cgmFaultInfo(fault).name);
    return names;
}

// Adds to the reader fixture one helper that runs a whole metafile. The reader is the fixture's
// own and is used again for every case, which is why walk() begins by releasing it.
class ReaderFaultTest : public ReaderTest {
protected:
    // Steps the reader through the case's metafile until a step stops it; the
    // faults the steps report, in order, and the step of the first.
    std::vector<CgmFault> walk(const FaultCase& c, CgmStep* first)
    {
        // The reader may still hold the file and state of the case before; opening over them would
        // mix two cases.
        cgmReaderRelease(&reader);
        const std::string path = writeTempFile("fault.cgm", c.metafile);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. After a failed open the walk goes on, and
        // the comparison of the faults then fails as well.
        EXPECT_EQ(cgmReaderOpen(&reader, rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ)), FLT_SUCCESS);
        // The number to fail is counted from the allocations made so far: after 3 of them, the 4th
        // fails. It has to be set after the open, otherwise an allocation made by the open itself
        // could be the one refused.
        if (c.allocationFails)
            kernelDouble().failAt(KernelOp::Alloc, kernelDouble().count(KernelOp::Alloc) + 1);
        std::vector<CgmFault> faults;
        // Zeroed because the loop tests step.outcome before the first step has written it. This
        // relies on the zero value of the outcome not being CGM_STOPPED; if it were, no step would
        // run.
        CgmStep step{};
        // Keeps a reader that never stops from hanging the test: the walk ends and the list of
        // faults differs. Cases with many elements, such as one definition more than a table
        // holds, must reach their last step within this number, so raising such a limit in the
        // reader may mean raising this one.
        constexpr int32_t MOST_STEPS = 64;
        for (int32_t i = 0; i < MOST_STEPS && step.outcome != CGM_STOPPED; ++i) {
            cgmReaderStep(&reader, &step);
            // This test must come before the push_back below, since an empty list is how the first
            // fault is recognised. If no step reports a fault, *first is left as the caller set
            // it.
            if (step.fault != CgmFault::None && faults.empty())
                *first = step;
            if (step.fault != CgmFault::None)
                faults.push_back(step.fault);
        }
        return faults;
    }
};

// Goes through the reader's table and not through the cases, so a fault added to the table without
// a case is found here. Each fault must be either in faultCases() or in DEFENSIVE, and not in
// both.
TEST_F(ReaderFaultTest, EveryFaultOfTheTableIsReachedWithItsResult)
{
    // Built once before the loop, as each call makes every metafile again, including the 8 MiB
    // pattern and its compression.
    const std::map<CgmFault, FaultCase> cases = faultCases();
    for (int32_t i = 0; i < cgmFaultCount(); ++i) {
        const CgmFault fault = cgmFaultAt(i);
        const CgmFaultInfo& info = cgmFaultInfo(fault);
        // Adds the fault's name to each failure message until the end of this turn of the loop;
        // without it, a failure would not tell which of the cases it belongs to.
        SCOPED_TRACE(info.name);
        const auto found = cases.find(fault);
        // A fault without a case is accepted only with a reason in DEFENSIVE. The check is an
        // EXPECT followed by continue, so one missing case does not keep the remaining faults from
        // being tested.
        if (found == cases.end()) {
            EXPECT_EQ(DEFENSIVE.count(fault), 1u) << "no metafile reaches it, and no reason why none can";
            continue;
        }
        // Catches an entry of DEFENSIVE that has gone out of date: once a metafile reaches the
        // fault, the reason given there no longer holds and has to be removed.
        EXPECT_EQ(DEFENSIVE.count(fault), 0u) << "reached, yet listed as defensive";
        CgmStep step{};
        const std::vector<CgmFault> faults = walk(found->second, &step);
        // A fault that skips its element is followed only by the end of the file.
        const std::vector<CgmFault> expected = cgmFaultEndsLoad(fault)
                                                   ? std::vector<CgmFault>{fault}
                                                   : std::vector<CgmFault>{fault, CgmFault::AfterEndMetafile};
        // Compared as names and not as enumeration values, so that a failure prints both lists in
        // words.
        EXPECT_EQ(namesOf(faults), namesOf(expected));
        // `step` is the copy of the first faulty step, not the last one taken. For a skipped
        // element the last would be that of AfterEndMetafile, with another result and message.
        EXPECT_EQ(step.result, info.result);
        EXPECT_EQ(step.outcome, cgmFaultEndsLoad(fault) ? CGM_STOPPED : CGM_IGNORED);
        // Compares the text and not the pointers. The reason is read after the walk has ended, so
        // the string it points to must outlive the later steps.
        EXPECT_STREQ(step.reason, info.message);
        // Reached only by faults that were walked; the continue above passes it over for the
        // defensive ones, which have used neither the reader nor a file.
        nextCase();
    }
}

}  // namespace
