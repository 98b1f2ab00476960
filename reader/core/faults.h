// The reader's faults: every reason an element is skipped or a load ends
// that the reader itself finds, with its message and its consequence. A
// handler names the fault (failWith); the table says what the host is told.
// Failures of the kernels are not faults: their results are handed on.
#pragma once

#include <cstdint>

// X(name, result, message): result 1 skips the element, any other ends the load with it.
#define CGM_FAULTS(X)                                                                                      \
    /* Reading the stream. */                                                                              \
    X(FileEndsInElement, -7, "the file ends inside this element")                                          \
    X(NoMemoryForParameters, -1, "no memory for its parameters")                                           \
    X(PartitionsTooLong, -9, "partitioned, and longer joined than the 16 MiB the reader holds")            \
    X(NotBeginMetafile, -9, "the file does not start with BEGIN METAFILE")                                 \
    X(AfterEndMetafile, -9, "END METAFILE has been read: nothing after it is")                             \
    /* Declarations of the number formats. */                                                              \
    X(PrecisionNotAllowed, -9, "not a precision the standard allows: what follows cannot be decoded")      \
    X(VdcTypeUnknown, -9, "not VDC TYPE integer or real: what follows cannot be decoded")                  \
    X(NotOneColourIndex, 1, "not one colour index")                                                        \
    X(NotTwoRgbColours, 1, "not two RGB colours")                                                          \
    X(MaximumNotAboveMinimum, 1, "a maximum not above its minimum")                                        \
    /* Attributes and controls whose parameters are not their layout. */                                   \
    X(NotOneVdc, 1, "not one VDC")                                                                         \
    X(NotOneDirectColour, 1, "not one direct colour")                                                      \
    X(NotOneEnumeration, 1, "not one enumeration")                                                         \
    X(NotOneIndex, 1, "not one index")                                                                     \
    X(NotTwoPoints, 1, "not two points")                                                                   \
    X(NotWholeColour, 1, "not a whole colour")                                                             \
    X(NoColourAfterIndex, 1, "no colour after the starting index")                                         \
    X(NotModeAndFactor, 1, "not a mode and a floating point factor")                                       \
    X(NotSpecificationMode, 1, "not a specification mode")                                                 \
    X(NotOneLineWidth, 1, "not one width in the line width mode")                                          \
    X(NotOneEdgeWidth, 1, "not one width in the edge width mode")                                          \
    X(NotOneMarkerSize, 1, "not one size in the marker size mode")                                         \
    X(PatternNotKept, 1, "not a pattern the reader keeps")                                                 \
    X(PatternPrecision, 1, "a local colour precision that is not 8, 16, 24 or 32 bits")                    \
    X(NoPatternCells, 1, "no cell colours")                                                                \
    /* Text attributes and text. */                                                                        \
    X(NotOnePositiveReal, 1, "not one positive real")                                                      \
    X(NotOneReal, 1, "not one real")                                                                       \
    X(NotFourVdc, 1, "not four VDC")                                                                       \
    X(UnknownTextPath, 1, "not a path ISO 8632-1 knows")                                                   \
    X(NotAlignmentLayout, 1, "not two enumerations and two reals")                                         \
    X(UnknownAlignment, 1, "not an alignment ISO 8632-1 knows")                                            \
    X(NoString, 1, "no string: nothing is drawn")                                                          \
    X(NothingToAppendTo, 1, "no text before it waits to be continued")                                     \
    /* Line, marker and shape primitives. */                                                               \
    X(FewerThanTwoPoints, 1, "fewer than two points: nothing is drawn")                                    \
    X(FewerThanFourPoints, 1, "fewer than four points: no whole curve is drawn")                           \
    X(NoMarkerPoint, 1, "no point: nothing is drawn")                                                      \
    X(RectangleNotTwoPoints, -9, "a RECTANGLE is two points")                                              \
    X(CircleNotPointAndRadius, -9, "a CIRCLE is a point and a radius")                                     \
    X(EllipseNotThreePoints, -9, "an ELLIPSE is three points")                                             \
    X(ArcCentreLayout, 1, "not a centre, two vectors and a radius: not drawn")                             \
    X(ArcLayout, 1, "not the parameters of its layout: not drawn")                                         \
    X(NothingVisible, 1, "an empty interior with its edges off: nothing is drawn")                         \
    X(FlatEllipse, 1, "its conjugate diameters lie on one line: not drawn")                                \
    /* Cell arrays and tiles. */                                                                           \
    X(CellArrayShort, 1, "shorter than its corners, sizes, precision and mode")                            \
    X(NoCells, 1, "no cells: nothing is drawn")                                                            \
    X(CellMode, 1, "a cell representation mode other than run length or packed")                           \
    X(CellArrayPrecision, 1, "a local colour precision other than 1, 2, 4, 8, 16, 24 or 32 bits")          \
    X(TileOutsideArray, 1, "a tile outside BEGIN TILE ARRAY and END TILE ARRAY")                           \
    X(TooManyTiles, 1, "more tiles than the tile array holds")                                             \
    X(TileArrayShort, 1, "shorter than its position, directions, counts and cell sizes")                   \
    X(TileDirections, 1, "a cell path or line progression direction out of range")                         \
    X(NoTiles, 1, "no tiles or no cells: nothing is drawn")                                                \
    X(CellSizeNotNumber, 1, "a cell size that is not a number")                                            \
    X(CellSizeTooSmall, 1, "a cell size of zero, or too small for a cell of at most 1e6 VDC")              \
    X(BitonalTileShort, 1, "shorter than its compression, padding, colours and method parameters")         \
    X(BitonalCompression, 1, "a compression type other than 0 to 9")                                       \
    X(TileShort, 1, "shorter than its compression, padding, precision and method parameters")              \
    X(TileCompression, 1, "a compression type other than 5 to 9")                                          \
    X(TilePrecision, 1, "a cell colour precision other than 1, 2, 4, 8, 16, 24 or 32 bits")                \
    X(TilePadding, 1, "rows padded otherwise than to 16 bits")                                             \
    X(FaxTileTooLarge, 1, "a fax-coded tile wider than 1048576 cells or of more than 8192 x 8192")         \
    X(FaxUnknownCode, 1, "fax-coded rows with bits that are no code where they stand")                     \
    X(FaxOutsideRow, 1,                                                                                    \
      "fax-coded rows with a run past the end of its row or a change behind the one before")               \
    X(FaxEndsEarly, 1, "fax-coded rows ending before the tile's last row")                                 \
    X(FaxExtension, 1, "fax-coded rows in an extension (uncompressed) mode, which is not decoded")         \
    /* Splines: NON-UNIFORM B-SPLINE and NON-UNIFORM RATIONAL B-SPLINE. */                                 \
    X(SplineShort, 1, "shorter than its order, count, control points, knots, range and weights")           \
    X(SplineOrder, 1, "a spline order below 2 or above 32")                                                \
    X(SplineFewPoints, 1, "fewer control points than its order")                                           \
    X(SplineTooLarge, 1, "more control points at its order than the reader flattens")                      \
    X(SplineNotFinite, 1, "a control point, knot, weight or range value that is not a number")             \
    X(SplineKnotsDecrease, 1, "a knot below the one before it")                                            \
    X(SplineWeightNotPositive, 1, "a weight of zero or below")                                             \
    X(SplineEmptyRange, 1, "a parameter range that holds none of the curve")                               \
    /* Application structures. */                                                                          \
    X(StructureHeaderLayout, 1,                                                                            \
      "not an identifier, a type and an inheritance flag of 0 or 1: opened without them")                  \
    X(StructuresTooDeep, 1, "inside more application structures than the 32 the reader keeps")             \
    X(StructureNotOpen, 1, "no application structure is open")                                             \
    X(StructureBodyNotAwaited, 1, "no application structure waits for its body")                           \
    X(AttributeOutsideHeader, 1, "not between BEGIN APPLICATION STRUCTURE and its body")                   \
    X(AttributeLayout, 1, "not an attribute type and a data record")                                       \
    X(RecordTooLong, 1, "a data record longer than the 16384 bytes the reader holds")                      \
    X(RecordMalformed, 1,                                                                                  \
      "a data record whose members run past it, count below zero or are of a type not sized")              \
    X(AttributeNotString, 1, "a name or layer name whose data record starts with no string")               \
    X(VisibilityValue, 1, "a visibility other than off (0) or on (1)")                                     \
    /* Character sets and their coding. */                                                                 \
    X(CharacterSetListLayout, 1, "not pairs of a character set type and a designation tail")               \
    /* Interpolated interiors. */                                                                          \
    X(NotOnePoint, 1, "not one point")                                                                     \
    X(InterpolationStyle, 1, "a style other than parallel, elliptical or triangular (1 to 3)")             \
    X(InterpolationLayout, 1, "not its style, reference geometry, stages, designators and colours")        \
    X(InterpolationStages, 1,                                                                              \
      "a number of stages below 0 or above 255, or other than 0 for a triangular one")                     \
    X(StageDesignators, 1, "stage designators that are not finite, from 0 and non-decreasing")             \
    X(FlatReferenceGeometry, 1, "a reference geometry of no extent (coincident or collinear points)")      \
    /* Protection regions. */                                                                              \
    X(RegionDefinitionOpen, 1, "inside the definition of another protection region")                       \
    X(NoRegionDefinition, 1, "no BEGIN PROTECTION REGION before it: no region is defined")                 \
    X(TooManyRegions, 1, "a region index beyond the 16 different ones the reader keeps")                   \
    X(RegionTooLarge, 1, "a region of more than 4096 points: the region is not defined")                   \
    X(NotRegionIndicator, 1, "not a region index and an indicator of 1 (off), 2 (clip) or 3 (shield)")     \
    /* Private line types, caps, joins and mitre limit. */                                                 \
    X(LineTypeNotNegative, 1, "a line type definition for an index that is not negative")                  \
    X(DashRepeatNotPositive, 1, "not an index, a positive repeat length and whole dash elements")          \
    X(DashElementsInvalid, 1, "a negative dash element, or all of them zero")                              \
    X(TooManyDashElements, 1, "more than the 16 dash elements the reader keeps")                           \
    X(LineTypeTableFull, 1, "a new line type beyond the 32 definitions the reader keeps")                  \
    X(NotTwoIndices, 1, "not two indices")                                                                 \
    X(UnknownStrokeIndicator, 1, "a cap, join or continuation ISO 8632-1 does not define")                 \
    /* Gzip-compressed metafiles. */                                                                       \
    X(GzipCorrupt, -9,                                                                                     \
      "gzip-compressed, and its data or a member's check is damaged, or bytes follow a member")            \
    X(GzipTruncated, -7, "gzip-compressed, and the file ends inside a gzip member")                        \
    X(GzipTooLarge, -9,                                                                                    \
      "gzip-compressed, inflating past 64 MiB at over 1000 times the bytes read, or past 1 GiB")           \
    X(GzipNoMemory, -1, "gzip-compressed, and no memory to inflate it")                                    \
    /* Run-length and LZW tiles, transparent cell colour. */                                               \
    X(RunLengthEndsEarly, 1, "run-length rows ending before the tile's last cell")                         \
    X(LzwTileTooLarge, 1, "an LZW-coded tile of more than 8 MiB of rows once decoded")                     \
    X(LzwUnknownCode, 1, "an LZW code past the string table, or a first code that is no byte")             \
    X(LzwEndsEarly, 1, "LZW-coded data ending before the tile's last row")                                 \
    X(TransparentCellLayout, 1, "not an indicator of off (0) or on (1) and a colour")                      \
    /* Text on a compound text path, restricted text types. */                                             \
    X(UnknownTextPathMode, 1, "a text path mode other than off, non-axis or axis (0 to 2)")                \
    X(TextPathDefinitionOpen, 1, "inside the definition of another compound text path")                    \
    X(NoTextPathDefinition, 1, "no BEGIN COMPOUND TEXT PATH before it: no path is defined")                \
    X(TextPathInRegion, 1, "inside a protection region's definition")                                      \
    X(TextPathTooLarge, 1, "a path of more than 4096 points: no path is defined")                          \
    X(UnknownRestrictedTextType, 1, "a restricted text type other than basic to justified (1 to 6)")       \
    /* JPEG and PNG tiles. */                                                                              \
    X(TileImageTooLarge, 1, "a JPEG or PNG tile of more than 64 MiB of pixels once decoded")               \
    X(TileImageSize, 1,                                                                                    \
      "an image whose width and height are not the tile's cells along the path and the line")              \
    X(TileJpegMalformed, 1,                                                                                \
      "JPEG data that does not decode: no JPEG, damaged, or of a colour space without RGB")                \
    X(TileJpegEndsEarly, 1, "JPEG data ending before the image's last row")                                \
    X(TilePngMalformed, 1, "PNG data that does not decode: no PNG, a damaged chunk, or data ending early") \
    /* Font properties, interior style specification mode, transparency. */                                \
    X(FontPropertiesLayout, 1, "not triples of a property indicator, a priority and a data record")        \
    X(FontPropertyValue, 1, "a font index, family, posture or weight whose record is not of its kind")     \
    X(FontPropertiesNoIndex, 1, "no font index of 1 or above among its properties: no font to apply")      \
    X(UnknownTransparency, 1, "a transparency other than off (0) or on (1)")                               \
    X(NotPatternSize, 1, "not two vectors in the interior style specification mode")

