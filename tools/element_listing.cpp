#include "tools/element_listing.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "cgm/elements.h"
#include "cgm/param_cursor.h"
#include "host/results.h"
#include "reader/handlers.h"

namespace cgmtool {

namespace {

constexpr int32_t code(int32_t elementClass, int32_t elementId)
{
    return elementClass << 8 | elementId;
}

constexpr int32_t code(CgmElementCode element)
{
    return code(element.elementClass, element.elementId);
}

// Element codes the listing decodes.
constexpr int32_t BEGIN_METAFILE = code(CGM_BEGIN_METAFILE);
constexpr int32_t BEGIN_PICTURE = code(CGM_BEGIN_PICTURE);
constexpr int32_t METAFILE_VERSION = code(CGM_METAFILE_VERSION);
constexpr int32_t METAFILE_DESCRIPTION = code(CGM_METAFILE_DESCRIPTION);
constexpr int32_t VDC_TYPE = code(CGM_VDC_TYPE);
constexpr int32_t INTEGER_PRECISION = code(CGM_INTEGER_PRECISION);
constexpr int32_t REAL_PRECISION = code(CGM_REAL_PRECISION);
constexpr int32_t INDEX_PRECISION = code(CGM_INDEX_PRECISION);
constexpr int32_t COLOUR_PRECISION = code(CGM_COLOUR_PRECISION);
constexpr int32_t COLOUR_INDEX_PRECISION = code(CGM_COLOUR_INDEX_PRECISION);
constexpr int32_t MAXIMUM_COLOUR_INDEX = code(CGM_MAXIMUM_COLOUR_INDEX);
constexpr int32_t COLOUR_VALUE_EXTENT = code(CGM_COLOUR_VALUE_EXTENT);
constexpr int32_t FONT_LIST = code(CGM_FONT_LIST);
constexpr int32_t NAME_PRECISION = code(CGM_NAME_PRECISION);
constexpr int32_t COLOUR_MODEL = code(CGM_COLOUR_MODEL);
constexpr int32_t COLOUR_SELECTION_MODE = code(CGM_COLOUR_SELECTION_MODE);
constexpr int32_t LINE_WIDTH_SPECIFICATION_MODE = code(CGM_LINE_WIDTH_SPECIFICATION_MODE);
constexpr int32_t MARKER_SIZE_SPECIFICATION_MODE = code(CGM_MARKER_SIZE_SPECIFICATION_MODE);
constexpr int32_t EDGE_WIDTH_SPECIFICATION_MODE = code(CGM_EDGE_WIDTH_SPECIFICATION_MODE);
constexpr int32_t VDC_EXTENT = code(CGM_VDC_EXTENT);
constexpr int32_t BACKGROUND_COLOUR = code(CGM_BACKGROUND_COLOUR);
constexpr int32_t VDC_INTEGER_PRECISION = code(CGM_VDC_INTEGER_PRECISION);
constexpr int32_t VDC_REAL_PRECISION = code(CGM_VDC_REAL_PRECISION);
constexpr int32_t POLYLINE = code(CGM_POLYLINE);
constexpr int32_t DISJOINT_POLYLINE = code(CGM_DISJOINT_POLYLINE);
constexpr int32_t TEXT = code(CGM_TEXT);
constexpr int32_t RESTRICTED_TEXT = code(CGM_RESTRICTED_TEXT);
constexpr int32_t APPEND_TEXT = code(CGM_APPEND_TEXT);
constexpr int32_t POLYGON = code(CGM_POLYGON);
constexpr int32_t RECTANGLE = code(CGM_RECTANGLE);
constexpr int32_t CIRCLE = code(CGM_CIRCLE);
constexpr int32_t ARC_3_POINT = code(CGM_CIRCULAR_ARC_3_POINT);
constexpr int32_t ARC_3_POINT_CLOSE = code(CGM_CIRCULAR_ARC_3_POINT_CLOSE);
constexpr int32_t ARC_CENTRE = code(CGM_CIRCULAR_ARC_CENTRE);
constexpr int32_t ARC_CENTRE_CLOSE = code(CGM_CIRCULAR_ARC_CENTRE_CLOSE);
constexpr int32_t ELLIPSE = code(CGM_ELLIPSE);
constexpr int32_t POLYBEZIER = code(CGM_POLYBEZIER);
constexpr int32_t LINE_TYPE = code(CGM_LINE_TYPE);
constexpr int32_t LINE_WIDTH = code(CGM_LINE_WIDTH);
constexpr int32_t LINE_COLOUR = code(CGM_LINE_COLOUR);
constexpr int32_t TEXT_COLOUR = code(CGM_TEXT_COLOUR);
constexpr int32_t CHARACTER_HEIGHT = code(CGM_CHARACTER_HEIGHT);
constexpr int32_t INTERIOR_STYLE = code(CGM_INTERIOR_STYLE);
constexpr int32_t FILL_COLOUR = code(CGM_FILL_COLOUR);
constexpr int32_t HATCH_INDEX = code(CGM_HATCH_INDEX);
constexpr int32_t COLOUR_TABLE = code(CGM_COLOUR_TABLE);
constexpr int32_t MARKER_SIZE = code(CGM_MARKER_SIZE);
constexpr int32_t MARKER_COLOUR = code(CGM_MARKER_COLOUR);
constexpr int32_t EDGE_WIDTH = code(CGM_EDGE_WIDTH);
constexpr int32_t EDGE_COLOUR = code(CGM_EDGE_COLOUR);

constexpr int32_t MAX_TEXT_CHARACTERS = 254;  // what the reader's text buffer holds
constexpr uint8_t LONG_STRING = 255;          // count byte announcing a 16-bit length word

// Bounded big-endian reads of one element's parameter bytes.
class ParamBytes {
public:
    explicit ParamBytes(const RawElement& element)
        : bytes_(element.params), length_(element.length), precisions_(element.precisions)
    {
    }

