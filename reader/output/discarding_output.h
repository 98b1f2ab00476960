// An output that draws nothing: where the reader sends the drawing of an
// application structure that is hidden. Every operation returns 1.
#pragma once

#include "reader/output/output.h"

const CgmOutput& cgmDiscardingOutput();
