/*
 * Expands CGM_FAULTS into a table whose row numbers equal the enumerators' values, with a
 * handwritten row 0 for None, so a fault finds its message and result by plain indexing.
 */
#include "reader/core/faults.h"

namespace {

constexpr CgmFaultInfo FAULTS[] = {{nullptr, nullptr, 1},
#define CGM_FAULT_ROW(name, result, message) {#name, message, result},
                                   CGM_FAULTS(CGM_FAULT_ROW)
#undef CGM_FAULT_ROW
};

constexpr int32_t ROWS = static_cast<int32_t>(sizeof FAULTS / sizeof FAULTS[0]);

}  // namespace

const CgmFaultInfo& cgmFaultInfo(CgmFault fault)
{
    const int32_t row = static_cast<int32_t>(fault);
    // A value outside the table gets the row of None.
    return FAULTS[row >= 0 && row < ROWS ? row : 0];
}

int32_t cgmFaultCount()
{
    return ROWS - 1;
}

CgmFault cgmFaultAt(int32_t index)
{
    // Index 0 is row 1, the first fault behind None.
    return index >= 0 && index < ROWS - 1 ? static_cast<CgmFault>(index + 1) : CgmFault::None;
}
