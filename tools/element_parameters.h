// The parameters of one element as `cgmtool elements` shows them: read with
// the reader's own parameter cursor (cgm/param_cursor.h) in the precisions
// declared before the element, enumerations with their ISO 8632-1 names, and
// colours, sizes and the scaling as the reader's handlers read them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "reader/core/reader.h"

namespace cgmtool {

// One element as the element stream delivered it.
struct RawElement {
    int32_t index;   // 1 for the first element of the file
    int64_t offset;  // of its header word in the file
    int32_t elementClass;
    int32_t elementId;
    int32_t length;  // parameter bytes
    bool longForm;
    const uint8_t* params;            // `length` bytes, valid while the element is being described
    const CgmPrecisions* precisions;  // the number formats declared before the element
};

// Decoded parameter values.
struct IntegerValue {
    int64_t value;
    const char* meaning;  // "direct", "dash"; null where the number says it all
};
struct PointValue {
    float x;
    float y;
};
struct NumberValue {
    float value;
};
struct PointsValue {
    std::vector<PointValue> points;
};
// A list of reals: a spline's knots or weights.
struct NumbersValue {
    std::vector<float> values;
};
struct TextValue {
    std::string bytes;     // as the file holds them, or UTF-8 where `unicode`
    bool unicode = false;  // a text's string, decoded as the file's character sets say
};
// A colour as the reader resolves it: an index through its colour table, or
// direct components of the colour precision through COLOUR VALUE EXTENT.
struct ColourValue {
    bool indexed;
    uint32_t index;   // when indexed
    uint32_t raw[3];  // the components as the file gives them, when direct
    PackedRgb rgb;
};
// COLOUR TABLE's entries, from its starting index.
struct ColoursValue {
    uint32_t first;
    std::vector<ColourValue> colours;
};
// A size in its specification mode (CGM_WIDTH_ABSOLUTE ..): VDC when absolute,
// a factor of the nominal size when scaled, a fraction, or millimetres.
struct SizeValue {
    int32_t mode;
    const char* modeName;  // "absolute", "scaled", "fractional", "mm"
    double value;
};
struct TupleValue {
    std::vector<int64_t> values;
};
// POLYGON SET's points, each with its edge-out flag.
struct FlaggedPointsValue {
    std::vector<PointValue> points;
    std::vector<IntegerValue> flags;  // "invisible", "visible", "close invisible", "close visible"
};
struct Field;
// The elements METAFILE DEFAULTS REPLACEMENT holds, each with its parameters.
struct InnerElement {
    int32_t elementClass;
    int32_t elementId;
    std::vector<Field> fields;
};
struct ElementsValue {
    std::vector<InnerElement> elements;
};
struct StringsValue {
    std::vector<std::string> strings;
};
struct BytesValue {
    std::vector<uint8_t> bytes;
};
using FieldValue = std::variant<IntegerValue, NumberValue, NumbersValue, PointValue, PointsValue,
                                FlaggedPointsValue, TextValue, ColourValue, ColoursValue, SizeValue,
                                TupleValue, ElementsValue, StringsValue, BytesValue>;

// `key` is camelCase ("startVector"); text output spells it as words. An empty
// key marks the element's one value.
struct Field {
    std::string key;
    FieldValue value;
};

// The element's parameters, decoded for display; call it just after the
// reader's step on the element, so that colours, sizes and the scaling are read
// as `reader` reads them. An element whose parameters do not fit its layout
// (too short, too long) and one without a decoder is shown as its bytes.
std::vector<Field> decodeParameters(const RawElement& element, const CgmReader& reader);

}  // namespace cgmtool
