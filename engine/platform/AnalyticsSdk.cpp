/*
 * Sends the game's analytics calls to one installed backend: a recorder that keeps recent calls in
 * memory, or a writer that appends each event to a local file as a line of JSON. Install swaps the
 * backend and Current reaches it; dependency checks answer on their own threads, or wait for
 * WaitForChecks in single-threaded mode. In the file writer an event goes through Append, which
 * settles the session, builds the line, and has Open and Rotate ready a file with room. Its size_
 * follows the file's length only while fd_ is open, so Append calls Open before reading it.
 */
#include "engine/platform/AnalyticsSdk.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace engine {

namespace {

// Built on first use, so callers during static initialization find a backend too. The slot itself
// is returned, not the object, so that Install can swap its content.
std::unique_ptr<AnalyticsSdk>& Installed() {
    static std::unique_ptr<AnalyticsSdk> sdk = std::make_unique<RecordingAnalyticsSdk>();
    return sdk;
}

// UTC with milliseconds: 1500 ms after the epoch gives 1970-01-01T00:00:01.500Z.
std::string IsoTime(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    // Never cut short: the widest time gmtime_r gives (an eleven-digit year) takes 33 characters.
    (void)std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so the compiler
    // can warn when a new status lacks a name.
    return "UnavailableOther";
}

// --- AnalyticsSdk ---

AnalyticsSdk::~AnalyticsSdk() { WaitForChecks(); }

namespace {
std::atomic<bool> g_singleThreaded{false};
}

// Applies to every backend in the process, and only to checks started afterwards: those already
// begun keep their thread or their place in the queue.
void AnalyticsSdk::SetSingleThreaded(bool singleThreaded) { g_singleThreaded.store(singleThreaded); }
bool AnalyticsSdk::singleThreaded() { return g_singleThreaded.load(); }

// The status is resolved here, on the caller's thread; only the callback is deferred. Normally
// `done` runs on a new thread, possibly before this returns; in single-threaded mode it runs
// inside WaitForChecks, on that caller's thread.
void AnalyticsSdk::CheckDependencies(std::function<void(DependencyStatus)> done) {
    const DependencyStatus status = ResolveDependencies();
    auto answer = [status, done = std::move(done)] {
        if (done) done(status);
    };
    std::lock_guard lock(checksMutex_);
    if (singleThreaded()) waiting_.emplace_back(std::move(answer));
    else checks_.emplace_back(std::move(answer));
}

// Both lists are swapped out under the lock, but joined and run without it, so an answer may
// itself call CheckDependencies without blocking on this call.
void AnalyticsSdk::WaitForChecks() {
    std::vector<std::thread> running;
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(checksMutex_);
        running.swap(checks_);
        waiting.swap(waiting_);
    }
    for (auto& t : running)
        if (t.joinable()) t.join();
    for (auto& answer : waiting) answer();
}

AnalyticsSdk& AnalyticsSdk::Current() { return *Installed(); }

// Hands back the previous backend, which the caller now owns; references from Current stay valid
// only while it lives. Null installs a fresh recorder, so Current always has an object to return.
std::unique_ptr<AnalyticsSdk> AnalyticsSdk::Install(std::unique_ptr<AnalyticsSdk> sdk) {
    if (!sdk) sdk = std::make_unique<RecordingAnalyticsSdk>();
    std::swap(Installed(), sdk);
    return sdk;
}

// --- RecordingAnalyticsSdk ---

void RecordingAnalyticsSdk::Keep(Call call) {
    // Dropping the oldest first keeps the list at kKept calls at most.
    if (calls_.size() >= kKept) calls_.pop_front();
    calls_.push_back(std::move(call));
}

void RecordingAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) {
    Keep({"collection", "", enabled ? "true" : "false", 0, false, {}});
}
void RecordingAnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
    Keep({"user-property", name, value, 0, false, {}});
}
void RecordingAnalyticsSdk::SetMinimumSessionDuration(std::chrono::milliseconds duration) {
    Keep({"minimum-session", "", "", duration.count(), false, {}});
}
void RecordingAnalyticsSdk::SetSessionTimeoutDuration(std::chrono::milliseconds duration) {
    Keep({"session-timeout", "", "", duration.count(), false, {}});
}
void RecordingAnalyticsSdk::LogEvent(const std::string& name) { Keep({"event", name, "", 0, false, {}}); }
// The flag set to true tells this overload from the one without parameters, even when the list is
// empty.
void RecordingAnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Keep({"event", name, "", 0, true, parameters});
}

std::vector<RecordingAnalyticsSdk::Call> RecordingAnalyticsSdk::Events() const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.call == "event") out.push_back(c);
    return out;
}

// --- LocalAnalyticsSdk ---

LocalAnalyticsSdk::LocalAnalyticsSdk(std::string folder, std::uint64_t maxBytes, Clock clock)
    : folder_(std::move(folder)), maxBytes_(maxBytes), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
    session_ = NewSessionId();
}

LocalAnalyticsSdk::~LocalAnalyticsSdk() { Close(); }

std::string LocalAnalyticsSdk::NewSessionId() {
    std::random_device rd;
    // Two 32-bit draws fill the upper and lower halves: 0x1 and 0xab give 00000001000000ab.
    const std::uint64_t id = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char buf[17];
    // Sixteen hex digits and the terminating zero: it fits.
    (void)std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(id));
    return buf;
}

// Leaves fd_ at the end of a file that is empty or ends in a line end, with size_ its length. Does
// nothing when already open. Rotate passes false for mayRotate, so a failed rename cannot send the
// two calling each other forever.
bool LocalAnalyticsSdk::Open(bool mayRotate) {
    if (fd_ >= 0) return true;
    if (!dir_) dir_ = DataFiles::OpenDataFolder(folder_);
    if (!dir_) return false;
    // Never through a link, never a FIFO or a device: anything else under the name is moved aside.
    UniqueFd fd = DataFiles::OpenFile(dir_.get(), kFileName, {.write = true, .create = true, .append = true}, "analytics");
    if (!fd) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return false;
    fd_ = fd.Release();
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ == 0) return true;
    // A file already past the limit (an earlier build's, or a sparse giant) is rotated unread.
    if (size_ > maxBytes_ && mayRotate) {
        Log::Warning("analytics: {} holds {} bytes, more than its limit of {}; it is rotated", kFileName, size_, maxBytes_);
        return Rotate();
    }
    // A torn last line (the process ended in the middle of a write): cut it off after the last
    // line end, so the next line starts on its own. At most the limit's bytes are read.
    char last = 0;
    if (::pread(fd_, &last, 1, static_cast<off_t>(size_ - 1)) == 1 && last == '\n') return true;
    std::uint64_t keep = 0;
    char buf[4096];
    // With 1500 bytes and a limit of 1000 the floor is 500, so only the last 1000 bytes are
    // searched.
    const std::uint64_t floor = size_ > maxBytes_ ? size_ - maxBytes_ : 0;
    // Reads backwards in blocks. For 10000 bytes and a floor of 0 the first block starts at 5904;
    // a last line end at index 95 in it gives keep = 5904 + 95 + 1 = 6000, and the 4000 bytes
    // after it go.
    for (std::uint64_t end = size_; end > floor && keep == 0;) {
        const std::uint64_t start = end - floor > sizeof buf ? end - sizeof buf : floor;
        const ssize_t n = ::pread(fd_, buf, static_cast<size_t>(end - start), static_cast<off_t>(start));
        if (n <= 0) break;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buf[i] == '\n') {
                keep = start + static_cast<std::uint64_t>(i) + 1;
                break;
            }
        end = start;
    }
    if (keep == 0 && floor > 0) {
        // No line end within the limit (a file that could not be rotated): the next line is begun
        // on a line of its own instead.
        if (!DataFiles::WriteAll(fd_, "\n", 1)) {
            Close();
            return false;
        }
        ++size_;
        return true;
    }
    // When the search reached the file's start without a line end, keep is 0 and the file is
    // emptied: it held nothing but one torn line.
    if (::ftruncate(fd_, static_cast<off_t>(keep)) != 0) {
        Close();
        return false;
    }
    Log::Warning("analytics: a torn last line of {} was cut off ({} bytes)", kFileName, size_ - keep);
    size_ = keep;
    return true;
}

