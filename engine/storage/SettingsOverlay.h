// The in-memory side of a settings store: the values as the game sees them, plus the changes made
// since the last commit, kept so a backend can write exactly those in one transaction.
#pragma once

#include "engine/storage/SettingsStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One stored value: a key holds exactly one of these.
using SettingValue = std::variant<std::int32_t, float, std::string>;

// Name of the type a value holds ("int", "float", "string"), for logs and the event trace.
std::string_view SettingTypeName(const SettingValue& value);

struct SettingsBatch;

// SettingsOverlay: current values and the pending change log. Reads never allocate.
// Ownership: a plain value type, owned by the store that embeds it. Single-threaded.
class SettingsOverlay {
public:
    // A pending change of one key: a new value, or std::nullopt for a deletion.
    using Change = std::optional<SettingValue>;
    using ValueMap = std::map<std::string, SettingValue, std::less<>>;
    using ChangeMap = std::map<std::string, Change, std::less<>>;

    void Set(std::string_view key, SettingValue value);
    void Delete(std::string_view key);
    void DeleteAll();

    // The value of the key, or nullptr when absent.
    const SettingValue* Find(std::string_view key) const;
    template <typename T>
    const T* FindAs(std::string_view key) const {
        const SettingValue* v = Find(key);
        return v ? std::get_if<T>(v) : nullptr;
    }

    // Replaces the current values without recording a change (loading from a backend).
    void Load(ValueMap values);

    bool HasPending() const { return clearAll_ || !changes_.empty(); }
    // Whether every stored key is to be removed before the changes are applied.
    bool ClearAllPending() const { return clearAll_; }
    const ChangeMap& Changes() const { return changes_; }
    // The backend wrote the pending changes: forget them.
    void MarkCommitted();
    // Moves the pending changes out (to be written elsewhere) and forgets them here. Allocates nothing.
    SettingsBatch TakePending();

    const ValueMap& Values() const { return values_; }

private:
    ValueMap values_;
    ChangeMap changes_;
    bool clearAll_ = false;
};

// The changes of one or more commits, as handed to a writer: every stored key is removed first when
// clearAll is set, then each change is applied.
struct SettingsBatch {
    SettingsOverlay::ChangeMap changes;
    bool clearAll = false;

    bool empty() const { return !clearAll && changes.empty(); }
    // Folds the changes of a later commit into this batch: the later value of a key wins, and a later
    // DeleteAll drops everything this batch held. Moves map nodes; allocates nothing.
    void Absorb(SettingsBatch&& later);
};

// OverlaySettingsStore: a SettingsStore whose reads and writes go to a SettingsOverlay; a subclass
// makes the pending changes durable in Commit() and calls overlay().MarkCommitted() when it has.
// A NaN float is refused (with a warning) so every backend can store every value it accepts.
// Ownership: owns its overlay. Main thread only.
class OverlaySettingsStore : public SettingsStore {
public:
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    std::optional<std::int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    bool HasPendingWrites() const override { return overlay_.HasPending(); }

protected:
    SettingsOverlay& overlay() { return overlay_; }
    const SettingsOverlay& overlay() const { return overlay_; }

private:
    SettingsOverlay overlay_;
};

}  // namespace engine
