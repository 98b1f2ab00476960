// What `cgmtool elements` says about each element of a metafile: what the
// filter's reader made of it, as the reader's own step reports it
// (cgmReaderStep), and the summary of the whole file. Its parameters are
// decoded in tools/element_parameters.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "reader/core/reader.h"
#include "tools/element_parameters.h"

namespace cgmtool {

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
    CgmFault fault = CgmFault::None;  // the reader's reason, as its step names it
    int32_t result = 1;               // the parse's result, for Fate::Stops
};

// Why, in words: the fault's message; for a stop without a fault, the kernel's
// refusal; empty when there is nothing to say.
std::string verdictReason(Fate fate, CgmFault fault);

// Where the reader stops with a failure.
struct FilterStop {
    int32_t index;
    int64_t offset;
    int32_t elementClass;
    int32_t elementId;
    int32_t result;
    CgmFault fault;  // None: the vector kernel refused the element
};

// The reader's verdicts on a metafile, element by element, with the summary
// and the effects on the picture that follow from them.
class FilterModel {
public:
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
        CgmFault fault;
        bool operator<(const Group& other) const
        {
            return std::tie(fate, elementClass, elementId, fault) <
                   std::tie(other.fate, other.elementClass, other.elementId, other.fault);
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
