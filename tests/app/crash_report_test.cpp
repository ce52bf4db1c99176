// Crash reports: a child process crashed on purpose leaves a report with its stack, the next start
// of cafe says one is waiting (once), and non-fatal reports are small files that never end the game.
#include "engine/platform/CrashReports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Forked children die of a chosen signal, the cafe binary is then spawned to see what it prints
// about the reports left behind, and the non-fatal reporter is called directly in the test's own
// process. Both sides get the same TempDir as data folder, so what a dead child wrote is what
// WaitingFatalReports and the next start find. A report passes through an order of states: waiting
// after the crash, announced by the next start, then kept under a name ending in .seen.txt and not
// announced again.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        const char* root = std::getenv("CAFE_TEST_TMP");
        static std::atomic<int> serial{0};
        // The process id keeps test processes that run side by side apart, and the counter
        // separates the folders made within one process.
        path = fs::path(root ? root : "/tmp") / ("crash-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code form does not throw on a failed removal, which matters in a destructor:
        // an exception leaving it would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string ReadAll(const fs::path& _file) {
    std::ifstream in(_file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Kept out of line so the call has a frame of its own in the recorded stack.
[[gnu::noinline]] void CrashWith(int _sig) {
#if !defined(__SANITIZE_ADDRESS__)
    // A real fault; under the sanitizers the store itself is reported first, so they raise the signal.
    if (_sig == SIGSEGV) {
        // The pointer is to volatile data, which keeps the store from being dropped as one whose
        // result nobody reads.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
#endif
    // SIGABRT comes from abort() itself. SIGFPE and SIGBUS are raised directly, and so is SIGSEGV
    // where the store above is compiled out.
    if (_sig == SIGABRT) std::abort();
    ::raise(_sig);
}

// Forks a child that installs the handler and dies of `_sig`; returns the child's wait status.
int CrashChild(const fs::path& _dataDir, int _sig) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A failed installation exits normally with 3, so the caller sees WIFSIGNALED false, just
        // as for a child that survives and exits with 0. _exit also skips the exit handlers and
        // buffered output the child inherited from the test process.
        if (!engine::CrashReports::InstallFatalSignalHandler(_dataDir.string())) ::_exit(3);
        CrashWith(_sig);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct SignalCase {
    // Used twice: as the suffix of the test's name and as the signal name the report must print.
    const char* name;
    int sig;
};
// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the struct.
void PrintTo(const SignalCase& _c, std::ostream* _os) { *_os << _c.name; }

class FatalSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(FatalSignal, WritesAReportWithTheStackAndStillEndsTheProcess) {
    const SignalCase& c = GetParam();
    TempDir dir;
    const int status = CrashChild(dir.path, c.sig);
    // A handler that wrote its report and then exited would hide the crash from the parent, so the
    // wait status must still carry the original signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process; status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    const auto waiting = engine::CrashReports::WaitingFatalReports(dir.path.string());
    ASSERT_EQ(waiting.size(), 1u);
    const std::string report = ReadAll(fs::path(engine::CrashReports::ReportFolder(dir.path.string())) / waiting[0]);
    EXPECT_NE(report.find("signal: " + std::to_string(c.sig) + " (" + c.name + ")\n"), std::string::npos) << report;
    // The search for addresses starts at this heading, so a "[0x" earlier in the report does not
    // count as a frame.
    const size_t stack = report.find("stack:\n");
    ASSERT_NE(stack, std::string::npos) << report;
    EXPECT_NE(report.find("[0x", stack), std::string::npos) << "frame addresses: " << report;
    EXPECT_TRUE(report.ends_with("end\n")) << "the report is whole: " << report;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         testing::Values(SignalCase{"SIGSEGV", SIGSEGV}, SignalCase{"SIGABRT", SIGABRT},
                                         SignalCase{"SIGFPE", SIGFPE}, SignalCase{"SIGBUS", SIGBUS}),
                         [](const auto& _p) { return std::string(_p.param.name); });

// Runs cafe headless for one frame on `_dataDir`; returns its standard error.
std::string RunCafeOnce(const fs::path& _dataDir) {
    const fs::path err = _dataDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // O_TRUNC empties the file at each start, so the text of a second run holds nothing of the
    // first.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {CAFE_BINARY, "--headless", "--frames", "2", "--data-dir", _dataDir.string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn call
    // has returned.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CAFE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, and after a failure there is no child to wait
    // for.
    if (rc != 0) return "<not started>";
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A bad exit is recorded as a test failure, but the captured text is still returned for the
    // caller's own checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return ReadAll(err);
}

TEST(CrashReportStart, TheNextStartSaysOnceThatAReportIsWaiting) {
    TempDir dir;
    ASSERT_TRUE(WIFSIGNALED(CrashChild(dir.path, SIGSEGV)));
    const std::string first = RunCafeOnce(dir.path);
    EXPECT_NE(first.find("crash reports: a report of an earlier crash is waiting in crash-reports\n"), std::string::npos)
        << first;
    // The first start must have taken the report off the waiting list, which is what keeps the
    // second start quiet.
    EXPECT_TRUE(engine::CrashReports::WaitingFatalReports(dir.path.string()).empty());
    const std::string second = RunCafeOnce(dir.path);
    EXPECT_EQ(second.find("crash reports:"), std::string::npos) << second;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        kept |= e.path().filename().string().ends_with(".seen.txt");
    EXPECT_TRUE(kept) << "the report itself stays";
}

TEST(CrashReportStart, AStartWithoutReportsSaysNothing) {
    TempDir dir;
    EXPECT_EQ(RunCafeOnce(dir.path).find("crash reports:"), std::string::npos);
}

// What an earlier run (or a person) left in the folder: a report already seen under the name a waiting
// one would take, a folder under a report's name.
TEST(CrashReportStart, AnnouncingKeepsEveryFileAndTakesOnlyFiles) {
    TempDir dir;
    const fs::path reports = engine::CrashReports::ReportFolder(dir.path.string());
    fs::create_directories(reports / "fatal-2-2.txt");
    std::ofstream(reports / "fatal-1-1.txt") << "new";
    std::ofstream(reports / "fatal-1-1.seen.txt") << "old";
    EXPECT_EQ(engine::CrashReports::WaitingFatalReports(dir.path.string()), std::vector<std::string>{"fatal-1-1.txt"});
    // The count is 1: neither the report already seen nor the folder is announced.
    EXPECT_EQ(engine::CrashReports::AnnounceWaitingReports(dir.path.string()), 1);
    EXPECT_TRUE(engine::CrashReports::WaitingFatalReports(dir.path.string()).empty());
    std::vector<std::string> contents;
    for (const auto& e : fs::directory_iterator(reports))
        if (e.is_regular_file()) contents.push_back(ReadAll(e.path()));
    // Directory order is unspecified, hence the sort. Comparing contents rather than names leaves
    // open which name the newly seen report gets, as long as both texts survive.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"new", "old"})) << "no report is written over";
    EXPECT_TRUE(fs::is_directory(reports / "fatal-2-2.txt"));
}

TEST(NonFatalReports, AreSmallWholeFilesAndTheOldestGo) {
    TempDir dir;
    engine::LocalCrashReporter reporter(dir.path.string());
    EXPECT_TRUE(reporter.TakeDefaultApp());
    // Five more than are kept, so five have to go and exactly kKeptNonFatal files remain.
    const size_t total = engine::LocalCrashReporter::kKeptNonFatal + 5;
    for (size_t i = 0; i < total; ++i) reporter.RecordNonFatal("Nimb.TestException", "Test exception please ignore!");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), engine::LocalCrashReporter::kKeptNonFatal);
    for (const auto& f : files) {
        ASSERT_TRUE(f.filename().string().starts_with("nonfatal-")) << f;
        ASSERT_TRUE(f.extension() == ".json") << f;
        const auto j = nlohmann::json::parse(ReadAll(f));
        EXPECT_EQ(j["fatal"], false);
        EXPECT_EQ(j["type"], "Nimb.TestException");
        EXPECT_EQ(j["message"], "Test exception please ignore!");
        EXPECT_LT(fs::file_size(f), 512u);
    }
    EXPECT_TRUE(engine::CrashReports::WaitingFatalReports(dir.path.string()).empty()) << "non-fatal reports are not crashes";
}

// An exception's text can hold any bytes (a file name, a system message): the report is still written,
// the bad bytes replaced, and the game goes on.
TEST(NonFatalReports, TakeTextThatIsNotUtf8) {
    TempDir dir;
    engine::LocalCrashReporter reporter(dir.path.string());
    // The byte \xff never occurs in UTF-8, and \xc3 opens a two-byte sequence that \x28, an
    // opening parenthesis, cannot continue.
    ASSERT_NO_THROW(reporter.RecordNonFatal("std::runtime_error\xff", "cannot open \xc3\x28 data"));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // With false as the last argument the parser does not throw; broken JSON gives a discarded
    // value, which the next check reports together with the file's text.
    const auto j = nlohmann::json::parse(ReadAll(files[0]), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << ReadAll(files[0]);
    // Only \xc3 is replaced, by U+FFFD (ef bf bd in UTF-8); the parenthesis after it survives.
    EXPECT_EQ(j["message"], "cannot open \xef\xbf\xbd( data");
}

}  // namespace
