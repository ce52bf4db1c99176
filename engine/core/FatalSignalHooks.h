// Work the fatal-signal handler does before the process ends, registered by the modules that own it.
#pragma once

namespace engine {

// A hook runs inside a signal handler, on whichever thread took the signal: it may only make
// async-signal-safe calls (no allocation, no locks; lock-free atomics, write, nanosleep) and must
// return within a bounded time.
using FatalSignalHook = void (*)() noexcept;

// Adds a hook (at most 8; adding one twice keeps one). Returns false when the list is full.
// Any thread; hooks are never removed, so a hook must cope with what it watches having gone.
bool AddFatalSignalHook(FatalSignalHook hook);

// Runs the hooks in the order they were added. Called by the fatal-signal handler
// (engine/platform CrashReports); async-signal-safe.
void RunFatalSignalHooks() noexcept;

}  // namespace engine
