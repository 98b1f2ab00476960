// What `cgmtool structure` writes: the structure tree of a metafile as text
// for people, as JSON for programs, or as a WebCGM XML Companion File.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "structure/structure_tree.h"

namespace cgmtool {

// The tree and the image its pixel boxes are measured on.
struct StructureReport {
    std::string path;
    const structure::StructureTree* tree;
    int32_t width;
    int32_t height;
};

std::string structureText(const StructureReport& report);
std::string structureJson(const StructureReport& report);
std::string structureXcf(const StructureReport& report);

// Metafile bytes (taken as ISO 8859-1) as XML character data for an
// attribute value: UTF-8, markup characters and white space as references,
// the control characters XML cannot hold left out.
std::string xmlAttributeText(std::string_view bytes);

}  // namespace cgmtool
