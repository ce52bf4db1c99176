// `cafe --commit-log FILE`: every commit of the stored settings written down as it happens, for a
// watcher that kills the game at random (the soak) to know what the settings file must hold.
//
// One JSON line before a commit, {"begin": n, "writes": {key: value, ...}} (a deletion's value is
// null; "clear": true when every key went first), and one after it succeeded, {"end": n}. Each line
// is one write(2) on a file opened for appending, so a line is on the disk whatever happens to the
// process after it; a commit with its "end" is durable, one without may or may not be.
#pragma once

#include "engine/storage/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cafe {

// CommitLogStore: a SettingsStore that passes everything to the store it wraps and logs its commits.
// Owns its file; shares the wrapped store.
class CommitLogStore final : public engine::SettingsStore {
public:
    // Opens (replaces) the log; nullptr, with `error` set, when it cannot be.
    static std::shared_ptr<CommitLogStore> Open(const std::string& path, std::shared_ptr<engine::SettingsStore> inner,
                                                std::string& error);
    CommitLogStore(int fd, std::shared_ptr<engine::SettingsStore> inner);
    ~CommitLogStore() override;
    CommitLogStore(const CommitLogStore&) = delete;
    CommitLogStore& operator=(const CommitLogStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    std::optional<std::int32_t> GetInt(std::string_view key) const override { return inner_->GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return inner_->GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override { return inner_->GetString(key); }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Commit() override;
    bool HasPendingWrites() const override { return inner_->HasPendingWrites(); }
    SaveState saveState() const override { return inner_->saveState(); }
    bool HasUnsavedWrites() const override { return inner_->HasUnsavedWrites(); }
    std::string saveProblem() const override { return inner_->saveProblem(); }

    // False once a line could not be written in full (a full disk).
    bool ok() const { return ok_; }
    // Why the last failed write failed (an errno value), 0 when none did.
    int error() const { return error_; }

private:
    void WriteLine(const nlohmann::json& line);

    int fd_;
    std::shared_ptr<engine::SettingsStore> inner_;
    nlohmann::json pending_ = nlohmann::json::object();
    bool clear_ = false;
    std::uint64_t commits_ = 0;
    bool ok_ = true;
    int error_ = 0;
};

}  // namespace cafe
