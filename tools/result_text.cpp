/*
 * Turns a result code into a sentence for the user, with the number kept in parentheses. The words
 * are chosen by code and, for some codes, by whether a save was under way; the number is then
 * fitted in.
 */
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
                       : "the file is not a binary CGM metafile the filter can read: it does not start "
                         "with BEGIN METAFILE, or an element is partitioned or malformed "
                         "('cgmtool elements FILE' shows which)";
        case FLT_ERR_NOVECTOR:
            return "there is no picture to save";
        case FLT_ERR_OPEN:
            return context == ResultContext::Save ? "the output file cannot be created or written"
                                                  : "the file cannot be opened";
        // Zero is a refusal, not a success: the row callback of the render command returns it too.
        case 0:
            return "the host refused the data";
        default:
            return "the operation failed";
    }
}

}  // namespace

std::string describeResult(int32_t result, ResultContext context)
{
    const std::string words = resultWords(result, context);
    // The code goes with the sentence, before any hint in parentheses.
    const auto hint = words.find(" ('");
    // Without a hint the code ends the sentence, as in "the host refused the data (0)". Otherwise
    // it goes between "malformed" and the hint, which is recognised by its opening parenthesis and
    // quote.
    if (hint == std::string::npos)
        return words + " (" + std::to_string(result) + ")";
    return words.substr(0, hint) + " (" + std::to_string(result) + ")" + words.substr(hint);
}

}  // namespace cgmtool
