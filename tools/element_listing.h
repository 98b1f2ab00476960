// What `cgmtool elements` says about each element of a metafile: its parameters
// decoded from the file's big-endian bytes, and what the filter's reader made
// of it, as the reader's own step reports it (cgmReaderStep).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "reader/reader.h"

namespace cgmtool {

// One element as the element stream delivered it.
struct RawElement {
    int32_t index;   // 1 for the first element of the file
    int64_t offset;  // of its header word in the file
    int32_t elementClass;
    int32_t elementId;
    int32_t length;  // parameter bytes
    bool longForm;
    const uint8_t* params;  // `length` bytes, valid while the element is being described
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
struct TextValue {
    std::string bytes;  // as the file holds them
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
struct StringsValue {
    std::vector<std::string> strings;
};
struct BytesValue {
    std::vector<uint8_t> bytes;
};
using FieldValue = std::variant<IntegerValue, NumberValue, PointValue, PointsValue, TextValue, ColourValue,
                                ColoursValue, SizeValue, TupleValue, StringsValue, BytesValue>;

// `key` is camelCase ("startVector"); text output spells it as words. An empty
// key marks the element's one value.
struct Field {
    std::string key;
    FieldValue value;
};

// What the filter does with an element.
enum class Fate {
    Represented,  // its handler draws it or applies it
    Ignored,      // the reader reads it and leaves it without effect
    Skipped,      // not in the reader's dispatch table
    Stops,        // the reader's parse ends here with a failure
    NotReached,   // after the element at which the parse ends
};

struct Verdict {
    Fate fate = Fate::Represented;
    std::string note;    // why, or how the element is drawn; may be empty
    int32_t result = 1;  // the parse's result, for Fate::Stops
};

// Where the reader stops with a failure.
struct FilterStop {
    int32_t index;
    int64_t offset;
    int32_t elementClass;
    int32_t elementId;
    int32_t result;
    std::string reason;
};

// The reader's verdicts on a metafile, element by element, with the summary
// and the effects on the picture that follow from them.
class FilterModel {
public:
    // The element's parameters, decoded for display: points and VDC values in
    // the declared VDC type, indices in the declared precision, colours and
    // sizes as `reader` reads them (call it just after the reader's step on
    // the element), other values as 16-bit integers.
    std::vector<Field> decode(const RawElement& element, const CgmReader& reader) const;
    // Records what the reader's step made of the element (null: the reader had
    // stopped before it); call once per element, in file order.
    Verdict record(const RawElement& element, const CgmStep* step);

    bool stopped() const { return stop_.has_value(); }
    const std::optional<FilterStop>& stop() const { return stop_; }

    // Summary: elements by what the filter does with them.
    struct Group {
        Fate fate;
        int32_t elementClass;
        int32_t elementId;
        std::string note;
        bool operator<(const Group& other) const
        {
            return std::tie(fate, elementClass, elementId, note) <
                   std::tie(other.fate, other.elementClass, other.elementId, other.note);
        }
    };
    const std::map<Group, int64_t>& groups() const { return groups_; }
    // Elements of each kind, by class and id.
    const std::map<std::pair<int32_t, int32_t>, int64_t>& kinds() const { return kinds_; }
    // What the way the filter reads the file does to the picture, in words.
    std::vector<std::string> effects() const;

private:
    std::optional<FilterStop> stop_;
    std::map<Group, int64_t> groups_;
    std::map<std::pair<int32_t, int32_t>, int64_t> kinds_;
    int64_t pictures_ = 0;
    bool vdcExtentRead_ = false;
};

// The listing's verdict from the reader's step.
Verdict verdictOf(const CgmStep& step);

// Words for a fate's group in the summary: "38 ELLIPTICAL ARC elements are not drawn".
std::string describeGroup(const FilterModel::Group& group, int64_t count);

}  // namespace cgmtool
