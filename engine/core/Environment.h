// Switches a build can be given in the environment at run time (CAFE_SETTINGS_THREAD=0 and the like).
#pragma once

#include <optional>

namespace engine {

// The variable `name` read as a switch: "1", "ON", "on" or "true" is on; "0", "OFF", "off" or
// "false" is off; unset or anything else is no answer (the caller's default stands).
std::optional<bool> EnvironmentSwitch(const char* name);

}  // namespace engine
