// The names that ISO 8632-1 gives the elements of a metafile, by class and id.
#pragma once

#include <cstdint>
#include <span>

namespace cgmtool {

struct ElementName {
    int32_t elementClass;
    int32_t elementId;
    const char* name;  // as the standard writes it: "POLYLINE", "ELLIPTICAL ARC"
};

// Every element of classes 0 to 9, the 1999 additions included, in class and id order.
std::span<const ElementName> elementNames();

// The element's name, or null when the standard defines no element with this class and id.
const char* findElementName(int32_t elementClass, int32_t elementId);

// The element's name, or "unknown element".
const char* elementName(int32_t elementClass, int32_t elementId);

}  // namespace cgmtool
