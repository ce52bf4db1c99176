// Crash reports: the crash reporter behind an installable interface (a real binding can replace the
// stand-ins), and the local handling of fatal signals. Reports stay on this machine, as small text
// files in "crash-reports" under the data folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// CrashReporter: the crash reporter's calls. Main thread only.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    // Takes the reporter's default app (starts it on first use). False when there is none.
    virtual bool TakeDefaultApp() = 0;
    // Records an exception the game caught and went on after (a non-fatal report).
    virtual void RecordNonFatal(const std::string& type, const std::string& message) = 0;

    // The installed reporter (the recording reporter until something else is installed).
    static CrashReporter& Current();
    // Installs `reporter` (nullptr: a fresh recording reporter) and returns the one it replaces.
    static std::unique_ptr<CrashReporter> Install(std::unique_ptr<CrashReporter> reporter);
};

// RecordingCrashReporter: keeps the reports in memory (the last kKept); writes nothing.
class RecordingCrashReporter : public CrashReporter {
public:
    static constexpr std::size_t kKept = 100;
    struct Report {
        std::string type;
        std::string message;
    };
    bool TakeDefaultApp() override;
    void RecordNonFatal(const std::string& type, const std::string& message) override;

    int appsTaken = 0;
    std::vector<Report> reports;
};

// LocalCrashReporter: each non-fatal report is a file "nonfatal-<UTC time>-<n>.json" in
// `<folder>/crash-reports` ({"fatal": false, "type", "message", "time"}), written to a temporary name
// and renamed, so a report is whole or absent (bytes of the texts that are not UTF-8 are written as
// U+FFFD). At most kKeptNonFatal are kept; older ones go first.
class LocalCrashReporter : public CrashReporter {
public:
    static constexpr std::size_t kKeptNonFatal = 50;
    explicit LocalCrashReporter(std::string folder);
    bool TakeDefaultApp() override;
    void RecordNonFatal(const std::string& type, const std::string& message) override;

private:
    std::string folder_;
    bool started_ = false;
    int written_ = 0;
    bool failed_ = false;
};

namespace CrashReports {

inline constexpr std::string_view kFolder = "crash-reports";

// The folder of the reports under a data folder.
std::string ReportFolder(std::string_view dataFolder);

// Installs the handler of SIGSEGV, SIGABRT, SIGFPE and SIGBUS (on an alternate stack). On a fatal
// signal it writes "fatal-<seconds>-<pid>.txt" into the report folder — the signal, the faulting
// address and the stack (backtrace_symbols_fd: function names where the symbol table has them) —
// using async-signal-safe calls only, runs the fatal-signal hooks (engine/core/FatalSignalHooks.h),
// then lets the signal end the process as it would have.
// Returns false, with a log line, when the folder cannot be made.
bool InstallFatalSignalHandler(std::string_view dataFolder);

// The fatal reports not yet announced, by file name.
std::vector<std::string> WaitingFatalReports(std::string_view dataFolder);

// At start: when fatal reports of an earlier run are waiting, logs one line saying so and marks them
// announced ("fatal-...txt" becomes "fatal-...seen.txt", or "fatal-...-2.seen.txt" and so on when that
// name is taken; the files stay, none is written over). Only files count as reports. Returns how many
// there were.
int AnnounceWaitingReports(std::string_view dataFolder);

}  // namespace CrashReports

}  // namespace engine
