// The platform's stored settings: 32-bit integers, 32-bit floats and strings by key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A key holds one value of one type; writing another type replaces it. Reading a key with a
// different type than it holds gives the caller's default, as if absent.
// Durability: writes are visible to reads at once; Commit() makes every write since the last commit
// durable in one transaction and returns when it has. CommitAsync() hands the same writes over to be
// made durable without waiting (a store with a writer thread); the engine calls it at the end of
// every frame, and Commit() on pause and on quit.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual std::optional<std::int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes the pending writes (and any handed over earlier and not yet written) durable; returns once
    // they are. Returns false (and logs) when the backend could not.
    virtual bool Commit() = 0;
    // Hands the pending writes over to be made durable and returns at once. A store without a writer
    // thread commits them here. Returns false when the store knows that saving fails.
    virtual bool CommitAsync() { return Commit(); }
    // Whether writes are waiting for a commit, or were handed over and are not durable yet.
    virtual bool HasPendingWrites() const = 0;

    // Whether the writes reach durable storage. A store that never meant to keep anything (the
    // memory store) always reports Saving.
    enum class SaveState {
        Saving,      // commits work (or none has been tried yet)
        Failing,     // the last commit failed (disk full, I/O error, a lock held too long): the writes
                     // are kept and retried at the next commit
        MemoryOnly,  // the store could not open its file for writing this session: writes are kept in
                     // memory and lost at quit; the file is never written
    };
    virtual SaveState saveState() const { return SaveState::Saving; }
    // Whether some write made so far is not durable and will not be unless a commit succeeds:
    // pending after a failed commit, or made while the store keeps the settings in memory only.
    virtual bool HasUnsavedWrites() const { return false; }
    // Why the writes are not being saved, for a message; empty while they are.
    virtual std::string saveProblem() const { return {}; }
};

// PlayerPrefs: the process-wide stored settings the game reads and writes. Until Install() is called
// it is an in-memory store. While the event trace is on, every Set*/Delete* emits a "setting" record:
// {"op": "set", "key", "value", "valueType": "int"|"float"|"string"}, {"op": "delete", "key"}, or
// {"op": "delete_all"} for DeleteAll().
// Ownership: PlayerPrefs shares ownership of the installed store. Main thread only.
class PlayerPrefs {
public:
    // Replaces the store (a null store installs a fresh in-memory one). Writes not committed to the
    // previous store stay with it: install before the game reads or writes anything.
    static void Install(std::shared_ptr<SettingsStore> store);
    static SettingsStore& Store();

    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) { return Store().GetInt(key).value_or(fallback); }
    static float GetFloat(std::string_view key, float fallback = 0.0f) { return Store().GetFloat(key).value_or(fallback); }
    static std::string GetString(std::string_view key, std::string_view fallback = {}) {
        auto v = Store().GetString(key);
        return v ? *v : std::string(fallback);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save() { return Store().Commit(); }
};

}  // namespace engine
