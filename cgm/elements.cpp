/*
 * Expands the CGM_ELEMENTS list into a constant table and finds names in it by class and id with a
 * linear scan. An unlisted pair gives null from the find function and a fixed text from
 * cgmElementName.
 */
#include "cgm/elements.h"

namespace {

// Drops the identifier; the trailing comma separates the table entries.
#define CGM_ELEMENT_NAME(elementClass, elementId, identifier, name) {elementClass, elementId, name},
constexpr CgmElementName ELEMENT_NAMES[] = {CGM_ELEMENTS(CGM_ELEMENT_NAME)};
#undef CGM_ELEMENT_NAME

constexpr int32_t ELEMENT_COUNT = sizeof ELEMENT_NAMES / sizeof ELEMENT_NAMES[0];

}  // namespace

const CgmElementName* cgmElementNames()
{
    return ELEMENT_NAMES;
}

int32_t cgmElementNameCount()
{
    return ELEMENT_COUNT;
}

const char* cgmFindElementName(int32_t elementClass, int32_t elementId)
{
    for (const CgmElementName& entry : ELEMENT_NAMES) {
        if (entry.elementClass == elementClass && entry.elementId == elementId)
            return entry.name;
    }
    return nullptr;
}

const char* cgmElementName(int32_t elementClass, int32_t elementId)
{
    const char* name = cgmFindElementName(elementClass, elementId);
    return name != nullptr ? name : "unknown element";
}
