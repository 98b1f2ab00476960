// The module's exports, for a host that links or loads the filter.
#pragma once

#include <cstdint>

#include "host/host_records.h"
#include "host/platform.h"
#include "host/results.h"

constexpr int32_t DEFAULT_SIZE = 400;  // width or height used for a request of 0 or less

FLT_EXPORT int32_t FLT_CALL DllMain(void* module, uint32_t reason, void* reserved);
FLT_EXPORT int32_t FLT_CALL fltInfo(InfoRequest* request);
FLT_EXPORT int32_t FLT_CALL fltLoad(LoadRequest* request);
FLT_EXPORT int32_t FLT_CALL fltSave(SaveRequest* request);