    int32_t length() const { return length_; }
    bool has(int32_t offset, int32_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= length_ - count;
    }
    uint8_t byte(int32_t offset) const { return has(offset, 1) ? bytes_[offset] : 0; }
    // Bytes of one VDC value and of one index.
    int32_t vdcBytes() const { return cgmNumberBytes(precisions_->vdc); }
    int32_t indexBytes() const { return cgmNumberBytes(precisions_->index); }
    // A VDC value or an index at `offset`, in the declared precision; 0 past the end.
    float vdc(int32_t offset) const { return static_cast<float>(number(offset, precisions_->vdc)); }
    int32_t index(int32_t offset) const { return static_cast<int32_t>(number(offset, precisions_->index)); }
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
    double number(int32_t offset, CgmNumberFormat format) const
    {
        CgmCursor cursor = {bytes_, length_, offset < 0 ? length_ : offset, precisions_, false};
        return cgmReadNumber(&cursor, format);
    }

    const uint8_t* bytes_;
    int32_t length_;
    const CgmPrecisions* precisions_;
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

// The point of VDC values `first` and `first + 1` counted from `offset` bytes.
PointValue pointAt(const ParamBytes& params, int32_t offset, int32_t first = 0)
{
    const int32_t v = params.vdcBytes();
    return {params.vdc(offset + first * v), params.vdc(offset + (first + 1) * v)};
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
    const int32_t pointBytes = 2 * params.vdcBytes();
    for (; params.has(at, pointBytes); at += pointBytes)
        points.points.push_back(pointAt(params, at));
    fields.push_back({"points", std::move(points)});
    if (params.length() > at)
        fields.push_back({"unusedBytes", IntegerValue{params.length() - at, nullptr}});
}

// The VDC value that is the element's `index`th.
void addVdc(std::vector<Field>& fields, const char* key, const ParamBytes& params, int32_t index)
{
    fields.push_back({key, NumberValue{params.vdc(index * params.vdcBytes())}});
}

// The point whose x is the element's `index`th VDC value.
void addPoint(std::vector<Field>& fields, const char* key, const ParamBytes& params, int32_t index)
{
    fields.push_back({key, pointAt(params, 0, index)});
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
        fields.push_back({"flag", textFlagValue(params.word(2 * params.vdcBytes()))});
        fields.push_back({"text", TextValue{stringAt(params, 2 * params.vdcBytes() + 2, &end)}});
    } else if (id == RESTRICTED_TEXT) {
        addVdc(fields, "deltaWidth", params, 0);
        addVdc(fields, "deltaHeight", params, 1);
        addPoint(fields, "position", params, 2);
        fields.push_back({"flag", textFlagValue(params.word(4 * params.vdcBytes()))});
        fields.push_back({"text", TextValue{stringAt(params, 10, &end)}});
    } else {
        fields.push_back({"flag", textFlagValue(params.word(0))});
        fields.push_back({"text", TextValue{stringAt(params, 2, &end)}});
    }
}

// A cursor over the element's parameters, in the precisions declared before it.
CgmCursor cursorOver(const RawElement& element)
{
    return CgmCursor{element.params, element.length, 0, element.precisions, false};
}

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
    const bool direct = reader.directColour != 0;
    if (cgmCursorFits(cursor, cgmColourBytes(*element.precisions, direct)))
        fields.push_back({"", colourValue(reader, cgmReadColour(&cursor, direct))});
}

void decodeBackgroundColour(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    if (element.length == cgmDirectColourBytes(*element.precisions))
        fields.push_back({"", colourValue(reader, cgmReadDirectColour(&cursor))});
}

// A starting colour index, then direct colours to the end of the element.
void decodeColourTable(std::vector<Field>& fields, const RawElement& element, const CgmReader& reader)
{
    CgmCursor cursor = cursorOver(element);
    ColoursValue table{cgmReadColourIndex(&cursor), {}};
    const int32_t colourBytes = cgmDirectColourBytes(*element.precisions);
    if (cursor.overrun || !cgmCursorFits(cursor, colourBytes))
        return;
    while (cgmCursorFits(cursor, colourBytes))
        table.colours.push_back(colourValue(reader, cgmReadDirectColour(&cursor)));
    fields.push_back({"", std::move(table)});
    if (cgmCursorRemaining(cursor) > 0)
        fields.push_back({"unusedBytes", IntegerValue{cgmCursorRemaining(cursor), nullptr}});
}

// LINE WIDTH, EDGE WIDTH or MARKER SIZE in the mode the reader reads it in.
void decodeSize(std::vector<Field>& fields, int32_t id, const CgmReader& reader)
{
    CgmSize size{};
    const bool read = id == LINE_WIDTH   ? readLineWidthParameter(&reader, &size)
                      : id == EDGE_WIDTH ? readSizeParameter(&reader, reader.edgeWidthMode, &size)
                                         : readSizeParameter(&reader, reader.markerSizeMode, &size);
    if (read)
        fields.push_back({"", SizeValue{size.mode, widthModeValue(size.mode).meaning, size.value}});
}

void decodeArcCentre(std::vector<Field>& fields, const ParamBytes& params, bool closed)
{
    const int32_t v = params.vdcBytes();
    addPoint(fields, "centre", params, 0);
    addPoint(fields, "startVector", params, 2);
    addPoint(fields, "endVector", params, 4);
    addVdc(fields, "radius", params, 6);
    if (closed && params.has(7 * v, 2))
        fields.push_back({"closeType", closeTypeValue(params.word(7 * v))});
}

}  // namespace