// The enumerators come from the same list as the table in faults.cpp and in the same order, which
// is what lets a fault's value serve as its row number. None is 0, FileEndsInElement 1,
// NoMemoryForParameters 2 and so on. A new fault needs one new X row and nothing else; names must
// be unique, or the enumeration does not compile. A row inserted in the middle raises the value of
// every fault behind it, so a number kept outside the program would then mean another fault, while
// the name stays the same.
enum class CgmFault : int32_t {
    // Must stay first. Its value 0 matches the handwritten row 0 of the table, it is what a
    // zero-initialised CgmFault holds, and cgmFaultAt counts on the real faults starting at 1.
    None,
// Keeps the first column and drops the other two, but has to accept all three because each row
// passes three. X(NoCells, 1, "no cells: nothing is drawn") becomes the enumerator NoCells here,
// while faults.cpp turns the same row into {"NoCells", "no cells: nothing is drawn", 1}.
#define CGM_FAULT_NAME(name, result, message) name,
    // The list is a single macro held together by a backslash at the end of each line but the
    // last. Its group headings have to be block comments: lines are joined before comments are
    // removed, so a // comment would swallow all the rows after it. A comma inside a message does
    // no harm, since it stands within a string literal.
    CGM_FAULTS(CGM_FAULT_NAME)
#undef CGM_FAULT_NAME
};

