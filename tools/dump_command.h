// What `cgmtool dump` prints for a loaded vector, for callers that hold one.
#pragma once

#include <cstdio>
#include <string>

#include "host/vector_records.h"

namespace cgmtool {

// The extent, background and every object with its points, pen, brush and
// text; pens, brushes and points the vector lacks are printed as missing.
void printVectorText(std::FILE* out, const std::string& path, const VectorHandle& vector);
// The same as one JSON object.
void printVectorJson(std::FILE* out, const std::string& path, const VectorHandle& vector);

}  // namespace cgmtool