std::vector<Field> FilterModel::decode(const RawElement& element, const CgmReader& reader) const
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
            if (params.length() == 4 * params.vdcBytes()) {
                addPoint(fields, "from", params, 0);
                addPoint(fields, "to", params, 2);
            }
            break;
        case BACKGROUND_COLOUR:
            decodeBackgroundColour(fields, element, reader);
            break;
        case COLOUR_TABLE:
            decodeColourTable(fields, element, reader);
            break;
        case POLYLINE:
        case DISJOINT_POLYLINE:
        case POLYGON:
            addPoints(fields, params, 0);
            break;
        case POLYBEZIER:
            if (params.length() >= params.indexBytes()) {
                fields.push_back({"continuity", continuityValue(params.index(0))});
                addPoints(fields, params, params.indexBytes());
            }
            break;
        case TEXT:
        case RESTRICTED_TEXT:
        case APPEND_TEXT:
            decodeText(fields, params, id);
            break;
        case RECTANGLE:
            if (params.length() >= 4 * params.vdcBytes()) {
                addPoint(fields, "from", params, 0);
                addPoint(fields, "to", params, 2);
            }
            break;
        case CIRCLE:
            if (params.length() >= 3 * params.vdcBytes()) {
                addPoint(fields, "centre", params, 0);
                addVdc(fields, "radius", params, 2);
            }
            break;
        case ARC_3_POINT:
        case ARC_3_POINT_CLOSE:
            if (params.length() >= 6 * params.vdcBytes()) {
                addPoint(fields, "start", params, 0);
                addPoint(fields, "middle", params, 2);
                addPoint(fields, "end", params, 4);
                if (id == ARC_3_POINT_CLOSE && params.has(6 * params.vdcBytes(), 2))
                    fields.push_back({"closeType", closeTypeValue(params.word(6 * params.vdcBytes()))});
            }
            break;
        case ARC_CENTRE:
        case ARC_CENTRE_CLOSE:
            if (params.length() >= 7 * params.vdcBytes())
                decodeArcCentre(fields, params, id == ARC_CENTRE_CLOSE);
            break;
        case ELLIPSE:
            if (params.length() >= 6 * params.vdcBytes()) {
                addPoint(fields, "centre", params, 0);
                addPoint(fields, "firstDiameterEnd", params, 2);
                addPoint(fields, "secondDiameterEnd", params, 4);
            }
            break;
        case LINE_TYPE:
            if (params.length() == params.indexBytes())
                fields.push_back({"", lineTypeValue(params.index(0))});
            break;
        case LINE_WIDTH:
        case EDGE_WIDTH:
        case MARKER_SIZE:
            decodeSize(fields, id, reader);
            break;
        case CHARACTER_HEIGHT:
            if (params.length() == params.vdcBytes())
                fields.push_back({"", NumberValue{params.vdc(0)}});
            break;
        case INTERIOR_STYLE:
            if (params.length() == 2)
                fields.push_back({"", interiorStyleValue(params.word(0))});
            break;
        case HATCH_INDEX:
            if (params.length() == params.indexBytes())
                fields.push_back({"", hatchValue(params.index(0))});
            break;
        case LINE_COLOUR:
        case TEXT_COLOUR:
        case FILL_COLOUR:
        case EDGE_COLOUR:
        case MARKER_COLOUR:
            decodeColour(fields, element, reader);
            break;
        default:
            break;
    }
    if (fields.empty() && params.length() > 0)
        fields.push_back({"bytes", BytesValue{params.copy()}});
    return fields;
}

