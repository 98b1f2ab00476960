/*
 * Turns a parsed configuration into the record the reader takes its settings from: font names are
 * resolved to fonts the reader recognises, and the indicators are copied unchanged. The record
 * points into the vector stored beside it, so a Settings object must outlive every use of its
 * record.
 */
#include "config/aci_settings.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace aci {

namespace {

const uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Clamped, because a larger size would not survive the cast.
int32_t lengthOf(const std::string& text)
{
    return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

CgmStrokeDefaults strokeDefaults(const StrokeDefaults& defaults)
{
    return {defaults.cap, defaults.dashCap, defaults.join};
}

}  // namespace

std::optional<FontChoice> firstAvailable(const std::vector<std::string>& mapList)
{
    for (const std::string& name : mapList) {
        FontChoice choice{};
        if (cgmRecogniseFont(bytesOf(name), lengthOf(name), &choice))
            return choice;
    }
    return std::nullopt;
}

Settings::Settings(const Config& config)
{
    for (const FontSubstitution& substitution : config.substitutions) {
        if (const auto substitute = firstAvailable(substitution.mapList)) {
            substitutions_.push_back(
                {cgmFontKey(bytesOf(substitution.cgmFont), lengthOf(substitution.cgmFont)), *substitute,
                 substitution.forced});
        }
    }
    // Taken after the last push_back, since a growing vector moves its elements and an earlier
    // pointer would dangle.
    record_.substitutions = substitutions_.data();
    record_.substitutionCount = static_cast<int32_t>(substitutions_.size());
    if (const auto font = firstAvailable(config.defaultFont)) {
        record_.defaultFontGiven = true;
        record_.defaultFont = *font;
    }
    record_.line = strokeDefaults(config.line);
    record_.edge = strokeDefaults(config.edge);
    record_.restrictedTextType = config.restrictedTextType;
}

}  // namespace aci
