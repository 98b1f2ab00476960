// The SVG writer: a consumer of the reader's output (reader/output/output.h)
// that streams a metafile's picture as an SVG document as the reader draws
// it, keeping what the host's vector cannot hold: Unicode text, areas as one
// even-odd path each, ellipses and arcs, caps, joins and dashes, gradients,
// cell images, the clip, and the application structures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "svg/document.h"

namespace cgmsvg {

struct SvgResult {
    int32_t result = 1;   // 1, or the reader's result that ended the load (host/results.h)
    bool written = true;  // false when writing the document failed
};

// Reads the metafile open on `file` (a raster kernel file, which the reader
// closes) and writes its picture, `size` pixels, to `out`. Hidden structures
// are drawn too, hidden, so that a page can show them.
SvgResult writeSvg(int32_t file, std::FILE* out, const SvgSize& size);

// The same into a string (for tests): the document, or what was written
// before the load ended.
SvgResult writeSvgText(int32_t file, const SvgSize& size, std::string* text);

}  // namespace cgmsvg
