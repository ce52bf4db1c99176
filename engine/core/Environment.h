// Switches a build can be given in the environment at run time (CAFE_SETTINGS_THREAD=0 and the like).
#pragma once

#include <optional>

namespace engine {

// The variable `name` read as a switch: "1", "ON", "on" or "true" is on; "0", "OFF", "off" or
// "false" is off; unset or anything else is no answer (the caller's default stands).
std::optional<bool> EnvironmentSwitch(const char* name);

// Whether this build can start threads at all: a browser page built without them cannot.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// Whether a worker thread that `variable` switches runs: the variable decides when it is set, the
// build's default `builtOn` otherwise; never where the build has no threads.
bool ThreadSwitch(const char* variable, bool builtOn);

}  // namespace engine
