// The analytics service the game reports to, behind an installable interface: a real binding can
// replace the stand-ins here. Two stand-ins come with the engine: the recording SDK (the default,
// keeps the last calls in memory and writes nothing) and the local SDK, which keeps every event on
// this machine as JSON lines in a file of the data folder.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "engine/platform/DataFiles.h"
#include <vector>

namespace engine {

// The answer of the dependency check. Available (0) is the only one that lets analytics start.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

// One event parameter: a text, a 64-bit integer or a double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

// AnalyticsSdk: the service's calls. Main thread only, except that the dependency check answers on a
// thread of the SDK's own.
class AnalyticsSdk {
public:
    // The name of the predefined user property "how the user signed up".
    static constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";

    AnalyticsSdk() = default;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;
    // Waits for the dependency checks still running.
    virtual ~AnalyticsSdk();

    // Starts the dependency check. `done` is called once with the answer, on another thread (never
    // on the caller's, never before this call has returned): it must only hand the answer over.
    // Single-threaded (SetSingleThreaded), the answer waits instead until WaitForChecks() delivers
    // it on the thread calling that.
    void CheckDependencies(std::function<void(DependencyStatus)> done);
    // Blocks until every check started so far has called its `done` (tests). Single-threaded, calls
    // the waiting `done`s itself; a platform without threads calls this once a frame.
    void WaitForChecks();
    // Whether checks answer on a thread of their own (the default) or are delivered by WaitForChecks()
    // on the caller's thread (the browser, which has no threads). Process-wide; set before any check.
    static void SetSingleThreaded(bool singleThreaded);
    static bool singleThreaded();

    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetMinimumSessionDuration(std::chrono::milliseconds duration) = 0;
    virtual void SetSessionTimeoutDuration(std::chrono::milliseconds duration) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;

    // The installed SDK (the recording SDK until something else is installed).
    static AnalyticsSdk& Current();
    // Installs `sdk` (nullptr: a fresh recording SDK) and returns the one it replaces.
    static std::unique_ptr<AnalyticsSdk> Install(std::unique_ptr<AnalyticsSdk> sdk);

protected:
    // The answer a check gives; the stand-ins answer Available unless told otherwise.
    virtual DependencyStatus ResolveDependencies() { return DependencyStatus::Available; }

private:
    std::mutex checksMutex_;
    std::vector<std::thread> checks_;
    std::vector<std::function<void()>> waiting_;  // single-threaded: answers not yet delivered
};

// RecordingAnalyticsSdk: keeps the last `kKept` calls in memory (what tests read); writes nothing.
class RecordingAnalyticsSdk : public AnalyticsSdk {
public:
    static constexpr std::size_t kKept = 1000;
    struct Call {
        std::string call;  // "collection", "user-property", "minimum-session", "session-timeout", "event"
        std::string name;  // the event's or the property's name
        std::string text;  // the property's value; "true"/"false" for the collection switch
        std::int64_t millis = 0;  // the session durations
        bool withParameters = false;  // the event went through the call with a parameter array
        std::vector<AnalyticsParameter> parameters;
    };

    // The answer its dependency checks give.
    DependencyStatus answer = DependencyStatus::Available;

    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetMinimumSessionDuration(std::chrono::milliseconds duration) override;
    void SetSessionTimeoutDuration(std::chrono::milliseconds duration) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    const std::deque<Call>& calls() const { return calls_; }
    // The events only, in order.
    std::vector<Call> Events() const;

protected:
    DependencyStatus ResolveDependencies() override { return answer; }

private:
    void Keep(Call call);
    std::deque<Call> calls_;
};

// LocalAnalyticsSdk: keeps the data on this machine. While collection is on (it is from the start),
// every event is appended to "analytics.jsonl" in `folder` as one JSON line
//   {"time": "<UTC ISO 8601, ms>", "session": "<16 hex digits>", "event": name,
//    "params": {name: text | integer | double, ...}, "user": {property: value, ...}}
// written with a single write call. When the file would grow past `maxBytes` it is renamed to
// "analytics.jsonl.1" (replacing the older one) and a new file begun. Opening the file repairs a
// line torn by a crash (no line end at the end of the file) by cutting it off, so the next line
// always starts on a line of its own; a write that fails part-way is cut off the same way. The file
// is opened inside the folder without following a link, and only as a regular file (DataFiles):
// a link, FIFO, device or folder under its name is moved aside; a file already past `maxBytes`
// is rotated unread.
// A new session id is drawn when more than the session timeout has passed since the last event.
class LocalAnalyticsSdk : public AnalyticsSdk {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr std::string_view kOldFileName = "analytics.jsonl.1";
    static constexpr std::uint64_t kDefaultMaxBytes = 4u << 20;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit LocalAnalyticsSdk(std::string folder, std::uint64_t maxBytes = kDefaultMaxBytes, Clock clock = {});
    ~LocalAnalyticsSdk() override;

    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetMinimumSessionDuration(std::chrono::milliseconds duration) override;
    void SetSessionTimeoutDuration(std::chrono::milliseconds duration) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    bool collectionEnabled() const { return collection_; }
    const std::string& sessionId() const { return session_; }
    std::chrono::milliseconds minimumSessionDuration() const { return minimumSession_; }
    std::chrono::milliseconds sessionTimeout() const { return sessionTimeout_; }
    // Lines dropped because the file could not be written (one log line for the first).
    int failedWrites() const { return failedWrites_; }

private:
    bool Open(bool mayRotate = true);
    bool Rotate();
    void Close();
    void Append(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
    std::string NewSessionId();

    std::string folder_;
    UniqueFd dir_;  // the data folder, opened once
    std::uint64_t maxBytes_;
    Clock clock_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool collection_ = true;
    std::string session_;
    std::optional<std::chrono::system_clock::time_point> lastEvent_;
    std::chrono::milliseconds minimumSession_{10000};
    std::chrono::milliseconds sessionTimeout_{30 * 60 * 1000};
    std::vector<std::pair<std::string, std::string>> userProperties_;
    int failedWrites_ = 0;
};

}  // namespace engine
