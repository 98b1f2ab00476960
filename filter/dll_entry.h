// DllMain: the Windows loader's entry point of cgmfilter.dll (ordinal 1). On
// other systems an ordinary function of the module that the tests call; the
// shared library does not export it, and a host never declares it.
#pragma once

#include <cstdint>

#include "filter/cgmfilter.h"

#if defined(_WIN32)
#define FLT_DLL_ENTRY FLT_EXPORT
#else
#define FLT_DLL_ENTRY FLT_C_LINKAGE
#endif

FLT_DLL_ENTRY int32_t FLT_CALL DllMain(void* module, uint32_t reason, void* reserved);