// The rename replaces the previous older file, so one older generation is kept. If it fails, Open
// takes the same file again and events go on being appended past the limit.
bool LocalAnalyticsSdk::Rotate() {
    Close();
    // Only the game's own names are renamed; what is not a file in the older one's place goes aside.
    const unsigned old = DataFiles::KindOf(dir_.get(), kOldFileName);
    // A directory under the older name would make the rename fail.
    if (old != 0 && old != S_IFREG) (void)DataFiles::MoveAside(dir_.get(), kOldFileName, "is not a regular file", "analytics");
    if (::renameat(dir_.get(), std::string(kFileName).c_str(), dir_.get(), std::string(kOldFileName).c_str()) != 0)
        Log::Warning("analytics: {} could not be rotated: {}", kFileName, ErrnoText(errno));
    return Open(false);
}

void LocalAnalyticsSdk::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LocalAnalyticsSdk::SetAnalyticsCollectionEnabled(bool enabled) { collection_ = enabled; }

// One entry per name, the latest value winning; Append copies them all into each later line.
void LocalAnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
    for (auto& [n, v] : userProperties_)
        if (n == name) {
            v = value;
            return;
        }
    userProperties_.emplace_back(name, value);
}

void LocalAnalyticsSdk::SetMinimumSessionDuration(std::chrono::milliseconds duration) { minimumSession_ = duration; }
void LocalAnalyticsSdk::SetSessionTimeoutDuration(std::chrono::milliseconds duration) { sessionTimeout_ = duration; }

void LocalAnalyticsSdk::LogEvent(const std::string& name) { Append(name, {}); }
void LocalAnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Append(name, parameters);
}

void LocalAnalyticsSdk::Append(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    if (!collection_) return;
    const auto now = clock_();
    // The timeout runs from the previous collected event, not from the session's start. With 30
    // minutes, events at 10:00, 10:20 and 10:45 share a session and one at 11:16 begins another; a
    // gap of exactly 30 minutes does not.
    if (lastEvent_ && now - *lastEvent_ > sessionTimeout_) session_ = NewSessionId();
    lastEvent_ = now;

    nlohmann::json line = {{"time", IsoTime(now)}, {"session", session_}, {"event", name}};
    nlohmann::json params = nlohmann::json::object();
    // Each value keeps its own JSON type; of two parameters with the same name the later one
    // stays.
    for (const auto& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["params"] = std::move(params);
    nlohmann::json user = nlohmann::json::object();
    for (const auto& [n, v] : userProperties_) user[n] = v;
    line["user"] = std::move(user);
    // Line ends inside strings are escaped, so an event is always one line. Invalid UTF-8 is
    // replaced, where the default handler would throw.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    if (!Open()) {
        // The three failure branches share this count, so only the first failure warns.
        if (failedWrites_++ == 0) Log::Warning("analytics: {} cannot be opened: {}", kFileName, ErrnoText(errno));
        return;
    }
    // With a limit of 1000 and 900 bytes written, a line of 100 still fits and one of 101 rotates
    // first. An empty file is never rotated: a line longer than the limit is written whole.
    if (size_ > 0 && size_ + text.size() > maxBytes_ && !Rotate()) {
        if (failedWrites_++ == 0) Log::Warning("analytics: {} cannot be opened: {}", kFileName, ErrnoText(errno));
        return;
    }
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n == static_cast<ssize_t>(text.size())) {
        size_ += text.size();
        return;
    }
    // A short write sets no errno, so it is reported as a full disk. If the partial line cannot be
    // cut off, closing makes the next Open repair it.
    const int err = n < 0 ? errno : ENOSPC;
    // Part of the line may have reached the file: cut it off again.
    if (n > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) Close();
    if (failedWrites_++ == 0) Log::Warning("analytics: an event could not be written to {}: {}", kFileName, ErrnoText(err));
}

}  // namespace engine
