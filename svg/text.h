// Texts as <text> in Unicode, placed and sized as the raster drawing places
// them (kernel/picture_mapping.cpp, kernel/text_drawing.cpp): the baseline
// starts at the text's position, its capitals are the text's height high in
// the face the family names (measured through fontconfig and cairo, as the
// drawing measures it), turned by the escapement and stretched as the font
// says.
#pragma once

#include "reader/output/output.h"
#include "svg/document.h"

namespace cgmsvg {

// The height of a capital of the family's face, in ems.
double capShare(FontFamily family, bool bold, bool italic);

// Writes the text run; nothing for a run without a printable character or too
// small or large to draw.
void putText(Document& document, const CgmTextRun& text);

}  // namespace cgmsvg
