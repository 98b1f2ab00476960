// A parsed configuration turned into the module's application settings
// (reader/core/application_settings.h), and put in force for the loads a tool
// runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/aci_config.h"
#include "reader/core/application_settings.h"

namespace aci {

// The first name of `mapList` the reader can draw (a face of its font table or
// a generic family), or nothing: names it cannot draw are passed over, as an
// unavailable font is.
std::optional<FontChoice> firstAvailable(const std::vector<std::string>& mapList);

// The settings a configuration asks for, holding what the record points to.
// A substitution none of whose fonts is available is left out, and so is a
// default font none of whose fonts is.
class Settings {
public:
    explicit Settings(const Config& config);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    const CgmApplicationSettings& record() const { return record_; }

private:
    std::vector<CgmFontSubstitution> substitutions_;
    CgmApplicationSettings record_{};
};

// Puts `settings` in force for every load until it goes out of scope. Made
// before loads start and gone after they end, never while one runs.
class SettingsInForce {
public:
    explicit SettingsInForce(const Settings& settings) { cgmSetApplicationSettings(&settings.record()); }
    ~SettingsInForce() { cgmSetApplicationSettings(nullptr); }
    SettingsInForce(const SettingsInForce&) = delete;
    SettingsInForce& operator=(const SettingsInForce&) = delete;
};

}  // namespace aci
