// Where a text's characters go along a compound text path (GENERALIZED TEXT
// PATH MODE non-axis or axis): one after the other at their advances along
// the path, in the order of the string, each character's baseline starting on
// the path (lifted off it as the vertical alignment says). The horizontal
// alignment places the text along the path: left (and normal) from the path's
// start, right up to its end, centre in its middle, continuous at that share
// of the room the path leaves; a text longer than the path runs on straight
// past its end. Axis turns every character to the path's direction at its
// start; non-axis keeps the characters as CHARACTER ORIENTATION turns them.
// Character height, expansion, spacing and font apply as they do to a
// straight text; TEXT PATH's direction and a restricted text's box do not.
#pragma once

#include <cstdint>

#include "reader/geometry/point_buffer.h"
#include "reader/text/text_layout.h"

// Lays out `count` characters (at most MAX_LAID_CHARACTERS) whose advances in
// ems are `advances` along `path`, turned to it when `turned`: `placement`
// gets each character's place, the height, stretch and slant, and
// `escapements` each character's escapement. False for a path of no length
// (nothing is placed).
bool cgmLayOutTextOnPath(const TextGeometry& geometry, const float* advances, int32_t count,
                         const PointBuffer& path, bool turned, TextPlacement* placement,
                         int32_t* escapements);
