// Crash reports: the crash reporter behind an installable interface (a real binding can replace the
// stand-ins), and the local handling of fatal signals. Reports stay on this machine, as small text
// files in "crash-reports" under the data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
    // Records an exception raised on purpose to check that reports arrive. A reporter that does not
    // tell them apart records it as any non-fatal report.
    virtual void RecordTestReport(const std::string& type, const std::string& message) { RecordNonFatal(type, message); }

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
// U+FFFD). At most kKeptNonFatal are kept; older ones go first. A test report is the one file
// "test-report.json" ({"test": true, ...}), replaced by each new one, so they never pile up. After
// each report the folder is kept within its bounds (CrashReports::PruneReports). The folder is
// opened without following a link (DataFiles): a link or a file in its place is moved aside.
class LocalCrashReporter : public CrashReporter {
public:
    static constexpr std::size_t kKeptNonFatal = 50;
    static constexpr std::string_view kTestReportName = "test-report.json";
    explicit LocalCrashReporter(std::string folder);
    bool TakeDefaultApp() override;
    void RecordNonFatal(const std::string& type, const std::string& message) override;
    void RecordTestReport(const std::string& type, const std::string& message) override;

private:
    void Failed();
    std::string folder_;
    bool started_ = false;
    int written_ = 0;
    bool failed_ = false;
};

namespace CrashReports {

inline constexpr std::string_view kFolder = "crash-reports";

// The folder of the reports under a data folder.
std::string ReportFolder(std::string_view dataFolder);

// The folder's bounds: at most this many of the game's report files and bytes (oldest removed first).
inline constexpr std::size_t kMaxReportFiles = 50;
inline constexpr std::uint64_t kMaxReportBytes = 2u << 20;

// What each fatal report names of the build that wrote it. Set before the handler is installed.
void SetBuildFacts(std::string version, std::string commit);
// The running program's build id (the GNU build-id note, in hex), or "" when it has none.
std::string BuildId();

// Installs the handler of SIGSEGV, SIGABRT, SIGFPE and SIGBUS (on an alternate stack). On a fatal
// signal it writes "fatal-<seconds>-<pid>.txt" into the report folder: the version, commit and
// build id, the signal and either the faulting address or, for a signal another process sent,
// that process (its id, name and user); the stack (backtrace_symbols_fd: names of the exported
// functions), the frames' offsets in the program, and the frames as function, file and line
// (addr2line from binutils, when installed, run for at most a few seconds). Only async-signal-safe
// calls, into the folder opened at install (never through a link). It runs the fatal-signal hooks
// (engine/core/FatalSignalHooks.h) before the frames are looked up, then lets the signal end the
// process as it would have. Returns false, with a log line, when the folder cannot be made.
bool InstallFatalSignalHandler(std::string_view dataFolder);

// The fatal reports not yet announced, by file name: "fatal-*.txt", and "fatal-<seconds>-<pid>.tmp"
// that a process which is gone could not finish (it holds the signal and the stack).
std::vector<std::string> WaitingFatalReports(std::string_view dataFolder);

// At start: when fatal reports of an earlier run are waiting, logs one line saying so, naming the
// newest, and marks them announced ("fatal-...txt" becomes "fatal-...seen.txt", or "fatal-...-2.seen.txt"
// and so on when that name is taken; the files stay, none is written over). Only files count as
// reports; the test report is none. Returns how many there were.
int AnnounceWaitingReports(std::string_view dataFolder);

// Keeps the folder within kMaxReportFiles files and kMaxReportBytes bytes of the game's own reports
// (fatal, non-fatal, the test report, temporary ones left by a crash), removing the oldest first.
// Nothing else in the folder is touched. Returns how many were removed.
int PruneReports(std::string_view dataFolder);

// A fatal report turned into function names and lines: the report with its "frames:" section
// (re)made from its offsets by addr2line over this program. Refused, with `error` set, when the
// report is not one, names another build, or addr2line cannot be run.
std::optional<std::string> Symbolize(std::string_view report, std::string& error);

}  // namespace CrashReports

}  // namespace engine
