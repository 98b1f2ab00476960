/*
 * Lays out the help for --config and turns the option into settings held in force by the returned
 * object, with nullopt kept for a file that fails to read.
 */
#include "tools/config_option.h"

#include <algorithm>

namespace cgmtool {

std::string configHelp(size_t column)
{
    constexpr const char* LINES[] = {"apply the application configuration F (.aci): font",
                                     "substitutions, a default font, and line, edge and",
                                     "restricted text defaults"};
    std::string help = "  --config F";
    for (const char* line : LINES) {
        // At least one space is added; before the first newline npos + 1 wraps to 0, so column 16
        // pads the 12-character start to 16.
        help.resize(std::max(help.size() + 1, help.rfind('\n') + 1 + column), ' ');
        help += line;
        help += '\n';
    }
    return help;
}

std::optional<AppliedConfig> applyConfigOption(const Arguments& arguments, std::string& error)
{
    AppliedConfig applied;
    const auto path = arguments.value("--config");
    if (!path)
        return applied;
    const auto config = aci::readConfigFile(*path, error);
    if (!config)
        return std::nullopt;
    applied.settings = std::make_unique<aci::Settings>(*config);
    // Built from the heap copy, whose address stays the same when applied moves to the caller.
    applied.inForce = std::make_unique<aci::SettingsInForce>(*applied.settings);
    return applied;
}

}  // namespace cgmtool