// What is known of one fault. The members are filled by position, and their order differs from
// that of an X row: the row gives name, result, message, and CGM_FAULT_ROW in faults.cpp swaps the
// last two. Moving a member here means changing that macro and the handwritten row of None as
// well. The strings are literals, so they last as long as the program and nobody frees them.
struct CgmFaultInfo {
    // Made from the row's first column by the preprocessor, so it cannot drift from the
    // enumerator. Null for None, so test it before printing.
    const char* name;     // as the enumerator is spelt: "RectangleNotTwoPoints"
    // Null for None. The driver hands it to the host as step->reason, both for an element that was
    // ignored and for a load that was stopped, so the wording has to make sense in either place.
    const char* message;  // a sentence without a full stop
    // The load-ending rows use three values: -1 where memory ran out, -7 where the file ends too
    // early, and -9 for the others, such as a file that does not start with BEGIN METAFILE.
    // Similar faults can differ here: a RECTANGLE without two points ends the load with -9,
    // whereas a polyline of fewer than two points has 1 and is passed over. Changing this column
    // therefore changes which files load at all.
    int32_t result;       // 1: the element is skipped; otherwise the load ends with it
};

// The table's row of `fault`; None has no name or message and result 1.
const CgmFaultInfo& cgmFaultInfo(CgmFault fault);

