/*
 * Keeps settings twice: values_ is what readers see, and changes_ with clearAll_ is what durable
 * storage has yet to receive. Set and delete calls update both sides, so a read sees a write
 * before it is committed. TakePending() moves the unwritten part out as a batch and leaves the
 * values alone; Absorb() joins two batches so that the result equals applying them in order, the
 * wipe first and then the changes.
 */
#include "engine/storage/SettingsOverlay.h"

#include "engine/core/Log.h"

#include <cmath>

namespace engine {
namespace {

// Searching with the view first means that overwriting an existing key builds no key string.
template <typename Map, typename V>
void Assign(Map& map, std::string_view key, V&& value) {
    if (auto it = map.find(key); it != map.end())
        it->second = std::forward<V>(value);
    else
        map.emplace(std::string(key), std::forward<V>(value));
}

}  // namespace

std::string_view SettingTypeName(const SettingValue& value) {
    // The cases depend on the order of the alternatives in SettingValue; reordering those would
    // mislabel types.
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

void SettingsOverlay::Set(std::string_view key, SettingValue value) {
    // Copies the value, because the next line moves from it; the two lines cannot simply be
    // swapped.
    Assign(changes_, key, Change(value));
    Assign(values_, key, std::move(value));
}

void SettingsOverlay::Delete(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    // Recorded even when this process does not see the key: another process may have written it.
    Assign(changes_, key, Change());
}

void SettingsOverlay::DeleteAll() {
    values_.clear();
    // Earlier changes no longer matter once everything is wiped. Writes made from here on collect
    // afresh and apply after the wipe.
    changes_.clear();
    clearAll_ = true;
}

// The pointer leads into values_, so use it before the key is deleted or the values are cleared or
// reloaded.
const SettingValue* SettingsOverlay::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Records no changes, so loaded values are not written back.
void SettingsOverlay::Load(ValueMap values) { values_ = std::move(values); }

void SettingsOverlay::MarkCommitted() {
    changes_.clear();
    clearAll_ = false;
}

SettingsBatch SettingsOverlay::TakePending() {
    SettingsBatch batch;
    // The swap leaves changes_ empty, so the next write starts a new batch.
    batch.changes.swap(changes_);
    batch.clearAll = clearAll_;
    clearAll_ = false;
    return batch;
}

void SettingsBatch::Absorb(SettingsBatch&& later) {
    // A later wipe cancels everything in this batch, so it is replaced whole.
    if (later.clearAll) {
        *this = std::move(later);
        return;
    }
    if (changes.empty()) {
        // Only the changes are taken over; this batch's own clearAll stays set if it was.
        changes.swap(later.changes);
        return;
    }
    changes.merge(later.changes);  // moves the keys this batch does not have
    // After the merge, `later` holds only keys present in both, so find() cannot miss. With a=1,
    // b=2 here and b=3, c=4 later, c moves across, b is left over and its 3 replaces the 2.
    for (auto& [key, change] : later.changes) changes.find(key)->second = std::move(change);
    later.changes.clear();
}

void OverlaySettingsStore::SetInt(std::string_view key, std::int32_t value) { overlay_.Set(key, value); }

void OverlaySettingsStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        Log::Warning("stored settings: SetFloat(\"{}\") with NaN refused; the key keeps its value", key);
        return;
    }
    overlay_.Set(key, value);
}

void OverlaySettingsStore::SetString(std::string_view key, std::string_view value) {
    // Stores an owned string, since the caller's view may not outlive the call.
    overlay_.Set(key, std::string(value));
}

std::optional<std::int32_t> OverlaySettingsStore::GetInt(std::string_view key) const {
    const auto* v = overlay_.FindAs<std::int32_t>(key);
    // An empty optional lets callers tell "no int found" from a stored 0.
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<float> OverlaySettingsStore::GetFloat(std::string_view key) const {
    const auto* v = overlay_.FindAs<float>(key);
    return v ? std::optional(*v) : std::nullopt;
}

std::optional<std::string> OverlaySettingsStore::GetString(std::string_view key) const {
    const auto* v = overlay_.FindAs<std::string>(key);
    return v ? std::optional(*v) : std::nullopt;
}

bool OverlaySettingsStore::HasKey(std::string_view key) const { return overlay_.Find(key) != nullptr; }
void OverlaySettingsStore::DeleteKey(std::string_view key) { overlay_.Delete(key); }
void OverlaySettingsStore::DeleteAll() { overlay_.DeleteAll(); }

}  // namespace engine
