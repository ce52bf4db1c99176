// Crash reports: a child process crashed on purpose leaves a report with its stack, the next start
// of cafe says one is waiting (once), and non-fatal reports are small files that never end the game.
#include "engine/platform/CrashReports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// The lines of the fault and of the raise in CrashWith, as a report must name them.
constexpr int kFaultLine = __LINE__ + 8;
constexpr int kRaiseLine = __LINE__ + 11;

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

// The report's section from `_heading` up to the next heading ("frames:", "end").
std::string Section(const std::string& _report, const std::string& _heading) {
    const size_t at = _report.find("\n" + _heading + ":\n");
    if (at == std::string::npos) return {};
    const size_t from = at + _heading.size() + 3;
    const size_t end = _report.find("\nend\n", from);
    return _report.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

std::string OnlyReport(const fs::path& _dataDir) {
    const auto waiting = engine::CrashReports::WaitingFatalReports(_dataDir.string());
    if (waiting.size() != 1) return "<" + std::to_string(waiting.size()) + " reports>";
    return ReadAll(fs::path(engine::CrashReports::ReportFolder(_dataDir.string())) / waiting[0]);
}

bool HaveAddr2line() { return ::access("/usr/bin/addr2line", X_OK) == 0; }

TEST(FatalReport, NamesTheCrashingFunctionItsFileAndLineAndTheBuild) {
    if (!HaveAddr2line()) GTEST_SKIP() << "addr2line (binutils) is not installed";
    TempDir dir;
    ASSERT_TRUE(WIFSIGNALED(CrashChild(dir.path, SIGSEGV)));
    const std::string report = OnlyReport(dir.path);
    const std::string frames = Section(report, "frames");
    EXPECT_NE(frames.find("CrashWith(int) at "), std::string::npos) << report;
#if defined(__SANITIZE_ADDRESS__)
    const int line = kRaiseLine;
#else
    const int line = kFaultLine;
#endif
    EXPECT_NE(frames.find("crash_report_test.cpp:" + std::to_string(line)), std::string::npos) << report;
    EXPECT_NE(report.find("\nbuild-id: " + engine::CrashReports::BuildId() + "\n"), std::string::npos) << report;
    EXPECT_FALSE(engine::CrashReports::BuildId().empty());
    EXPECT_NE(report.find("\nversion: "), std::string::npos) << report;
    EXPECT_NE(report.find("\ncommit: "), std::string::npos) << report;
    // A report of this build reads back through the same lookup.
    std::string why;
    const auto again = engine::CrashReports::Symbolize(report, why);
    ASSERT_TRUE(again) << why;
    EXPECT_NE(Section(*again, "frames").find("CrashWith(int) at "), std::string::npos) << *again;
}

TEST(FatalReport, ASignalAnotherProcessSentNamesTheSenderInsteadOfAnAddress) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (!engine::CrashReports::InstallFatalSignalHandler(dir.path.string())) ::_exit(3);
        (void)::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(::kill(pid, SIGSEGV), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const std::string report = OnlyReport(dir.path);
    EXPECT_NE(report.find("\nsent-by: process " + std::to_string(::getpid()) + " ("), std::string::npos) << report;
    EXPECT_EQ(report.find("\naddress:"), std::string::npos) << report;
}

// Runs cafe with these arguments; returns its exit status, standard output and error.
struct Ran {
    int status = -1;
    std::string out, err;
};
Ran RunCafe(const fs::path& _scratch, std::vector<std::string> _args) {
    const fs::path out = _scratch / "stdout.txt", err = _scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    _args.insert(_args.begin(), CAFE_BINARY);
    std::vector<char*> argv;
    for (auto& a : _args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Ran ran;
    const int rc = posix_spawn(&pid, CAFE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ran;
    ::waitpid(pid, &ran.status, 0);
    ran.out = ReadAll(out);
    ran.err = ReadAll(err);
    return ran;
}

// The game itself (this build of it), stopped by SIGSEGV from here: its report names the game's
// functions and lines, and --symbolize reads it back; a report of another build is refused.
TEST(FatalReport, OfTheGameNamesItsFunctionsAndLinesAndSymbolizes) {
    if (!HaveAddr2line()) GTEST_SKIP() << "addr2line (binutils) is not installed";
    TempDir dir;
    const fs::path data = dir.path / "data";
    std::vector<std::string> args = {CAFE_BINARY, "--headless", "--seconds", "86400", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, CAFE_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The handler is in place once its folder is; the test report comes a little later.
    for (int i = 0; i < 1000 && !fs::exists(data / "crash-reports" / "test-report.json"); ++i) ::usleep(10000);
    // To the main thread, whose stack holds the game's main.
    ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, SIGSEGV), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const auto waiting = engine::CrashReports::WaitingFatalReports(data.string());
    ASSERT_EQ(waiting.size(), 1u);
    const fs::path file = data / "crash-reports" / waiting[0];
    const std::string report = ReadAll(file);
    EXPECT_NE(report.find("\nsent-by: process " + std::to_string(::getpid())), std::string::npos) << report;
    EXPECT_NE(report.find("\nversion: 0."), std::string::npos) << report;
    EXPECT_EQ(report.find("\ncommit: unknown"), std::string::npos) << report;
    EXPECT_EQ(report.find("\nbuild-id: none"), std::string::npos) << report;
    const std::string frames = Section(report, "frames");
    EXPECT_NE(frames.find("main at "), std::string::npos) << report;
    EXPECT_NE(frames.find("app/main.cpp:"), std::string::npos) << report;

    const Ran symbolized = RunCafe(dir.path, {"--symbolize", file.string()});
    EXPECT_TRUE(WIFEXITED(symbolized.status) && WEXITSTATUS(symbolized.status) == 0) << symbolized.err;
    EXPECT_NE(Section(symbolized.out, "frames").find("app/main.cpp:"), std::string::npos) << symbolized.out;

    std::string foreign = report;
    const size_t id = foreign.find("\nbuild-id: ") + 11;
    foreign[id] = foreign[id] == '0' ? '1' : '0';
    std::ofstream(dir.path / "foreign.txt") << foreign;
    struct Case {
        const char* name;
        fs::path file;
        const char* says;
    } cases[] = {{"another build", dir.path / "foreign.txt", "another build"},
                 {"no report", dir.path / "stdout.txt", "not a crash report"},
                 {"a folder", dir.path, "not a file"},
                 {"missing", dir.path / "missing.txt", "cannot be read"}};
    for (const Case& c : cases) {
        const Ran refused = RunCafe(dir.path, {"--symbolize", c.file.string()});
        EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == 2) << c.name;
        EXPECT_NE(refused.err.find(c.says), std::string::npos) << c.name << ": " << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << c.name << ": " << refused.err;
    }
}

// Runs cafe headless for a few frames on `_dataDir`; returns its standard error.
std::string RunCafeOnce(const fs::path& _dataDir, const char* _frames = "2") {
    const fs::path err = _dataDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {CAFE_BINARY, "--headless", "--frames", _frames, "--data-dir", _dataDir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CAFE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "<not started>";
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return ReadAll(err);
}

TEST(CrashReportStart, TheNextStartSaysOnceThatAReportIsWaiting) {
    TempDir dir;
    ASSERT_TRUE(WIFSIGNALED(CrashChild(dir.path, SIGSEGV)));
    const std::string first = RunCafeOnce(dir.path);
    EXPECT_NE(first.find("crash reports: a report of an earlier crash is waiting in crash-reports: fatal-"), std::string::npos)
        << first;
    EXPECT_TRUE(engine::CrashReports::WaitingFatalReports(dir.path.string()).empty());
    const std::string second = RunCafeOnce(dir.path);
    EXPECT_EQ(second.find("crash reports:"), std::string::npos) << second;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        kept |= e.path().filename().string().ends_with(".seen.txt");
    EXPECT_TRUE(kept) << "the report itself stays";
}

// The test exception of every start is one test report, replaced each time: it never piles up,
// and it is never announced as a crash.
TEST(CrashReportStart, TheStartsTestReportDoesNotPileUp) {
    TempDir dir;
    // Long enough for the analytics to start, and with them the test exception.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RunCafeOnce(dir.path, "30").find("crash reports:"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(engine::CrashReports::ReportFolder(dir.path.string())))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"test-report.json"});
    const auto j = nlohmann::json::parse(ReadAll(fs::path(engine::CrashReports::ReportFolder(dir.path.string())) / "test-report.json"));
    EXPECT_EQ(j["test"], true);
    EXPECT_EQ(j["message"], "Test exception please ignore!");
}

// The names' seconds do not sort as text ("fatal-100-..." before "fatal-99-..."): the line names the
// report written last, and never the test report.
TEST(CrashReportStart, TheWaitingLineNamesTheNewestRealReport) {
    TempDir dir;
    const fs::path reports = engine::CrashReports::ReportFolder(dir.path.string());
    fs::create_directories(reports);
    const auto now = fs::file_time_type::clock::now();
    std::ofstream(reports / "fatal-99-1.txt") << "older";
    std::ofstream(reports / "fatal-100-2.txt") << "newer";
    std::ofstream(reports / "test-report.json") << "{}";
    fs::last_write_time(reports / "fatal-99-1.txt", now - std::chrono::hours(2));
    fs::last_write_time(reports / "fatal-100-2.txt", now - std::chrono::hours(1));
    const std::string err = RunCafeOnce(dir.path);
    EXPECT_NE(err.find("crash reports: 2 reports of earlier crashes are waiting in crash-reports; the newest: fatal-100-2.seen.txt\n"),
              std::string::npos)
        << err;
}

// A report the handler could not finish (the process was killed while it looked up the frames) still
// holds the signal and the stack: once its process is gone it is announced like the others; one of a
// process still running (crashing now) is left alone.
TEST(CrashReportStart, AReportTheHandlerCouldNotFinishIsAnnouncedOnceItsProcessIsGone) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    struct Case {
        const char* name;
        pid_t pid;
        int announced;
    } cases[] = {{"its process gone", gone, 1}, {"its process running", ::getpid(), 0}};
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path reports = engine::CrashReports::ReportFolder(dir.path.string());
        fs::create_directories(reports);
        const std::string stem = "fatal-7-" + std::to_string(c.pid);
        std::ofstream(reports / (stem + ".tmp")) << "cafe crash report\nsignal: 11 (SIGSEGV)\nstack:\n";
        EXPECT_EQ(engine::CrashReports::AnnounceWaitingReports(dir.path.string()), c.announced) << c.name;
        EXPECT_EQ(fs::exists(reports / (stem + ".seen.txt")), c.announced == 1) << c.name;
        EXPECT_EQ(fs::exists(reports / (stem + ".tmp")), c.announced == 0) << c.name;
    }
}

// The folder keeps at most so many of the game's files and bytes, the oldest going first; a file
// that is not one of the game's reports is left alone.
TEST(CrashReportFolder, StaysWithinItsBoundsOldestFirst) {
    struct Case {
        const char* name;
        int files;
        size_t bytes;
    } cases[] = {{"many small reports", 70, 100}, {"a few large ones", 6, 900u << 10}};
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path reports = engine::CrashReports::ReportFolder(dir.path.string());
        fs::create_directories(reports);
        std::ofstream(reports / "notes.txt") << std::string(3u << 20, 'n');
        const auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < c.files; ++i) {
            const fs::path f = reports / ("fatal-" + std::to_string(i) + "-1.seen.txt");
            std::ofstream(f) << std::string(c.bytes, 'r');
            fs::last_write_time(f, now - std::chrono::minutes(c.files - i));
        }
        EXPECT_GT(engine::CrashReports::PruneReports(dir.path.string()), 0) << c.name;
        size_t count = 0, bytes = 0;
        for (const auto& e : fs::directory_iterator(reports)) {
            if (e.path().filename() == "notes.txt") continue;
            ++count;
            bytes += fs::file_size(e.path());
        }
        EXPECT_LE(count, engine::CrashReports::kMaxReportFiles) << c.name;
        EXPECT_LE(bytes, engine::CrashReports::kMaxReportBytes) << c.name;
        EXPECT_TRUE(fs::exists(reports / ("fatal-" + std::to_string(c.files - 1) + "-1.seen.txt"))) << c.name << ": the newest stays";
        EXPECT_FALSE(fs::exists(reports / "fatal-0-1.seen.txt")) << c.name << ": the oldest goes";
        EXPECT_TRUE(fs::exists(reports / "notes.txt")) << c.name;
    }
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
