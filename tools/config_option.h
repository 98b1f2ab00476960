// --config FILE.aci: an application configuration in force for the loads of one command.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "config/aci_settings.h"
#include "tools/arguments.h"

namespace cgmtool {

// The --config lines of a command's help, their text from `column` on.
std::string configHelp(size_t column);

// The configuration of --config, in force while this lives; empty without the option.
struct AppliedConfig {
    std::unique_ptr<aci::Settings> settings;
    std::unique_ptr<aci::SettingsInForce> inForce;
};

// The --config file read and put in force, or nothing with the reason in `error`.
std::optional<AppliedConfig> applyConfigOption(const Arguments& arguments, std::string& error);

}  // namespace cgmtool
