/*
 * Reads on/off switches from environment variables, matching the exact spellings only: "True"
 * gives no answer, so ThreadSwitch falls back to builtOn.
 */
#include "engine/core/Environment.h"

#include <cstdlib>
#include <string_view>

namespace engine {

std::optional<bool> EnvironmentSwitch(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    const std::string_view v(value);
    if (v == "0" || v == "OFF" || v == "off" || v == "false") return false;
    if (v == "1" || v == "ON" || v == "on" || v == "true") return true;
    return std::nullopt;
}

bool ThreadSwitch(const char* variable, bool builtOn) {
    // Without thread support the && stops here and the variable is not even read.
    return kThreadsAvailable && EnvironmentSwitch(variable).value_or(builtOn);
}

}  // namespace engine
