#include "tools/element_listing.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "host/results.h"
#include "tools/element_names.h"

namespace cgmtool {

namespace {

constexpr int32_t code(int32_t elementClass, int32_t elementId)
{
    return elementClass << 8 | elementId;
}

// Element codes the listing decodes or judges.
constexpr int32_t BEGIN_METAFILE = code(0, 1);
constexpr int32_t BEGIN_PICTURE = code(0, 3);
constexpr int32_t METAFILE_VERSION = code(1, 1);
constexpr int32_t METAFILE_DESCRIPTION = code(1, 2);
constexpr int32_t VDC_TYPE = code(1, 3);
constexpr int32_t INTEGER_PRECISION = code(1, 4);
constexpr int32_t REAL_PRECISION = code(1, 5);
constexpr int32_t INDEX_PRECISION = code(1, 6);
constexpr int32_t COLOUR_PRECISION = code(1, 7);
constexpr int32_t COLOUR_INDEX_PRECISION = code(1, 8);
constexpr int32_t MAXIMUM_COLOUR_INDEX = code(1, 9);
constexpr int32_t COLOUR_VALUE_EXTENT = code(1, 10);
constexpr int32_t FONT_LIST = code(1, 13);
constexpr int32_t NAME_PRECISION = code(1, 16);
constexpr int32_t COLOUR_MODEL = code(1, 19);
constexpr int32_t COLOUR_SELECTION_MODE = code(2, 2);
constexpr int32_t LINE_WIDTH_SPECIFICATION_MODE = code(2, 3);
constexpr int32_t MARKER_SIZE_SPECIFICATION_MODE = code(2, 4);
constexpr int32_t EDGE_WIDTH_SPECIFICATION_MODE = code(2, 5);
constexpr int32_t VDC_EXTENT = code(2, 6);
constexpr int32_t BACKGROUND_COLOUR = code(2, 7);
constexpr int32_t VDC_INTEGER_PRECISION = code(3, 1);
constexpr int32_t VDC_REAL_PRECISION = code(3, 2);
constexpr int32_t POLYLINE = code(4, 1);
constexpr int32_t DISJOINT_POLYLINE = code(4, 2);
constexpr int32_t TEXT = code(4, 4);
constexpr int32_t RESTRICTED_TEXT = code(4, 5);
constexpr int32_t APPEND_TEXT = code(4, 6);
constexpr int32_t POLYGON = code(4, 7);
constexpr int32_t RECTANGLE = code(4, 11);
constexpr int32_t CIRCLE = code(4, 12);
constexpr int32_t ARC_3_POINT = code(4, 13);
constexpr int32_t ARC_3_POINT_CLOSE = code(4, 14);
constexpr int32_t ARC_CENTRE = code(4, 15);
constexpr int32_t ARC_CENTRE_CLOSE = code(4, 16);
constexpr int32_t ELLIPSE = code(4, 17);
constexpr int32_t POLYBEZIER = code(4, 26);
constexpr int32_t BEGIN_FIGURE = code(0, 8);
constexpr int32_t END_FIGURE = code(0, 9);
constexpr int32_t CLIP_RECTANGLE = code(3, 5);
constexpr int32_t CLIP_INDICATOR = code(3, 6);
constexpr int32_t NEW_REGION = code(3, 10);
constexpr int32_t POLYGON_SET = code(4, 8);
constexpr int32_t ELLIPTICAL_ARC = code(4, 18);
constexpr int32_t ELLIPTICAL_ARC_CLOSE = code(4, 19);
constexpr int32_t ARC_CENTRE_REVERSED = code(4, 20);
constexpr int32_t EDGE_TYPE = code(5, 27);
constexpr int32_t EDGE_WIDTH = code(5, 28);
constexpr int32_t EDGE_COLOUR = code(5, 29);
constexpr int32_t EDGE_VISIBILITY = code(5, 30);
constexpr int32_t LINE_TYPE = code(5, 2);
constexpr int32_t LINE_WIDTH = code(5, 3);
constexpr int32_t LINE_COLOUR = code(5, 4);
constexpr int32_t TEXT_FONT_INDEX = code(5, 10);
constexpr int32_t CHARACTER_EXPANSION_FACTOR = code(5, 12);
constexpr int32_t CHARACTER_SPACING = code(5, 13);
constexpr int32_t TEXT_COLOUR = code(5, 14);
constexpr int32_t CHARACTER_HEIGHT = code(5, 15);
constexpr int32_t CHARACTER_ORIENTATION = code(5, 16);
constexpr int32_t TEXT_PATH = code(5, 17);
constexpr int32_t TEXT_ALIGNMENT = code(5, 18);
constexpr int32_t INTERIOR_STYLE = code(5, 22);
constexpr int32_t FILL_COLOUR = code(5, 23);
constexpr int32_t HATCH_INDEX = code(5, 24);
constexpr int32_t COLOUR_TABLE = code(5, 34);

constexpr int32_t MAX_TEXT_CHARACTERS = 254;  // what the reader's text buffer holds
constexpr uint8_t LONG_STRING = 255;          // count byte announcing a 16-bit length word

// Bounded big-endian reads of one element's parameter bytes.
class ParamBytes {
public:
    explicit ParamBytes(const RawElement& element) : bytes_(element.params), length_(element.length) {}