Verdict FilterModel::record(const RawElement& element, const CgmStep* step)
{
    ++kinds_[{element.elementClass, element.elementId}];
    Verdict verdict{Fate::NotReached, ""};
    if (step != nullptr && !stopped()) {
        verdict = verdictOf(*step);
        const int32_t id = code(element.elementClass, element.elementId);
        pictures_ += id == BEGIN_PICTURE ? 1 : 0;
        vdcExtentRead_ = vdcExtentRead_ || (id == VDC_EXTENT && verdict.fate == Fate::Represented);
    }
    if (verdict.fate == Fate::Stops)
        stop_ = FilterStop{element.index,     element.offset, element.elementClass,
                           element.elementId, verdict.result, verdict.note};
    const bool keepNote = verdict.fate != Fate::Skipped && verdict.fate != Fate::NotReached;
    ++groups_[{verdict.fate, element.elementClass, element.elementId, keepNote ? verdict.note : std::string()}];
    return verdict;
}

Verdict verdictOf(const CgmStep& step)
{
    const std::string reason = step.reason != nullptr ? step.reason : "";
    switch (step.outcome) {
        case CGM_APPLIED:
            return {Fate::Represented, reason, 1};
        case CGM_IGNORED:
            return {Fate::Ignored, reason, 1};
        case CGM_SKIPPED:
            return {Fate::Skipped, "", 1};
        default:
            return {Fate::Stops, reason.empty() ? "the vector kernel refused it" : reason, step.result};
    }
}

std::vector<std::string> FilterModel::effects() const
{
    std::vector<std::string> effects;
    if (pictures_ > 1)
        effects.push_back("the file holds " + std::to_string(pictures_) +
                          " pictures: the filter draws them all into one picture, one over another");
    if (!vdcExtentRead_ && !stopped())
        effects.push_back(
            "the filter reads no VDC EXTENT: the picture's extent stays as the vector kernel starts it");
    return effects;
}

std::string describeGroup(const FilterModel::Group& group, int64_t count)
{
    const std::string name = cgmElementName(group.elementClass, group.elementId);
    std::string out = std::to_string(count) + " " + name;
    if (group.fate == Fate::Skipped) {
        const bool one = count == 1;
        if (cgmFindElementName(group.elementClass, group.elementId) == nullptr)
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
