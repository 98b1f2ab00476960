#include "tools/element_parameters.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cgm/elements.h"
#include "cgm/param_cursor.h"
#include "cgm/structured_record.h"
#include "reader/core/handlers.h"

namespace cgmtool {

namespace {

constexpr int32_t ENUM_BYTES = 2;

// The ISO 8632-1 names of an enumeration's or index's values, from `first` on.
struct Names {
    int32_t first;
    // Entries past the listed names are null, so a value that falls on one has no meaning to show.
    std::array<const char*, 8> names;
};

constexpr Names OFF_ON = {0, {"off", "on"}};
constexpr Names VDC_TYPES = {0, {"integer", "real"}};
constexpr Names SIZE_MODES = {0, {"absolute", "scaled", "fractional", "mm"}};
constexpr Names SCALING_MODES = {0, {"abstract", "metric"}};
constexpr Names COLOUR_MODELS = {1, {"RGB", "CIELAB", "CIELUV", "CMYK", "RGB-related"}};
constexpr Names REAL_FORMS = {0, {"floating point", "fixed point"}};
constexpr Names TEXT_FLAGS = {0, {"not final", "final"}};
constexpr Names CLOSE_TYPES = {0, {"pie", "chord"}};
constexpr Names CONTINUITIES = {1, {"discontinuous", "continuous"}};
constexpr Names LINE_TYPES = {1, {"solid", "dash", "dot", "dash-dot", "dash-dot-dot"}};
constexpr Names MARKER_TYPES = {1, {"dot", "plus", "asterisk", "circle", "cross"}};
constexpr Names INTERIOR_STYLES = {
    0, {"hollow", "solid", "pattern", "hatch", "empty", "geometric pattern", "interpolated"}};
constexpr Names HATCHES = {1,
                           {"horizontal", "vertical", "positive slope", "negative slope",
                            "horizontal/vertical crosshatch", "positive/negative slope crosshatch"}};
constexpr Names CODING_ANNOUNCERS = {0, {"basic 7-bit", "basic 8-bit", "extended 7-bit", "extended 8-bit"}};
constexpr Names TEXT_PRECISIONS = {0, {"string", "character", "stroke"}};
constexpr Names TEXT_PATHS = {0, {"right", "left", "up", "down"}};
constexpr Names HORIZONTAL_ALIGNMENTS = {0, {"normal", "left", "centre", "right", "continuous"}};
constexpr Names VERTICAL_ALIGNMENTS = {0, {"normal", "top", "cap", "half", "base", "bottom", "continuous"}};
constexpr Names EDGE_OUT_FLAGS = {0, {"invisible", "visible", "close invisible", "close visible"}};
constexpr Names CELL_MODES = {0, {"run length", "packed"}};
constexpr Names INHERITANCE_FLAGS = {0, {"state list", "application structure"}};
constexpr Names REGION_INDICATORS = {1, {"off", "clip", "shield"}};
constexpr Names CAPS = {1, {"unspecified", "butt", "round", "projecting square", "triangle"}};
constexpr Names DASH_CAPS = {1, {"unspecified", "butt", "match"}};
constexpr Names JOINS = {1, {"unspecified", "mitre", "round", "bevel"}};
constexpr Names CONTINUATIONS = {1, {"unspecified", "continue", "restart", "adaptive continue"}};
constexpr Names TEXT_PATH_MODES = {0, {"off", "non-axis", "axis"}};
constexpr Names RESTRICTED_TEXT_TYPES = {
    1, {"basic", "boxed cap", "boxed all", "isotropic cap", "isotropic all", "justified"}};
constexpr Names FONT_PROPERTIES = {1,
                                   {"fontIndex", "standardVersion", "designSource", "fontFamily", "posture",
                                    "weight", "proportionateWidth", "includedGlyphCollections"}};
constexpr Names MORE_FONT_PROPERTIES = {
    9, {"includedGlyphs", "designSize", "minimumSize", "maximumSize", "designGroup", "structure"}};
constexpr Names LOCAL_PRECISIONS = {0, {"default"}};  // 0: the file's colour or colour index precision

// Pairs a value with its name, or with null when it has none. With LINE_TYPES, which starts at 1,
// value 3 takes entry 2, "dot"; value 7 lands on an unfilled null entry, and 0 or 9 fail the range
// test. The limit of 8 has to match the size of Names::names, since it keeps the index inside the
// array.
IntegerValue named(int64_t value, const Names* names)
{
    if (names == nullptr || value < names->first || value - names->first >= int64_t{8})
        return {value, nullptr};
    return {value, names->names[static_cast<size_t>(value - names->first)]};
}

// The reader takes any value but 0 for direct colour.
IntegerValue colourSelectionValue(int64_t value)
{
    return {value, value == 0 ? "indexed" : "direct"};
}

// Elements whose parameters are a fixed list, each read in its declared precision.
enum class Kind : uint8_t { Enum, Index, Integer, Real, Vdc, Point, String };

struct Param {
    const char* key = nullptr;  // null past the last parameter
    Kind kind = Kind::Enum;
    const Names* names = nullptr;
};

// Stores the address of `names`, so the argument has to be a static table like those above and not
// a temporary.
constexpr Param enumeration(const char* key, const Names& names)
{
    return {key, Kind::Enum, &names};
}
constexpr Param index(const char* key, const Names* names = nullptr)
{
    return {key, Kind::Index, names};
}
constexpr Param integer(const char* key, const Names* names = nullptr)
{
    return {key, Kind::Integer, names};
}
constexpr Param real(const char* key)
{
    return {key, Kind::Real};
}
constexpr Param vdc(const char* key)
{
    return {key, Kind::Vdc};
}
constexpr Param point(const char* key)
{
    return {key, Kind::Point};
}
constexpr Param string(const char* key)
{
    return {key, Kind::String};
}

struct Layout {
    CgmElementCode element;
    // CELL ARRAY fills all seven places and so has no null key after its last parameter; the loop
    // in decodeLayout then ends with the array. A longer layout needs a larger bound here.
    Param params[7];
    // Where the parameters may go on past the list (a cell list, a data record):
    // the key of the count of bytes after it. Otherwise they end with it.
    const char* rest = nullptr;
};

constexpr Layout LAYOUTS[] = {
    {CGM_VDC_TYPE, {enumeration("", VDC_TYPES)}},
    {CGM_COLOUR_MODEL, {enumeration("", COLOUR_MODELS)}},
    {CGM_LINE_WIDTH_SPECIFICATION_MODE, {enumeration("", SIZE_MODES)}},
    {CGM_MARKER_SIZE_SPECIFICATION_MODE, {enumeration("", SIZE_MODES)}},
    {CGM_EDGE_WIDTH_SPECIFICATION_MODE, {enumeration("", SIZE_MODES)}},
    {CGM_VDC_EXTENT, {point("from"), point("to")}},
    {CGM_CLIP_RECTANGLE, {point("from"), point("to")}},
    {CGM_CLIP_INDICATOR, {enumeration("", OFF_ON)}},
    {CGM_BEGIN_APPLICATION_STRUCTURE,
     {string("identifier"), string("type"), enumeration("inheritance", INHERITANCE_FLAGS)}},
    {CGM_BEGIN_PROTECTION_REGION, {index("")}},
    {CGM_PROTECTION_REGION_INDICATOR, {index("region"), index("indicator", &REGION_INDICATORS)}},
    {CGM_CELL_ARRAY,
     {point("p"), point("q"), point("r"), integer("nx"), integer("ny"),
      integer("localColourPrecision", &LOCAL_PRECISIONS), enumeration("representationMode", CELL_MODES)},
     "cellBytes"},
    {CGM_RECTANGLE, {point("from"), point("to")}, "unusedBytes"},
    {CGM_CIRCLE, {point("centre"), vdc("radius")}},
    {CGM_CIRCULAR_ARC_3_POINT, {point("start"), point("middle"), point("end")}},
    {CGM_CIRCULAR_ARC_3_POINT_CLOSE,
     {point("start"), point("middle"), point("end"), enumeration("closeType", CLOSE_TYPES)}},
    {CGM_ELLIPSE, {point("centre"), point("firstDiameterEnd"), point("secondDiameterEnd")}},
    {CGM_ELLIPTICAL_ARC,
     {point("centre"), point("firstDiameterEnd"), point("secondDiameterEnd"), point("startVector"),
      point("endVector")}},
    {CGM_ELLIPTICAL_ARC_CLOSE,
     {point("centre"), point("firstDiameterEnd"), point("secondDiameterEnd"), point("startVector"),
      point("endVector"), enumeration("closeType", CLOSE_TYPES)}},
    {CGM_CIRCULAR_ARC_CENTRE_REVERSED,
     {point("centre"), point("startVector"), point("endVector"), vdc("radius")}},
    {CGM_LINE_TYPE, {index("", &LINE_TYPES)}},
    {CGM_MARKER_TYPE, {index("", &MARKER_TYPES)}},
    {CGM_TEXT_FONT_INDEX, {index("")}},
    {CGM_CHARACTER_CODING_ANNOUNCER, {enumeration("", CODING_ANNOUNCERS)}},
    {CGM_CHARACTER_SET_INDEX, {index("")}},
    {CGM_ALTERNATE_CHARACTER_SET_INDEX, {index("")}},
    {CGM_TEXT_PRECISION, {enumeration("", TEXT_PRECISIONS)}},
    {CGM_CHARACTER_EXPANSION_FACTOR, {real("")}},
    {CGM_CHARACTER_SPACING, {real("")}},
    {CGM_CHARACTER_HEIGHT, {vdc("")}},
    {CGM_CHARACTER_ORIENTATION, {point("upVector"), point("baseVector")}},
    {CGM_TEXT_PATH, {enumeration("", TEXT_PATHS)}},
    {CGM_TEXT_ALIGNMENT,
     {enumeration("horizontal", HORIZONTAL_ALIGNMENTS), enumeration("vertical", VERTICAL_ALIGNMENTS),
      real("continuousHorizontal"), real("continuousVertical")}},
    {CGM_INTERIOR_STYLE, {enumeration("", INTERIOR_STYLES)}},
    {CGM_HATCH_INDEX, {index("", &HATCHES)}},
    {CGM_PATTERN_INDEX, {index("")}},
    {CGM_EDGE_TYPE, {index("", &LINE_TYPES)}},
    {CGM_EDGE_VISIBILITY, {enumeration("", OFF_ON)}},
    {CGM_FILL_REFERENCE_POINT, {point("")}},
    {CGM_PATTERN_TABLE,
     {index("index"), integer("nx"), integer("ny"), integer("localColourPrecision", &LOCAL_PRECISIONS)},
     "cellBytes"},
    {CGM_INTERIOR_STYLE_SPECIFICATION_MODE, {enumeration("", SIZE_MODES)}},
    {CGM_TRANSPARENCY, {enumeration("", OFF_ON)}},
    {CGM_LINE_CAP, {index("cap", &CAPS), index("dashCap", &DASH_CAPS)}},
    {CGM_EDGE_CAP, {index("cap", &CAPS), index("dashCap", &DASH_CAPS)}},
    {CGM_LINE_JOIN, {index("", &JOINS)}},
    {CGM_EDGE_JOIN, {index("", &JOINS)}},
    {CGM_LINE_TYPE_CONTINUATION, {index("", &CONTINUATIONS)}},
    {CGM_EDGE_TYPE_CONTINUATION, {index("", &CONTINUATIONS)}},
    {CGM_LINE_TYPE_INITIAL_OFFSET, {real("")}},
    {CGM_EDGE_TYPE_INITIAL_OFFSET, {real("")}},
    {CGM_MITRE_LIMIT, {real("")}},
    {CGM_GENERALIZED_TEXT_PATH_MODE, {enumeration("", TEXT_PATH_MODES)}},
    {CGM_RESTRICTED_TEXT_TYPE, {index("", &RESTRICTED_TEXT_TYPES)}},
};

const Layout* layoutOf(CgmElementCode code)
{
    const auto found = std::find_if(std::begin(LAYOUTS), std::end(LAYOUTS),
                                    [code](const Layout& l) { return l.element == code; });
    return found != std::end(LAYOUTS) ? found : nullptr;
}

PointValue pointValue(const CgmPoint& point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// A string parameter whole, as the reader reads strings. The room is what the
// string itself spans, so that a list of many strings reads in linear time.
std::string readString(CgmCursor* cursor)
{
    // A copy of the cursor reads the string first into a one-byte buffer, where only its final
    // offset counts; the real cursor still stands at the start of the string.
    CgmCursor probe = *cursor;
    char none[1];
    cgmReadString(&probe, none, 1);
    // The span includes the length bytes ahead of the characters, so it is an upper bound on the
    // text, and one byte is added on top. Five characters behind one length byte span 6 and get a
    // buffer of 7, which is then cut to the length that the second read returns.
    std::string text(static_cast<size_t>(probe.offset - cursor->offset) + 1, '\0');
    text.resize(static_cast<size_t>(cgmReadString(cursor, text.data(), static_cast<int32_t>(text.size()))));
    return text;
}

// Each read moves the cursor on, so parameters must be read in file order. An overrun is not
// reported here; callers test cursor.overrun after a run of reads.
FieldValue readParam(CgmCursor* cursor, const Param& param)
{
    switch (param.kind) {
        case Kind::Enum:
            return named(cgmReadEnum(cursor), param.names);
        case Kind::Index:
            return named(cgmReadIndex(cursor), param.names);
        case Kind::Integer:
            return named(cgmReadInteger(cursor), param.names);
        case Kind::Real:
            return NumberValue{static_cast<float>(cgmReadReal(cursor))};
        case Kind::Vdc:
            return NumberValue{static_cast<float>(cgmReadVdc(cursor))};
        case Kind::Point:
            return pointValue(cgmReadPoint(cursor));
        case Kind::String:
            return TextValue{readString(cursor)};
    }
    return IntegerValue{0, nullptr};
}

// A cursor over the element's parameters, in the precisions declared before it.
CgmCursor cursorOver(const RawElement& element)
{
    // The cursor starts at offset 0 with no overrun noted, and borrows the element's bytes and
    // precisions, which have to outlive it.
    return CgmCursor{element.params, element.length, 0, element.precisions, false};
}

// The layout's parameters, when the element holds exactly them (and what its rest allows).
void decodeLayout(std::vector<Field>& fields, const Layout& layout, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    // Fields gather in a local list and reach the caller's only at the end, so a parameter list
    // that fails halfway leaves `fields` empty, which is what makes decodeParameters fall back to
    // raw bytes.
    std::vector<Field> read;
    for (const Param& param : layout.params) {
        if (param.key == nullptr)
            break;
        read.push_back({param.key, readParam(&cursor, param)});
    }
    const int32_t rest = cgmCursorRemaining(cursor);
    // Leftover bytes without a key for them mean that the element does not have this layout. With
    // 4-byte points a VDC EXTENT takes 8 bytes; one of 10 is rejected, while a RECTANGLE of 10
    // gives its two corners and unusedBytes 2.
    if (cursor.overrun || (rest > 0 && layout.rest == nullptr))
        return;
    if (rest > 0)
        read.push_back({layout.rest, IntegerValue{rest, nullptr}});
    fields = std::move(read);
}

// Bounded big-endian reads of parameters whose width the element's length tells.
class ParamBytes {
public:
    // Borrows the bytes without copying them, so it must not outlive the element's buffer.
    explicit ParamBytes(const RawElement& element) : bytes_(element.params), length_(element.length) {}

    int32_t length() const { return length_; }
    int16_t word(int32_t offset) const
    {
        // Zero also stands for a word that does not fit, so callers check the length before they
        // use it.
        const auto value = integer(offset, 2, true);
        return value ? static_cast<int16_t>(*value) : 0;
    }
    // A big-endian integer of 1 to 4 bytes, signed or not.
    std::optional<int64_t> integer(int32_t offset, int32_t size, bool isSigned) const
    {
        // Comparing offset with length_ - size, not offset + size with length_, avoids overflow
        // for a large offset. A size of 0 or 5 gives nothing too, which is how whole() turns down
        // an empty or overlong list.
        if (size < 1 || size > 4 || offset < 0 || offset > length_ - size)
            return std::nullopt;
        uint64_t value = 0;
        for (int32_t i = 0; i < size; ++i)
            value = value << 8 | bytes_[offset + i];
        // Two's complement by hand: bytes FF FE make 65534 with bit 15 set, so 65536 is taken off
        // and -2 remains. The 64-bit type leaves room for size 4, where 2^32 is subtracted.
        const uint64_t signBit = uint64_t{1} << (size * 8 - 1);
        if (isSigned && (value & signBit) != 0)
            return static_cast<int64_t>(value) - static_cast<int64_t>(signBit << 1);
        return static_cast<int64_t>(value);
    }
    // The whole parameter list as one integer, when it is 1 to 4 bytes long.
    std::optional<int64_t> whole(bool isSigned) const { return integer(0, length_, isSigned); }
    std::vector<uint8_t> copy() const { return std::vector<uint8_t>(bytes_, bytes_ + length_); }

private:
    const uint8_t* bytes_;
    int32_t length_;
};

// Bytes the element holds after what was decoded, where there are any.
void addUnused(std::vector<Field>& fields, const CgmCursor& cursor)
{
    if (cgmCursorRemaining(cursor) > 0)
        fields.push_back({"unusedBytes", IntegerValue{cgmCursorRemaining(cursor), nullptr}});
}

// Points from the cursor to the end of the element.
void addPoints(std::vector<Field>& fields, CgmCursor cursor)
{
    PointsValue points;
    // The cursor came by value, so the caller's copy does not move and the leftover has to be
    // reported here. With 4-byte points, 10 bytes give two points and unusedBytes 2. The list is
    // added even with no point in it.
    const int32_t pointBytes = cgmPointBytes(*cursor.precisions);
    while (cgmCursorFits(cursor, pointBytes))
        points.points.push_back(pointValue(cgmReadPoint(&cursor)));
    fields.push_back({"points", std::move(points)});
    addUnused(fields, cursor);
}

// NON-UNIFORM B-SPLINE and NON-UNIFORM RATIONAL B-SPLINE: the order and the
// count, then, where the element holds them all, the control points, knots,
// range and weights.
void decodeSpline(std::vector<Field>& fields, const RawElement& element, bool rational)
{
    CgmCursor cursor = cursorOver(element);
    const int32_t order = cgmReadInteger(&cursor);
    const int32_t count = cgmReadInteger(&cursor);
    if (cursor.overrun)
        return;
    fields.push_back({"order", IntegerValue{order, nullptr}});
    fields.push_back({"count", IntegerValue{count, nullptr}});
    if (order < 0 || count < 0 ||
        splineParameterBytes(*element.precisions, order, count, rational) > cgmCursorRemaining(cursor)) {
        addUnused(fields, cursor);
        return;
    }
    PointsValue controls;
    for (int32_t i = 0; i < count; ++i)
        controls.points.push_back(pointValue(cgmReadPoint(&cursor)));
    fields.push_back({"controlPoints", std::move(controls)});
    const auto readReals = [&cursor](int32_t number) {
        NumbersValue values;
        for (int32_t i = 0; i < number; ++i)
            values.values.push_back(static_cast<float>(cgmReadReal(&cursor)));
        return values;
    };
    fields.push_back({"knots", readReals(order + count)});
    fields.push_back({"start", NumberValue{static_cast<float>(cgmReadReal(&cursor))}});
    fields.push_back({"end", NumberValue{static_cast<float>(cgmReadReal(&cursor))}});
    if (rational)
        fields.push_back({"weights", readReals(count)});
    addUnused(fields, cursor);
}

// POLYGON SET: points, each followed by its edge-out flag, as the reader pairs them.
void decodePolygonSet(std::vector<Field>& fields, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    FlaggedPointsValue set;
    // Point and flag are tested for room as one unit, so that points and flags stay equally long.
    // With 4-byte points a unit is 6 bytes, and 20 bytes give three vertices and unusedBytes 2.
    const int32_t setPointBytes = cgmPointBytes(*element.precisions) + ENUM_BYTES;
    while (cgmCursorFits(cursor, setPointBytes)) {
        set.points.push_back(pointValue(cgmReadPoint(&cursor)));
        set.flags.push_back(named(cgmReadEnum(&cursor), &EDGE_OUT_FLAGS));
    }
    fields.push_back({"points", std::move(set)});
    addUnused(fields, cursor);
}

// Derives the integer width from the length: 6 bytes hold two 2-byte integers at offsets 2 and 4,
// and 10 bytes hold two 4-byte ones at 2 and 6.
void decodeRealPrecision(std::vector<Field>& fields, const ParamBytes& params)
{
    // A form (16-bit enumeration) and two integers of the integer precision.
    const int32_t size = (params.length() - 2) / 2;
    const auto first = params.integer(2, size, true);
    const auto second = params.integer(2 + size, size, true);
    // A length of 7 also yields a size of 2 through integer division, so the total is checked: 2 +
    // 2 * 2 = 6 is not 7. Lengths below 4 give a size below 1, which integer() refuses.
    if (!first || !second || 2 + 2 * size != params.length())
        return;
    const int16_t form = params.word(0);
    fields.push_back({"form", named(form, &REAL_FORMS)});
    fields.push_back({form == 0 ? "exponentBits" : "wholeBits", IntegerValue{*first, nullptr}});
    fields.push_back({"fractionBits", IntegerValue{*second, nullptr}});
}

// Two RGB colours of the declared colour precision.
void decodeColourValueExtent(std::vector<Field>& fields, const ParamBytes& params)
{
    // Six components of equal width: 6 bytes make 1-byte components, 12 bytes 2-byte ones. An
    // empty list passes this test with size 0 and is turned away by integer() below.
    if (params.length() % 6 != 0)
        return;
    const int32_t size = params.length() / 6;
    TupleValue minimum, maximum;
    for (int32_t i = 0; i < 3; ++i) {
        // The minimum's three components come first, then the maximum's: with size 2 and i = 2 the
        // pair sits at offsets 4 and 10.
        const auto low = params.integer(i * size, size, false);
        const auto high = params.integer((i + 3) * size, size, false);
        if (!low || !high)
            return;
        minimum.values.push_back(*low);
        maximum.values.push_back(*high);
    }
    fields.push_back({"minimum", std::move(minimum)});
    fields.push_back({"maximum", std::move(maximum)});
}

// CHARACTER SET LIST: each set as its type and designation tail, "96-set -A".
void decodeCharacterSetList(std::vector<Field>& fields, const RawElement& element)
{
    static constexpr const char* TYPES[] = {"94-set", "96-set", "94-multibyte-set", "96-multibyte-set",
                                            "complete-code"};
    CgmCursor cursor = cursorOver(element);
    StringsValue sets;
    while (cgmCursorFits(cursor, 3)) {
        const int32_t type = cgmReadEnum(&cursor);
        const std::string tail = readString(&cursor);
        if (cursor.overrun)
            break;
        sets.strings.push_back((type >= 0 && type < 5 ? std::string(TYPES[type]) : std::to_string(type)) +
                               " " + tail);
    }
    fields.push_back({"sets", std::move(sets)});
}

// The list has no count, so strings are read until the element is used up. An empty element gives
// a "fonts" field without strings.
void decodeFontList(std::vector<Field>& fields, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    StringsValue fonts;
    while (cgmCursorRemaining(cursor) > 0)
        fonts.strings.push_back(readString(&cursor));
    fields.push_back({"fonts", std::move(fonts)});
}

// TEXT, RESTRICTED TEXT or APPEND TEXT: what comes before the string, then the
// string's characters as the reader takes them.
void decodeText(std::vector<Field>& fields, const RawElement& element, CgmElementCode code,
                const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    std::vector<Field> read;
    if (code == CGM_RESTRICTED_TEXT) {
        read.push_back({"deltaWidth", readParam(&cursor, vdc("deltaWidth"))});
        read.push_back({"deltaHeight", readParam(&cursor, vdc("deltaHeight"))});
    }
    if (code != CGM_APPEND_TEXT)
        read.push_back({"position", readParam(&cursor, point("position"))});
    read.push_back({"flag", readParam(&cursor, enumeration("flag", TEXT_FLAGS))});
    if (cursor.overrun || !cgmCursorFits(cursor, 1))
        return;
    const uint8_t* bytes = nullptr;
    const int32_t length = readTextBytes(&cursor, &bytes);
    std::vector<uint32_t> characters(static_cast<size_t>(length));
    characters.resize(
        static_cast<size_t>(cgmDecodeText(reader.text.encoding, bytes, length, characters.data(), length)));
    std::string utf8;
    for (const uint32_t c : characters) {
        char encoded[4];
        utf8.append(encoded, static_cast<size_t>(cgmEncodeUtf8(c, encoded, 4)));
    }
    read.push_back({"text", TextValue{std::move(utf8), true}});
    fields = std::move(read);
}

// Keeps the colour as written, index or components, beside what resolveColour makes of it.
// Resolution goes through the reader passed in, so its state has to be that of the element being
// decoded.
ColourValue colourValue(const CgmReader& reader, const CgmColour& colour)
{
    return {colour.indexed,
            colour.index,
            {colour.components[0], colour.components[1], colour.components[2]},
            resolveColour(&reader, colour)};
}

// A colour attribute's one colour in the current COLOUR SELECTION MODE.
void decodeColour(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    const bool direct = reader.declared.directColour != 0;
    if (cgmCursorFits(cursor, cgmColourBytes(*element.precisions, direct)))
        fields.push_back({"", colourValue(reader, cgmReadColour(&cursor, direct))});
}

void decodeBackgroundColour(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    // The background is read as a direct colour in either selection mode, and the length must
    // match exactly, where decodeColour asks only for enough room.
    if (element.length == cgmDirectColourBytes(*element.precisions))
        fields.push_back({"", colourValue(reader, cgmReadDirectColour(&cursor))});
}

// A starting colour index, then direct colours to the end of the element.
void decodeColourTable(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    ColoursValue table{cgmReadColourIndex(&cursor), {}};
    const int32_t colourBytes = cgmDirectColourBytes(*element.precisions);
    // A table without one whole colour is left to the raw bytes. With a 1-byte index and 3-byte
    // colours, 8 bytes give the index, two colours and unusedBytes 1.
    if (cursor.overrun || !cgmCursorFits(cursor, colourBytes))
        return;
    while (cgmCursorFits(cursor, colourBytes))
        table.colours.push_back(colourValue(reader, cgmReadDirectColour(&cursor)));
    fields.push_back({"", std::move(table)});
    addUnused(fields, cursor);
}

// LINE WIDTH, EDGE WIDTH or MARKER SIZE in the mode the reader reads it in.
void decodeSize(std::vector<Field>& fields, CgmElementCode code, const CgmReader& reader)
{
    CgmSize size{};
    const bool read = code == CGM_LINE_WIDTH ? readLineWidthParameter(&reader, &size)
                      : code == CGM_EDGE_WIDTH
                          ? readSizeParameter(&reader, reader.sizes.edgeWidthMode, &size)
                          : readSizeParameter(&reader, reader.sizes.markerSizeMode, &size);
    if (read)
        fields.push_back({"", SizeValue{size.mode, named(size.mode, &SIZE_MODES).meaning, size.value}});
}

// The values of a structured data record (a name, a link, a region), each as
// text; false where the record is not whole.
bool recordValues(const std::string& record, const CgmPrecisions& precisions, StringsValue* values)
{
    CgmCursor cursor = cgmRecordCursor(reinterpret_cast<const uint8_t*>(record.data()),
                                       static_cast<int32_t>(record.size()), precisions);
    CgmRecordMember member;
    int32_t read;
    while ((read = cgmNextRecordMember(&cursor, &member)) == CGM_RECORD_MEMBER) {
        CgmCursor memberValues = cgmMemberCursor(member, precisions);
        for (int32_t i = 0; i < member.count; ++i) {
            std::string text(static_cast<size_t>(member.length) + 32, '\0');
            text.resize(static_cast<size_t>(cgmReadRecordValueText(&memberValues, member.type, text.data(),
                                                                   static_cast<int32_t>(text.size()))));
            values->strings.push_back(std::move(text));
        }
    }
    return read == CGM_RECORD_END;
}

// APPLICATION STRUCTURE ATTRIBUTE: its type and its data record's values, a
// visibility as the reader reads it; the record's size where it is not whole.
void decodeStructureAttribute(std::vector<Field>& fields, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    const std::string type = readString(&cursor);
    const std::string record = readString(&cursor);
    if (cursor.overrun || cgmCursorRemaining(cursor) != 0)
        return;
    fields.push_back({"type", TextValue{type}});
    bool visible = false;
    StringsValue values;
    if (type == "visibility" &&
        recordVisibility(reinterpret_cast<const uint8_t*>(record.data()), static_cast<int32_t>(record.size()),
                         *element.precisions, &visible))
        fields.push_back({"", IntegerValue{visible ? 1 : 0, visible ? "on" : "off"}});
    else if (recordValues(record, *element.precisions, &values))
        fields.push_back({"data", std::move(values)});
    else
        fields.push_back({"dataRecordBytes", IntegerValue{static_cast<int64_t>(record.size()), nullptr}});
}

// LINE AND EDGE TYPE DEFINITION: the line type, the dash cycle repeat length
// in the line width mode (VDC when absolute, a real otherwise) and the dash
// elements, integers to the end of the element.
void decodeLineTypeDefinition(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    const int32_t lineType = cgmReadIndex(&cursor);
    const int32_t mode = reader.sizes.lineWidthMode;
    const double repeat = mode == CGM_WIDTH_ABSOLUTE ? cgmReadVdc(&cursor) : cgmReadReal(&cursor);
    const int32_t integerBytes = cgmNumberBytes(element.precisions->integer);
    if (cursor.overrun || cgmCursorRemaining(cursor) % integerBytes != 0)
        return;
    TupleValue dashes;
    while (cgmCursorFits(cursor, integerBytes))
        dashes.values.push_back(cgmReadInteger(&cursor));
    fields.push_back({"lineType", IntegerValue{lineType, nullptr}});
    fields.push_back({"repeatLength", SizeValue{mode, named(mode, &SIZE_MODES).meaning, repeat}});
    fields.push_back({"dashElements", std::move(dashes)});
}

// PATTERN SIZE: its vectors VDC in absolute INTERIOR STYLE SPECIFICATION MODE, reals otherwise.
void decodePatternSize(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    if (reader.sizes.interiorStyleMode == CGM_WIDTH_ABSOLUTE) {
        decodeLayout(fields, {{}, {point("heightVector"), point("widthVector")}}, element);
        return;
    }
    CgmCursor cursor = cursorOver(element);
    std::vector<Field> read;
    for (const char* key : {"heightVector", "widthVector"}) {
        const double x = cgmReadReal(&cursor), y = cgmReadReal(&cursor);
        read.push_back({key, PointValue{static_cast<float>(x), static_cast<float>(y)}});
    }
    if (!cursor.overrun && cgmCursorRemaining(cursor) == 0)
        fields = std::move(read);
}

// TRANSPARENT CELL COLOUR: the indicator and the colour in the current COLOUR SELECTION MODE.
void decodeTransparentCellColour(std::vector<Field>& fields, const RawElement& element,
                                 const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    const int32_t indicator = cgmReadEnum(&cursor);
    const bool direct = reader.declared.directColour != 0;
    if (cursor.overrun || cgmCursorRemaining(cursor) != cgmColourBytes(*element.precisions, direct))
        return;
    fields.push_back({"indicator", named(indicator, &OFF_ON)});
    fields.push_back({"colour", colourValue(reader, cgmReadColour(&cursor, direct))});
}

// FONT PROPERTIES: each property by its name (its indicator where it has
// none), with its priority and its record's values.
void decodeFontProperties(std::vector<Field>& fields, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    std::vector<Field> read;
    while (cgmCursorRemaining(cursor) > 0) {
        const int32_t indicator = cgmReadIndex(&cursor);
        const int32_t priority = cgmReadInteger(&cursor);
        const std::string record = readString(&cursor);
        StringsValue values;
        if (cursor.overrun || !recordValues(record, *element.precisions, &values))
            return;
        const IntegerValue name = named(indicator, indicator < 9 ? &FONT_PROPERTIES : &MORE_FONT_PROPERTIES);
        const std::string key =
            name.meaning != nullptr ? name.meaning : "property" + std::to_string(indicator);
        read.push_back({key + "Priority", IntegerValue{priority, nullptr}});
        read.push_back({key, std::move(values)});
    }
    fields = std::move(read);
}

// SCALING MODE's mode and factor, in the format the reader reads the factor in.
void decodeScalingMode(std::vector<Field>& fields, const CgmReader& reader)
{
    int32_t mode = 0;
    double factor = 0.0;
    // Takes its bytes from the reader's current element, as decodeSize does, and adds nothing when
    // that read fails.
    if (!readScalingParameters(&reader, &mode, &factor))
        return;
    fields.push_back({"mode", named(mode, &SCALING_MODES)});
    fields.push_back({"metricScaleFactor", NumberValue{static_cast<float>(factor)}});
}

// CIRCULAR ARC CENTRE and its CLOSE form: the reader draws either closed
// where a close type follows the radius, and open where none does.
void decodeArcCentre(std::vector<Field>& fields, const RawElement& element)
{
    CgmCursor cursor = cursorOver(element);
    std::vector<Field> read;
    for (const Param& param : {point("centre"), point("startVector"), point("endVector"), vdc("radius")})
        read.push_back({param.key, readParam(&cursor, param)});
    // Exactly two bytes after the radius are taken as a close type. With 4-byte points and a
    // 2-byte radius the fixed part is 14 bytes: 14 is an open arc, 16 a closed one, and 15 or 18
    // end up as raw bytes.
    if (cgmCursorRemaining(cursor) == ENUM_BYTES)
        read.push_back({"closeType", named(cgmReadEnum(&cursor), &CLOSE_TYPES)});
    if (!cursor.overrun && cgmCursorRemaining(cursor) == 0)
        fields = std::move(read);
}

// METAFILE DEFAULTS REPLACEMENT: the elements it holds, as the reader finds
// them, each decoded in the precisions declared before it and the rest of the
// reader's state as the replacement leaves it.
void decodeDefaultsReplacement(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmReader inner = reader;  // the reader's state, its current element each inner one in turn
    inner.declared.precisions = *element.precisions;
    CgmStream outer = {};
    outer.params = const_cast<uint8_t*>(element.params);
    outer.length = element.length;
    ElementsValue held;
    for (int32_t offset = 0; offset < element.length;) {
        offset = cgmDefaultsElement(outer, offset, &inner.stream);
        if (offset < 0)
            return;  // no whole element there: the replacement stays bytes
        const RawElement raw = {element.index,          element.offset,      inner.stream.elementClass,
                                inner.stream.elementId, inner.stream.length, false,
                                inner.stream.params,    element.precisions};
        // One nested in it the reader does not apply, nor the listing decode: its bytes.
        const bool nested =
            CgmElementCode{raw.elementClass, raw.elementId} == CGM_METAFILE_DEFAULTS_REPLACEMENT;
        std::vector<Field> innerFields;
        if (nested)
            innerFields.push_back({"bytes", BytesValue{{raw.params, raw.params + raw.length}}});
        else
            innerFields = decodeParameters(raw, inner);
        held.elements.push_back({raw.elementClass, raw.elementId, std::move(innerFields)});
    }
    fields.push_back({"elements", std::move(held)});
}

}  // namespace

std::vector<Field> decodeParameters(const RawElement& element, const CgmReader& reader)
{
    const ParamBytes params(element);
    const CgmElementCode code = {element.elementClass, element.elementId};
    std::vector<Field> fields;
    switch (cgmElementKey(code)) {
        case cgmElementKey(CGM_BEGIN_METAFILE):
        case cgmElementKey(CGM_BEGIN_PICTURE):
            if (params.length() > 0)
                decodeLayout(fields, {{}, {string("name")}, "unusedBytes"}, element);
            break;
        case cgmElementKey(CGM_METAFILE_DESCRIPTION):
            decodeLayout(fields, {{}, {string("description")}, "unusedBytes"}, element);
            break;
        case cgmElementKey(CGM_METAFILE_VERSION):
            if (const auto version = params.whole(true))
                fields.push_back({"", IntegerValue{*version, nullptr}});
            break;
        case cgmElementKey(CGM_INTEGER_PRECISION):
        case cgmElementKey(CGM_INDEX_PRECISION):
        case cgmElementKey(CGM_COLOUR_PRECISION):
        case cgmElementKey(CGM_COLOUR_INDEX_PRECISION):
        case cgmElementKey(CGM_NAME_PRECISION):
        case cgmElementKey(CGM_VDC_INTEGER_PRECISION):
            if (const auto bits = params.whole(true))
                fields.push_back({"bits", IntegerValue{*bits, nullptr}});
            break;
        case cgmElementKey(CGM_REAL_PRECISION):
        case cgmElementKey(CGM_VDC_REAL_PRECISION):
            decodeRealPrecision(fields, params);
            break;
        case cgmElementKey(CGM_MAXIMUM_COLOUR_INDEX):
            if (const auto index = params.whole(false))
                fields.push_back({"", IntegerValue{*index, nullptr}});
            break;
        case cgmElementKey(CGM_COLOUR_VALUE_EXTENT):
            decodeColourValueExtent(fields, params);
            break;
        case cgmElementKey(CGM_FONT_LIST):
            decodeFontList(fields, element);
            break;
        case cgmElementKey(CGM_CHARACTER_SET_LIST):
            decodeCharacterSetList(fields, element);
            break;
        case cgmElementKey(CGM_SCALING_MODE):
            decodeScalingMode(fields, reader);
            break;
        case cgmElementKey(CGM_COLOUR_SELECTION_MODE):
            if (params.length() == 2)
                fields.push_back({"", colourSelectionValue(params.word(0))});
            break;
        case cgmElementKey(CGM_BACKGROUND_COLOUR):
            decodeBackgroundColour(fields, element, reader);
            break;
        case cgmElementKey(CGM_COLOUR_TABLE):
            decodeColourTable(fields, element, reader);
            break;
        case cgmElementKey(CGM_POLYLINE):
        case cgmElementKey(CGM_DISJOINT_POLYLINE):
        case cgmElementKey(CGM_POLYGON):
        case cgmElementKey(CGM_POLYMARKER):
            addPoints(fields, cursorOver(element));
            break;
        case cgmElementKey(CGM_POLYGON_SET):
            decodePolygonSet(fields, element);
            break;
        case cgmElementKey(CGM_POLYBEZIER): {
            CgmCursor cursor = cursorOver(element);
            const int32_t continuity = cgmReadIndex(&cursor);
            if (!cursor.overrun) {
                fields.push_back({"continuity", named(continuity, &CONTINUITIES)});
                addPoints(fields, cursor);
            }
            break;
        }
        case cgmElementKey(CGM_NON_UNIFORM_B_SPLINE):
        case cgmElementKey(CGM_NON_UNIFORM_RATIONAL_B_SPLINE):
            decodeSpline(fields, element, code == CGM_NON_UNIFORM_RATIONAL_B_SPLINE);
            break;
        case cgmElementKey(CGM_TEXT):
        case cgmElementKey(CGM_RESTRICTED_TEXT):
        case cgmElementKey(CGM_APPEND_TEXT):
            decodeText(fields, element, code, reader);
            break;
        case cgmElementKey(CGM_CIRCULAR_ARC_CENTRE):
        case cgmElementKey(CGM_CIRCULAR_ARC_CENTRE_CLOSE):
            decodeArcCentre(fields, element);
            break;
        case cgmElementKey(CGM_LINE_WIDTH):
        case cgmElementKey(CGM_EDGE_WIDTH):
        case cgmElementKey(CGM_MARKER_SIZE):
            decodeSize(fields, code, reader);
            break;
        case cgmElementKey(CGM_LINE_COLOUR):
        case cgmElementKey(CGM_TEXT_COLOUR):
        case cgmElementKey(CGM_FILL_COLOUR):
        case cgmElementKey(CGM_EDGE_COLOUR):
        case cgmElementKey(CGM_MARKER_COLOUR):
        case cgmElementKey(CGM_AUXILIARY_COLOUR):
            decodeColour(fields, element, reader);
            break;
        case cgmElementKey(CGM_APPLICATION_STRUCTURE_ATTRIBUTE):
            decodeStructureAttribute(fields, element);
            break;
        case cgmElementKey(CGM_METAFILE_DEFAULTS_REPLACEMENT):
            decodeDefaultsReplacement(fields, element, reader);
            break;
        case cgmElementKey(CGM_LINE_AND_EDGE_TYPE_DEFINITION):
            decodeLineTypeDefinition(fields, element, reader);
            break;
        case cgmElementKey(CGM_TRANSPARENT_CELL_COLOUR):
            decodeTransparentCellColour(fields, element, reader);
            break;
        case cgmElementKey(CGM_FONT_PROPERTIES):
            decodeFontProperties(fields, element);
            break;
        case cgmElementKey(CGM_PATTERN_SIZE):
            decodePatternSize(fields, element, reader);
            break;
        default:
            if (const Layout* layout = layoutOf(code))
                decodeLayout(fields, *layout, element);
            break;
    }
    if (fields.empty() && params.length() > 0)
        fields.push_back({"bytes", BytesValue{params.copy()}});
    return fields;
}

}  // namespace cgmtool
