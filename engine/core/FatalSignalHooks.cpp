/*
 * Hooks sit in a fixed array of lock-free atomics filled from the front, so registering and
 * running them needs no lock or allocation.
 */
#include "engine/core/FatalSignalHooks.h"

#include <atomic>

namespace engine {
namespace {

constexpr int kMaxHooks = 8;
std::atomic<FatalSignalHook> g_hooks[kMaxHooks];
static_assert(std::atomic<FatalSignalHook>::is_always_lock_free);

}  // namespace

bool AddFatalSignalHook(FatalSignalHook hook) {
    for (auto& slot : g_hooks) {
        FatalSignalHook expected = nullptr;
        // A failed exchange loads the slot's current hook into expected, which is how a duplicate
        // is recognised.
        if (slot.compare_exchange_strong(expected, hook) || expected == hook) return true;
    }
    return false;
}

void RunFatalSignalHooks() noexcept {
    for (auto& slot : g_hooks) {
        const FatalSignalHook hook = slot.load();
        if (!hook) break;
        hook();
    }
}

}  // namespace engine
