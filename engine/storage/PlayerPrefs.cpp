/*
 * Sends static settings calls to one installed store and traces the writes. Each write reaches the
 * store first and is traced afterwards, only while tracing is enabled. Nothing here commits;
 * writes wait in the store until someone asks it to.
 */
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <cmath>

namespace engine {
namespace {

// Returns a reference to the pointer itself so that Install() can replace it. The in-memory store
// is made on first use, so settings work before any Install().
std::shared_ptr<SettingsStore>& Installed() {
    static std::shared_ptr<SettingsStore> store = std::make_shared<MemorySettingsStore>();
    return store;
}

template <typename V>
void TraceSet(std::string_view key, const V& value, std::string_view type) {
    EventTrace::Emit("setting", {{"op", "set"}, {"key", key}, {"value", value}, {"valueType", type}});
}

}  // namespace

void PlayerPrefs::Install(std::shared_ptr<SettingsStore> store) {
    // Store() dereferences the pointer without a check, so a null must never be installed.
    if (!store) {
        Log::Warning("stored settings: Install(nullptr); using a fresh in-memory store");
        store = std::make_shared<MemorySettingsStore>();
    }
    // Settings in the previous store are not carried over. A reference obtained earlier from
    // Store() stays valid only while someone else still owns that store.
    Installed() = std::move(store);
}

SettingsStore& PlayerPrefs::Store() { return *Installed(); }

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    Store().SetInt(key, value);
    // Testing Enabled() first avoids building the event's JSON when nobody is tracing.
    if (EventTrace::Enabled()) TraceSet(key, value, "int");
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
    if (EventTrace::Enabled() && !std::isnan(value)) TraceSet(key, value, "float");  // NaN is refused
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
    if (EventTrace::Enabled()) TraceSet(key, value, "string");
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
    if (EventTrace::Enabled()) EventTrace::Emit("setting", {{"op", "delete"}, {"key", key}});
}

void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
    if (EventTrace::Enabled()) EventTrace::Emit("setting", {{"op", "delete_all"}});
}

}  // namespace engine
