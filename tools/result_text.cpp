#include "tools/result_text.h"

#include "host/results.h"

namespace cgmtool {

namespace {

const char* resultWords(int32_t result, ResultContext context)
{
    switch (result) {
    case FLT_ERR_NOMEM:
        return "out of memory, or a pen, brush or font could not be added";
    case FLT_ERR_READ:
        return "the file ends too early: it is empty, truncated or not a complete metafile";
    case FLT_ERR_FORMAT:
        return context == ResultContext::Save
                   ? "the metafile could not be written"
                   : "the file is not a binary CGM metafile: it does not start with BEGIN METAFILE, "
                     "or an element is partitioned or malformed";
    case FLT_ERR_NOVECTOR:
        return "there is no picture to save";
    case FLT_ERR_OPEN:
        return context == ResultContext::Save ? "the output file cannot be created or written"
                                              : "the file cannot be opened";
    case 0:
        return "the host refused the data";
    default:
        return "the operation failed";
    }
}

}  // namespace

std::string describeResult(int32_t result, ResultContext context)
{
    return std::string(resultWords(result, context)) + " (" + std::to_string(result) + ")";
}

}  // namespace cgmtool
