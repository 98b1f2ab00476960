#include "tools/element_listing.h"

#include "cgm/elements.h"

namespace cgmtool {

Verdict FilterModel::record(const RawElement& element, const CgmStep* step)
{
    ++kinds_[{element.elementClass, element.elementId}];
    Verdict verdict{Fate::NotReached};
    if (step != nullptr && !stopped()) {
        verdict = verdictOf(*step);
        const CgmElementCode kind{element.elementClass, element.elementId};
        pictures_ += kind == CGM_BEGIN_PICTURE ? 1 : 0;
        vdcExtentRead_ = vdcExtentRead_ || (kind == CGM_VDC_EXTENT && verdict.fate == Fate::Represented);
    }
    if (verdict.fate == Fate::Stops)
        stop_ = FilterStop{element.index,     element.offset, element.elementClass,
                           element.elementId, verdict.result, verdict.fault};
    ++groups_[{verdict.fate, element.elementClass, element.elementId, verdict.fault}];
    return verdict;
}

Verdict verdictOf(const CgmStep& step)
{
    switch (step.outcome) {
        case CGM_APPLIED:
            return {Fate::Represented, step.fault, 1};
        case CGM_IGNORED:
            return {Fate::Ignored, step.fault, 1};
        case CGM_SKIPPED:
            return {Fate::Skipped, CgmFault::None, 1};
        default:
            return {Fate::Stops, step.fault, step.result};
    }
}

std::string verdictReason(Fate fate, CgmFault fault)
{
    if (const char* message = cgmFaultInfo(fault).message)
        return message;
    return fate == Fate::Stops ? "the vector kernel refused it" : "";
}

std::vector<std::string> FilterModel::effects() const
{
    std::vector<std::string> effects;
    if (pictures_ > 1)
        effects.push_back("the file holds " + std::to_string(pictures_) +
                          " pictures: the filter draws them all into one picture, one over another");
    // After a failure a VDC EXTENT may still lie in the unread part, so nothing is said about it.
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
        out += group.elementClass == CGM_PRIMITIVE_CLASS   ? "not drawn"
               : group.elementClass == CGM_ATTRIBUTE_CLASS ? "not applied"
                                                           : "skipped";
        return out;
    }
    if (const std::string reason = verdictReason(group.fate, group.fault); !reason.empty())
        out += ": " + reason;
    return out;
}

}  // namespace cgmtool
