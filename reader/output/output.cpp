/*
 * Gives one point of a run, from the decoded array when there is one, else from its encoded bytes.
 */
#include "reader/output/output.h"

#include "cgm/param_cursor.h"

GeoPoint decodedPoint(const CgmPointRun& run, int32_t index)
{
    if (run.points != nullptr)
        return run.points[index];
    const uint8_t* bytes = run.bytes + index * 2 * cgmNumberBytes(run.format);
    return {cgm_detail::decode(bytes, run.format),
            cgm_detail::decode(bytes + cgmNumberBytes(run.format), run.format)};
}
