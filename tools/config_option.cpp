#include "tools/config_option.h"

namespace cgmtool {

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
    applied.inForce = std::make_unique<aci::SettingsInForce>(*applied.settings);
    return applied;
}

}  // namespace cgmtool