// The host result a fault gives: 1 for one that skips its element.
inline int32_t cgmFaultResult(CgmFault fault)
{
    // None also gives 1, as does a value outside the table, because both land on row 0. A result
    // of 1 alone thus does not prove that an element was skipped; compare the fault with
    // CgmFault::None to learn whether there was one.
    return cgmFaultInfo(fault).result;
}

// Tells the two kinds of fault apart without the caller knowing the value 1. GzipTruncated has -7
// and gives true, NoCells has 1 and gives false, and None gives false as well.
inline bool cgmFaultEndsLoad(CgmFault fault)
{
    // Tests against 1 and not for a negative number, in line with the rule of the table that any
    // other result ends the load. A row with a new result value needs no change here.
    return cgmFaultResult(fault) != 1;
}

// Every fault of the table, None excluded, in table order.
int32_t cgmFaultCount();
// Takes an index from 0 to cgmFaultCount() - 1 and gives the fault whose value is one higher:
// index 0 gives FileEndsInElement, and the last index gives NotPatternSize, the final row. A
// negative index, or one equal to the count or above, gives None, so a loop may also run until
// None comes back. Together with cgmFaultInfo this lets a caller list each fault with its name,
// message and result without naming any of them.
CgmFault cgmFaultAt(int32_t index);
