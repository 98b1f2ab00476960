// fltInfo, a vector load and a raster load of the same file agree.
#include "fuzz/entry_checks.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile input("cgm-agreement-input");
    input.fill(data, size);
    const entry_checks::Holdings before = entry_checks::holdings(input.path());
    std::string problem = entry_checks::checkExportsAgree(input.path());
    if (problem.empty())
        problem = entry_checks::compareHoldings(before, entry_checks::holdings(input.path()));
    expectNoProblem(problem);
    return 0;
}
