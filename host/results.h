// Result codes of the module's operations; a kernel's or the host's own result
// is handed on unchanged beside these.
#pragma once

#include "conventions.h"

FLT_CONSTANT(int32_t, FLT_SUCCESS, 1);
FLT_CONSTANT(int32_t, FLT_ERR_NOMEM, -1);
FLT_CONSTANT(int32_t, FLT_ERR_READ, -7);
FLT_CONSTANT(int32_t, FLT_ERR_FORMAT, -9);
FLT_CONSTANT(int32_t, FLT_ERR_NOVECTOR, -13);
FLT_CONSTANT(int32_t, FLT_ERR_OPEN, -14);
