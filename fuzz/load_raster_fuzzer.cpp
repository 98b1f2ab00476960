// fltLoad as a small raster image delivered row by row, with sizing mode 0, 1
// or 2 taken from the input's size.
#include "fuzz/entry_checks.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile input("cgm-raster-input");
    input.fill(data, size);
    const entry_checks::Holdings before = entry_checks::holdings(input.path());
    std::string problem = entry_checks::checkRasterLoad(input.path(), static_cast<int32_t>(size % 3));
    if (problem.empty())
        problem = entry_checks::compareHoldings(before, entry_checks::holdings(input.path()));
    expectNoProblem(problem);
    return 0;
}
