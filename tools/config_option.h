// --config FILE.aci: an application configuration in force for the loads of one command.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/aci_settings.h"
#include "tools/arguments.h"

namespace cgmtool {

constexpr const char* CONFIG_HELP =
    "  --config F    apply the application configuration F (.aci): font substitutions,\n"
    "                a default font, and line, edge and restricted text defaults\n";

// The configuration of --config, in force while this lives; empty without the option.
struct AppliedConfig {
    std::unique_ptr<aci::Settings> settings;
    std::unique_ptr<aci::SettingsInForce> inForce;
};

// The --config file read and put in force, or nothing with the reason in `error`.
std::optional<AppliedConfig> applyConfigOption(const Arguments& arguments, std::string& error);

}  // namespace cgmtool
