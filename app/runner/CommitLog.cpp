/*
 * Wraps a settings store and logs its commits. Each set or delete goes to the inner store first
 * and is then noted in a JSON object, which Commit writes out ahead of the inner commit and
 * empties only once that has succeeded. A failed log write stops the logging, not the saving of
 * settings.
 */
#include "app/runner/CommitLog.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cafe {

std::shared_ptr<CommitLogStore> CommitLogStore::Open(const std::string& path, std::shared_ptr<engine::SettingsStore> inner,
                                                     std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = engine::ErrnoText(errno);
        return nullptr;
    }
    return std::make_shared<CommitLogStore>(fd, std::move(inner));
}

// Takes over the descriptor: the destructor closes it.
CommitLogStore::CommitLogStore(int fd, std::shared_ptr<engine::SettingsStore> inner) : fd_(fd), inner_(std::move(inner)) {}

CommitLogStore::~CommitLogStore() { ::close(fd_); }

void CommitLogStore::WriteLine(const nlohmann::json& line) {
    const std::string text = line.dump() + "\n";
    size_t done = 0;
    // A write may take only part of the line, so the loop goes on from what is done. The first
    // failure clears ok_ for good, and later lines are dropped.
    while (ok_ && done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok_ = false;
            // A write of 0 bytes sets no errno, so EIO stands in for it.
            error_ = n < 0 ? errno : EIO;
        }
        else done += static_cast<size_t>(n);
    }
}

void CommitLogStore::SetInt(std::string_view key, std::int32_t value) {
    inner_->SetInt(key, value);
    // A later change to the same key replaces this one: setting 1 and then 2 logs only 2.
    pending_[std::string(key)] = value;
}

void CommitLogStore::SetFloat(std::string_view key, float value) {
    inner_->SetFloat(key, value);
    pending_[std::string(key)] = value;
}

void CommitLogStore::SetString(std::string_view key, std::string_view value) {
    inner_->SetString(key, value);
    pending_[std::string(key)] = std::string(value);
}

void CommitLogStore::DeleteKey(std::string_view key) {
    inner_->DeleteKey(key);
    pending_[std::string(key)] = nullptr;
}

void CommitLogStore::DeleteAll() {
    inner_->DeleteAll();
    // Changes noted earlier are wiped by the clear; those made after it collect in the new object.
    pending_ = nlohmann::json::object();
    clear_ = true;
}

bool CommitLogStore::Commit() {
    if (!inner_->HasPendingWrites()) return inner_->Commit();
    // A failed commit uses up its number: if 1 fails, the retry logs the kept changes, with any
    // newer ones, as 2.
    const std::uint64_t n = ++commits_;
    nlohmann::json begin = {{"begin", n}, {"writes", pending_}};
    if (clear_) begin["clear"] = true;
    WriteLine(begin);
    if (!inner_->Commit()) return false;  // kept, and logged again with the next try
    WriteLine({{"end", n}});
    pending_ = nlohmann::json::object();
    clear_ = false;
    return true;
}

}  // namespace cafe
