/*
 * Keeps one pointer to the caller's settings record, which is not copied and must outlive the
 * loads, and turns font names into keys for comparison.
 */
#include "reader/core/application_settings.h"

namespace {

// Set before loads run and only read while they do (see the header).
const CgmApplicationSettings* inForce = nullptr;

bool leftOut(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '-' || c == '_';
}

}  // namespace

void cgmSetApplicationSettings(const CgmApplicationSettings* settings)
{
    inForce = settings;
}

const CgmApplicationSettings* cgmApplicationSettings()
{
    return inForce;
}

CgmFontKey cgmFontKey(const uint8_t* name, int32_t length)
{
    CgmFontKey key{};
    for (int32_t i = 0; i < length && key.length < CGM_FONT_KEY_CAPACITY; ++i) {
        const uint8_t c = name[i];
        if (leftOut(c))
            continue;
        // "Times-New Roman" becomes "timesnewroman", length 13; no terminator is added, so length
        // marks the end.
        key.text[key.length++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}