    int32_t length() const { return length_; }
    bool has(int32_t offset, int32_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= length_ - count;
    }
    uint8_t byte(int32_t offset) const { return has(offset, 1) ? bytes_[offset] : 0; }
    int16_t word(int32_t offset) const
    {
        return has(offset, 2) ? static_cast<int16_t>(bytes_[offset] << 8 | bytes_[offset + 1]) : 0;
    }
    // A big-endian integer of 1 to 4 bytes, signed or not.
    std::optional<int64_t> integer(int32_t offset, int32_t size, bool isSigned) const
    {
        if (size < 1 || size > 4 || !has(offset, size))
            return std::nullopt;
        uint64_t value = 0;
        for (int32_t i = 0; i < size; ++i)
            value = value << 8 | bytes_[offset + i];
        const uint64_t signBit = uint64_t{1} << (size * 8 - 1);
        if (isSigned && (value & signBit) != 0)
            return static_cast<int64_t>(value) - static_cast<int64_t>(signBit << 1);
        return static_cast<int64_t>(value);
    }
    // The whole parameter list as one integer, when it is 1 to 4 bytes long.
    std::optional<int64_t> whole(bool isSigned) const { return integer(0, length_, isSigned); }
    std::vector<uint8_t> copy() const { return std::vector<uint8_t>(bytes_, bytes_ + length_); }
    std::string text(int32_t offset, int32_t count) const
    {
        return std::string(reinterpret_cast<const char*>(bytes_) + offset, static_cast<size_t>(count));
    }

private:
    const uint8_t* bytes_;
    int32_t length_;
};

IntegerValue named(int64_t value, std::initializer_list<const char*> names, int64_t first)
{
    const int64_t slot = value - first;
    if (slot < 0 || slot >= static_cast<int64_t>(names.size()))
        return {value, nullptr};
    return {value, *(names.begin() + slot)};
}

IntegerValue vdcTypeValue(int64_t value)
{
    return named(value, {"integer", "real"}, 0);
}
IntegerValue widthModeValue(int64_t value)
{
    return named(value, {"absolute", "scaled", "fractional", "mm"}, 0);
}
IntegerValue colourModelValue(int64_t value)
{
    return named(value, {"RGB", "CIELAB", "CIELUV", "CMYK", "RGB-related"}, 1);
}
IntegerValue realFormValue(int64_t value)
{
    return named(value, {"floating point", "fixed point"}, 0);
}
IntegerValue textFlagValue(int64_t value)
{
    return named(value, {"not final", "final"}, 0);
}
IntegerValue closeTypeValue(int64_t value)
{
    return named(value, {"pie", "chord"}, 0);
}
IntegerValue continuityValue(int64_t value)
{
    return named(value, {"discontinuous", "continuous"}, 1);
}
IntegerValue lineTypeValue(int64_t value)
{
    return named(value, {"solid", "dash", "dot", "dash-dot", "dash-dot-dot"}, 1);
}
IntegerValue interiorStyleValue(int64_t value)
{
    return named(value, {"hollow", "solid", "pattern", "hatch", "empty", "geometric pattern", "interpolated"},
                 0);
}
IntegerValue hatchValue(int64_t value)
{
    return named(value,
                 {"horizontal", "vertical", "positive slope", "negative slope",
                  "horizontal/vertical crosshatch", "positive/negative slope crosshatch"},
                 1);
}
// The reader takes any value but 0 for direct colour.
IntegerValue colourSelectionValue(int64_t value)
{
    return {value, value == 0 ? "indexed" : "direct"};
}

PointValue pointAt(const ParamBytes& params, int32_t offset)
{
    return {params.word(offset), params.word(offset + 2)};
}

// A CGM string at `offset`: a count byte (255: a 15-bit length word follows),
// then the characters, cut to what the element holds. `end` is set past it.
std::string stringAt(const ParamBytes& params, int32_t offset, int32_t* end)
{
    if (!params.has(offset, 1)) {
        *end = offset;
        return {};
    }
    int32_t count = params.byte(offset);
    int32_t start = offset + 1;
    if (count == LONG_STRING && params.has(offset + 1, 2)) {
        count = static_cast<uint16_t>(params.word(offset + 1)) & 0x7FFF;
        start = offset + 3;
    }
    const int32_t present = std::clamp(count, 0, std::max(0, params.length() - start));
    *end = start + present;
    return params.text(start, present);
}

void addPoints(std::vector<Field>& fields, const ParamBytes& params, int32_t offset)
{
    PointsValue points;
    int32_t at = offset;
    for (; params.has(at, 4); at += 4)
        points.points.push_back(pointAt(params, at));
    fields.push_back({"points", std::move(points)});
    if (params.length() > at)
        fields.push_back({"unusedBytes", IntegerValue{params.length() - at, nullptr}});
}

void addWord(std::vector<Field>& fields, const char* key, const ParamBytes& params, int32_t offset)
{
    fields.push_back({key, IntegerValue{params.word(offset), nullptr}});
}

void addPoint(std::vector<Field>& fields, const char* key, const ParamBytes& params, int32_t offset)
{
    fields.push_back({key, pointAt(params, offset)});
}

void decodeRealPrecision(std::vector<Field>& fields, const ParamBytes& params)
{
    // A form (16-bit enumeration) and two integers of the integer precision.
    const int32_t size = (params.length() - 2) / 2;
    const auto first = params.integer(2, size, true);
    const auto second = params.integer(2 + size, size, true);
    if (!first || !second || 2 + 2 * size != params.length())
        return;
    const int16_t form = params.word(0);
    fields.push_back({"form", realFormValue(form)});
    fields.push_back({form == 0 ? "exponentBits" : "wholeBits", IntegerValue{*first, nullptr}});
    fields.push_back({"fractionBits", IntegerValue{*second, nullptr}});
}

// Two RGB colours of the declared colour precision.
void decodeColourValueExtent(std::vector<Field>& fields, const ParamBytes& params)
{
    if (params.length() % 6 != 0)
        return;
    const int32_t size = params.length() / 6;
    TupleValue minimum, maximum;
    for (int32_t i = 0; i < 3; ++i) {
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

void decodeFontList(std::vector<Field>& fields, const ParamBytes& params)
{
    StringsValue fonts;
    for (int32_t at = 0; at < params.length();)
        fonts.strings.push_back(stringAt(params, at, &at));
    fields.push_back({"fonts", std::move(fonts)});
}

void decodeText(std::vector<Field>& fields, const ParamBytes& params, int32_t id)
{
    int32_t end = 0;
    if (id == TEXT) {
        addPoint(fields, "position", params, 0);
        fields.push_back({"flag", textFlagValue(params.word(4))});
        fields.push_back({"text", TextValue{stringAt(params, 6, &end)}});
    } else if (id == RESTRICTED_TEXT) {
        addWord(fields, "deltaWidth", params, 0);
        addWord(fields, "deltaHeight", params, 2);
        addPoint(fields, "position", params, 4);
        fields.push_back({"flag", textFlagValue(params.word(8))});
        fields.push_back({"text", TextValue{stringAt(params, 10, &end)}});
    } else {
        fields.push_back({"flag", textFlagValue(params.word(0))});
        fields.push_back({"text", TextValue{stringAt(params, 2, &end)}});
    }
}

void decodeColour(std::vector<Field>& fields, const ParamBytes& params, bool direct)
{
    if (direct) {
        // The reader takes the first three bytes, whatever the length.
        fields.push_back({"", ColourValue{params.byte(0), params.byte(1), params.byte(2)}});
    } else if (const auto index = params.whole(false)) {
        fields.push_back({"index", IntegerValue{*index, nullptr}});
    }
}

void decodeArcCentre(std::vector<Field>& fields, const ParamBytes& params, bool closed)
{
    addPoint(fields, "centre", params, 0);
    addPoint(fields, "startVector", params, 4);
    addPoint(fields, "endVector", params, 8);
    addWord(fields, "radius", params, 12);
    if (closed && params.has(14, 2))
        fields.push_back({"closeType", closeTypeValue(params.word(14))});
}

std::string bytesNote(int32_t length, int32_t expected, const char* what)
{
    return std::to_string(length) + (length == 1 ? " byte" : " bytes") + ", not the " +
           std::to_string(expected) + " " + what;
}

// The number of characters the reader draws, and why it draws fewer than the file holds.
int32_t drawnCharacters(const ParamBytes& params, int32_t stringPart, std::string* note)
{
    int32_t first = stringPart + 1;
    if (params.byte(stringPart) == LONG_STRING)
        first += 2;
    const int32_t held = std::max(0, params.length() - first);
    int32_t count = std::min(held, MAX_TEXT_CHARACTERS);
    for (int32_t i = 0; i < count; ++i) {
        if (params.byte(first + i) == 0) {
            *note = "the text ends at its first zero byte";
            return i;
        }
    }
    if (held > MAX_TEXT_CHARACTERS)
        *note = "only the first 254 characters are drawn";
    return count;
}

Verdict judgeText(const ParamBytes& params, int32_t id, int32_t vdcBytes)
{
    const int32_t stringPart = id == TEXT ? 2 * vdcBytes + 2 : 4 * vdcBytes + 2;
    if (!params.has(stringPart, 1))
        return {Fate::Ignored, "no string: nothing is drawn"};
    Verdict verdict;
    drawnCharacters(params, stringPart, &verdict.note);
    return verdict;
}

Verdict judgePolyline(const ParamBytes& params, int32_t id, int32_t vdcBytes, int32_t indexBytes)
{
    const int32_t pointBytes = 2 * vdcBytes;
    const int32_t points = id == POLYBEZIER ? std::max(0, params.length() - indexBytes) / pointBytes
                                            : params.length() / pointBytes;
    if (points < 2)
        return {Fate::Ignored, "fewer than two points: nothing is drawn"};
    if (id == POLYBEZIER && points < 4)
        return {Fate::Ignored, "fewer than four points: no whole curve is drawn"};
    return {};
}

Verdict judgeEllipse(const ParamBytes& params)
{
    // Conjugate diameters along one line (or of no length) bound no ellipse.
    const PointValue centre = pointAt(params, 0);
    const PointValue ends[2] = {pointAt(params, 4), pointAt(params, 8)};
    const int64_t turn = static_cast<int64_t>(ends[0].x - centre.x) * (ends[1].y - centre.y) -
                         static_cast<int64_t>(ends[0].y - centre.y) * (ends[1].x - centre.x);
    if (turn == 0)
        return {Fate::Ignored, "its conjugate diameters lie on one line: not drawn"};
    return {};
}

// Elements drawn when they have the length of their layout, skipped otherwise.
Verdict judgeLength(const ParamBytes& params, int32_t length)
{
    if (params.length() != length)
        return {Fate::Ignored, bytesNote(params.length(), length, "the filter reads: not drawn")};
    return {};
}

// Attributes whose handler takes one value of `size` bytes and ignores any other length.
Verdict judgeSizedAttribute(const ParamBytes& params, int32_t size)
{
    if (params.length() != size)
        return {Fate::Ignored, bytesNote(params.length(), size, "the filter reads")};
    return {};
}

// Attributes whose handler takes one 16-bit value and ignores any other length.
Verdict judgeWordAttribute(const ParamBytes& params)
{
    return judgeSizedAttribute(params, 2);
}

Verdict stops(std::string reason)
{
    return {Fate::Stops, std::move(reason), FLT_ERR_FORMAT};
}

std::string plural(int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "a, b and c".
std::string joinWords(const std::vector<std::string>& words)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += i + 1 == words.size() ? " and " : ", ";
        out += words[i];
    }
    return out;
}

}  // namespace

std::vector<Field> FilterModel::decode(const RawElement& element) const
{
    const ParamBytes params(element);
    const int32_t id = code(element.elementClass, element.elementId);
    std::vector<Field> fields;
    int32_t end = 0;
    switch (id) {
        case BEGIN_METAFILE:
        case BEGIN_PICTURE:
            if (params.length() > 0)
                fields.push_back({"name", TextValue{stringAt(params, 0, &end)}});
            break;
        case METAFILE_DESCRIPTION:
            fields.push_back({"description", TextValue{stringAt(params, 0, &end)}});
            break;
        case METAFILE_VERSION:
            if (const auto version = params.whole(true))
                fields.push_back({"", IntegerValue{*version, nullptr}});
            break;
        case VDC_TYPE:
            if (params.length() == 2)
                fields.push_back({"", vdcTypeValue(params.word(0))});
            break;
        case INTEGER_PRECISION:
        case INDEX_PRECISION:
        case COLOUR_PRECISION:
        case COLOUR_INDEX_PRECISION:
        case NAME_PRECISION:
        case VDC_INTEGER_PRECISION:
            if (const auto bits = params.whole(true))
                fields.push_back({"bits", IntegerValue{*bits, nullptr}});
            break;
        case REAL_PRECISION:
        case VDC_REAL_PRECISION:
            decodeRealPrecision(fields, params);
            break;
        case MAXIMUM_COLOUR_INDEX:
            if (const auto index = params.whole(false))
                fields.push_back({"", IntegerValue{*index, nullptr}});
            break;
        case COLOUR_VALUE_EXTENT:
            decodeColourValueExtent(fields, params);
            break;
        case FONT_LIST:
            decodeFontList(fields, params);
            break;
        case COLOUR_MODEL:
            if (params.length() == 2)
                fields.push_back({"", colourModelValue(params.word(0))});
            break;
        case COLOUR_SELECTION_MODE:
            if (params.length() == 2)
                fields.push_back({"", colourSelectionValue(params.word(0))});
            break;
        case LINE_WIDTH_SPECIFICATION_MODE:
        case MARKER_SIZE_SPECIFICATION_MODE:
        case EDGE_WIDTH_SPECIFICATION_MODE:
            if (params.length() == 2)
                fields.push_back({"", widthModeValue(params.word(0))});
            break;
        case VDC_EXTENT:
            if (params.length() == 8) {
                addPoint(fields, "from", params, 0);
                addPoint(fields, "to", params, 4);
            }
            break;
        case BACKGROUND_COLOUR:
            if (params.length() == 3)
                fields.push_back({"", ColourValue{params.byte(0), params.byte(1), params.byte(2)}});
            break;
        case POLYLINE:
        case DISJOINT_POLYLINE:
        case POLYGON:
            addPoints(fields, params, 0);
            break;
        case POLYBEZIER:
            if (params.length() >= 2) {
                fields.push_back({"continuity", continuityValue(params.word(0))});
                addPoints(fields, params, 2);
            }
            break;
        case TEXT:
        case RESTRICTED_TEXT:
        case APPEND_TEXT:
            decodeText(fields, params, id);
            break;
        case RECTANGLE:
            if (params.length() >= 8) {
                addPoint(fields, "from", params, 0);
                addPoint(fields, "to", params, 4);
            }
            break;
        case CIRCLE:
            if (params.length() >= 6) {
                addPoint(fields, "centre", params, 0);
                addWord(fields, "radius", params, 4);
            }
            break;
        case ARC_3_POINT:
        case ARC_3_POINT_CLOSE:
            if (params.length() >= 12) {
                addPoint(fields, "start", params, 0);
                addPoint(fields, "middle", params, 4);
                addPoint(fields, "end", params, 8);
                if (id == ARC_3_POINT_CLOSE && params.has(12, 2))
                    fields.push_back({"closeType", closeTypeValue(params.word(12))});
            }
            break;
        case ARC_CENTRE:
        case ARC_CENTRE_CLOSE:
            if (params.length() >= 14)
                decodeArcCentre(fields, params, id == ARC_CENTRE_CLOSE);
            break;
        case ELLIPSE:
            if (params.length() >= 12) {
                addPoint(fields, "centre", params, 0);
                addPoint(fields, "firstDiameterEnd", params, 4);
                addPoint(fields, "secondDiameterEnd", params, 8);
            }
            break;
        case LINE_TYPE:
            if (params.length() == 2)
                fields.push_back({"", lineTypeValue(params.word(0))});
            break;
        case LINE_WIDTH:
        case CHARACTER_HEIGHT:
            if (params.length() == 2)
                fields.push_back({"", IntegerValue{params.word(0), nullptr}});
            break;
        case INTERIOR_STYLE:
            if (params.length() == 2)
                fields.push_back({"", interiorStyleValue(params.word(0))});
            break;
        case HATCH_INDEX:
            if (params.length() == 2)
                fields.push_back({"", hatchValue(params.word(0))});
            break;
        case LINE_COLOUR:
        case TEXT_COLOUR:
        case FILL_COLOUR:
            decodeColour(fields, params, directColour_);
            break;
        default:
            break;
    }
    if (fields.empty() && params.length() > 0)
        fields.push_back({"bytes", BytesValue{params.copy()}});
    return fields;
}

void FilterModel::noteDeclaration(const RawElement& element)
{
    const ParamBytes params(element);
    const std::optional<int64_t> value = params.whole(true);
    switch (code(element.elementClass, element.elementId)) {
        case VDC_TYPE:
            vdcType_ = value;
            break;
        case INTEGER_PRECISION:
            integerPrecision_ = value;
            break;
        case INDEX_PRECISION:
            indexPrecision_ = value;
            if (value && *value >= 8 && *value <= 32 && *value % 8 == 0)
                indexBytes_ = static_cast<int32_t>(*value / 8);
            break;
        case COLOUR_PRECISION:
            colourPrecision_ = value;
            if (value && *value >= 8 && *value <= 32 && *value % 8 == 0)
                colourBytes_ = static_cast<int32_t>(*value / 8);
            break;
        case VDC_INTEGER_PRECISION:
            vdcIntegerPrecision_ = value;
            if (value && (*value == 16 || *value == 24 || *value == 32))
                vdcIntegerBytes_ = static_cast<int32_t>(*value / 8);
            break;
        case VDC_REAL_PRECISION:
            if (params.length() >= 4)
                vdcRealBytes_ = params.word(params.length() - 2) > 23 ? 8 : 4;
            break;
        case LINE_WIDTH_SPECIFICATION_MODE:
            lineWidthMode_ = value;
            break;
        case COLOUR_VALUE_EXTENT: {
            std::vector<Field> fields;
            decodeColourValueExtent(fields, params);
            if (fields.size() == 2) {
                auto extent = std::get<TupleValue>(fields[0].value).values;
                const auto& maximum = std::get<TupleValue>(fields[1].value).values;
                extent.insert(extent.end(), maximum.begin(), maximum.end());
                colourValueExtent_ = extent;
            }
            break;
        }
        case BEGIN_PICTURE:
            ++pictures_;
            break;
        case COLOUR_TABLE:
            ++colourTables_;
            break;
        default:
            break;
    }
}

Verdict FilterModel::judge(const RawElement& element)
{
    ++kinds_[{element.elementClass, element.elementId}];
    Verdict verdict{Fate::NotReached, ""};
    if (!stopped()) {
        noteDeclaration(element);
        verdict = judgeElement(element);
    }
    if (verdict.fate == Fate::Stops)
        stop_ = FilterStop{element.index,     element.offset, element.elementClass,
                           element.elementId, verdict.result, verdict.note};
    const bool keepNote = verdict.fate != Fate::Skipped && verdict.fate != Fate::NotReached;
    ++groups_[{verdict.fate, element.elementClass, element.elementId,
               keepNote ? verdict.note : std::string()}];
    return verdict;
}

Verdict FilterModel::judgeElement(const RawElement& element)
{
    const ParamBytes params(element);
    const int32_t id = code(element.elementClass, element.elementId);
    if (element.index == 1 && id != BEGIN_METAFILE)
        return stops("the file does not start with BEGIN METAFILE");
    if (id == BEGIN_FIGURE || id == END_FIGURE)
        return {};
    if (element.elementClass == 0)
        return {Fate::Ignored, "delimiter"};

    switch (id) {
        case FONT_LIST:
            return {Fate::Represented, "each name drawn in Arial, Times New Roman, Courier New or Symbol"};
        case COLOUR_SELECTION_MODE:
            if (params.length() != 2)
                return {Fate::Ignored, bytesNote(params.length(), 2, "the filter reads")};
            directColour_ = params.word(0) != 0;
            directColourChosen_ = directColourChosen_ || directColour_;
            return {};
        case VDC_EXTENT:
            if (params.length() != 4 * vdcBytes())
                return {Fate::Ignored,
                        bytesNote(params.length(), 4 * vdcBytes(), "the filter reads (four VDC)")};
            vdcExtentRead_ = true;
            return {};
        case BACKGROUND_COLOUR:
            if (params.length() != 3 * colourBytes_) {
                ++ignoredBackgrounds_;
                return {Fate::Ignored, bytesNote(params.length(), 3 * colourBytes_, "of a direct colour")};
            }
            directColourUsed_ = true;
            return {};
        case POLYLINE:
        case DISJOINT_POLYLINE:
        case POLYGON:
        case POLYBEZIER:
            return judgePolyline(params, id, vdcBytes(), indexBytes_);
        case TEXT:
        case RESTRICTED_TEXT:
            return judgeText(params, id, vdcBytes());
        case APPEND_TEXT:
            return {Fate::Represented, "joined to the text it continues"};
        case RECTANGLE:
            if (params.length() / (2 * vdcBytes()) != 2)
                return stops("a RECTANGLE must have " + std::to_string(4 * vdcBytes()) + " to " +
                             std::to_string(6 * vdcBytes() - 1) + " parameter bytes, this one has " +
                             std::to_string(params.length()));
            return {};
        case CIRCLE:
            if (params.length() != 3 * vdcBytes())
                return stops("a CIRCLE must have " + std::to_string(3 * vdcBytes()) +
                             " parameter bytes, this one has " + std::to_string(params.length()));
            return {};
        case ARC_3_POINT:
            return judgeLength(params, 6 * vdcBytes());
        case ARC_3_POINT_CLOSE:
            return judgeLength(params, 6 * vdcBytes() + 2);
        case ARC_CENTRE:
            return judgeLength(params, 7 * vdcBytes());
        case ARC_CENTRE_REVERSED:
            return judgeLength(params, 7 * vdcBytes());
        case ARC_CENTRE_CLOSE:
            if (params.length() == 7 * vdcBytes())
                return {Fate::Represented, "without its close type: drawn as an open arc"};
            return judgeLength(params, 7 * vdcBytes() + 2);
        case ELLIPTICAL_ARC:
            return judgeLength(params, 10 * vdcBytes());
        case ELLIPTICAL_ARC_CLOSE:
            return judgeLength(params, 10 * vdcBytes() + 2);
        case POLYGON_SET:
            if (params.length() / (2 * vdcBytes() + 2) < 2)
                return {Fate::Ignored, "fewer than two points: nothing is drawn"};
            return {};
        case NEW_REGION:
        case EDGE_WIDTH:
            return {};
        case CLIP_RECTANGLE:
            return judgeLength(params, 4 * vdcBytes());
        case EDGE_TYPE:
            return judgeSizedAttribute(params, indexBytes_);
        case CLIP_INDICATOR:
        case EDGE_VISIBILITY:
            return judgeWordAttribute(params);
        case ELLIPSE:
            if (params.length() != 6 * vdcBytes())
                return stops("an ELLIPSE must have " + std::to_string(6 * vdcBytes()) +
                             " parameter bytes, this one has " + std::to_string(params.length()));
            return vdcBytes() == 2 ? judgeEllipse(params) : Verdict{};
        case LINE_WIDTH: {
            Verdict verdict = judgeWordAttribute(params);
            if (verdict.fate == Fate::Ignored)
                ++ignoredLineWidths_;
            return verdict;
        }
        case INTERIOR_STYLE:
            return judgeWordAttribute(params);
        case CHARACTER_HEIGHT:
            return judgeSizedAttribute(params, vdcBytes());
        case LINE_TYPE:
        case HATCH_INDEX:
            return judgeSizedAttribute(params, indexBytes_);
        case TEXT_FONT_INDEX:
            return judgeSizedAttribute(params, indexBytes_);
        case TEXT_PATH:
            return judgeWordAttribute(params);
        case CHARACTER_ORIENTATION:
            return judgeSizedAttribute(params, 4 * vdcBytes());
        case CHARACTER_EXPANSION_FACTOR:
        case CHARACTER_SPACING:
            return {};  // one real, in whatever REAL PRECISION says
        case TEXT_ALIGNMENT:
            if (params.length() < 4)
                return {Fate::Ignored, bytesNote(params.length(), 4, "the filter reads")};
            return {};
        case LINE_COLOUR:
        case TEXT_COLOUR:
        case FILL_COLOUR:
        case EDGE_COLOUR:
            if (!directColour_) {
                ++ignoredColours_[element.elementId];
                return {Fate::Ignored, "colours are indexed: the filter reads only direct colours"};
            }
            ++appliedColours_[element.elementId];
            directColourUsed_ = true;
            return {};
        default:
            return {Fate::Skipped, ""};
    }
}

std::vector<std::string> FilterModel::effects() const
{
    std::vector<std::string> effects;
    if (!ignoredColours_.empty())
        effects.push_back(indexedColourEffect());
    if (ignoredLineWidths_ > 0) {
        std::string effect = "line widths are not applied: " +
                             plural(ignoredLineWidths_, "LINE WIDTH element is", "LINE WIDTH elements are") +
                             " not the 2 bytes the filter reads";
        const int64_t mode = lineWidthMode_.value_or(1);  // scaled unless the file says otherwise
        if (mode != 0)
            effect += std::string(" (LINE WIDTH SPECIFICATION MODE is ") +
                      (widthModeValue(mode).meaning ? widthModeValue(mode).meaning : "not absolute") +
                      ", so widths are real numbers)";
        effects.push_back(effect + ", and lines keep the last width read (1 at first)");
    }
    if (pictures_ > 1)
        effects.push_back("the file holds " + std::to_string(pictures_) +
                          " pictures: the filter draws them all into one picture, one over another");
    if (!vdcExtentRead_ && !stopped())
        effects.push_back(
            "the filter reads no VDC EXTENT: the picture's extent stays as the vector kernel starts it");
    return effects;
}

std::string FilterModel::indexedColourEffect() const
{
    struct ColourKind {
        int32_t id;
        const char* element;
        const char* drawn;  // when no direct colour of this kind was applied before
        const char* keeps;  // when one was
    };
    constexpr ColourKind KINDS[] = {
        {4, "LINE COLOUR", "lines are drawn black", "lines keep their last direct colour"},
        {23, "FILL COLOUR", "fills are white", "fills keep their last direct colour"},
        {14, "TEXT COLOUR", "text is black", "text keeps its last direct colour"},
        {29, "EDGE COLOUR", "edges are drawn black", "edges keep their last direct colour"},
    };
    std::vector<std::string> counts, consequences;
    int64_t total = 0;
    for (const ColourKind& kind : KINDS) {
        const auto ignored = ignoredColours_.find(kind.id);
        if (ignored == ignoredColours_.end())
            continue;
        total += ignored->second;
        counts.push_back(std::to_string(ignored->second) + " " + kind.element);
        consequences.push_back(appliedColours_.count(kind.id) ? kind.keeps : kind.drawn);
    }
    std::string effect =
        "colours are indexed (COLOUR SELECTION MODE is indexed, or not given), and the filter "
        "keeps no colour table: " +
        joinWords(counts) + (total == 1 ? " element is" : " elements are") + " ignored, so " +
        joinWords(consequences);
    if (colourTables_ > 0)
        effect +=
            "; " + plural(colourTables_, "COLOUR TABLE element is", "COLOUR TABLE elements are") + " skipped";
    return effect;
}

std::string describeGroup(const FilterModel::Group& group, int64_t count)
{
    const std::string name = elementName(group.elementClass, group.elementId);
    std::string out = std::to_string(count) + " " + name;
    if (group.fate == Fate::Skipped) {
        const bool one = count == 1;
        if (findElementName(group.elementClass, group.elementId) == nullptr)
            return std::to_string(count) + (one ? " unknown element (class " : " unknown elements (class ") +
                   std::to_string(group.elementClass) + ", id " + std::to_string(group.elementId) +
                   (one ? ") is skipped" : ") are skipped");
        out += one ? " element is " : " elements are ";
        out += group.elementClass == 4 ? "not drawn" : group.elementClass == 5 ? "not applied" : "skipped";
        return out;
    }
    if (!group.note.empty())
        out += ": " + group.note;
    return out;
}

}  // namespace cgmtool
