// Application configuration files: any bytes are read or refused with a
// reason, and a file read is turned into settings, without a crash, a leak or
// a read outside the input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/aci_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto config = aci::parseConfig(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!config) {
        if (error.empty() || error.find('\n') != std::string::npos)
            __builtin_trap();  // a refusal is one line with a reason
        return 0;
    }
    const aci::Settings settings(*config);
    const CgmApplicationSettings& record = settings.record();
    if (record.substitutionCount < 0 ||
        static_cast<size_t>(record.substitutionCount) > config->substitutions.size())
        __builtin_trap();
    return 0;
}
