// The executable's flags and outputs, through the real binary: a value it cannot take is one short
// line and exit code 2 with nothing run or written; an output that cannot be written in full is a line
// and exit code 3; the bot plays on beside a person who leaves the level for the menu.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

// Drives the built cafe binary as a separate process and judges it by exit code, stdout, stderr
// and the files it leaves. A fixture gives each test its own folder, builds a quoted shell
// command, runs it through popen and hands back an Outcome; tests then read the last stdout line
// as a JSON summary or go through the event trace line by line. Two parameterised suites run one
// body over tables of refused values and of full outputs. The closed-pipe test spawns the binary
// without a shell, which is what environ is for. Progress saved by one run carries into the next,
// so tests that compare runs reset or separate the data folder.
extern char** environ;
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The -1 stays when the shell could not be started or did not exit normally, so it matches none of
// the exit codes the tests expect.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell expands nothing, so only the quote itself needs care: it closes
// the string, adds an escaped quote and opens the string again, and it's becomes 'it'\''s'. An
// empty string becomes '' and still reaches the binary as an argument, which the empty-value cases
// depend on.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CafeFlags : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised tests have slashes in both names, as in Flags/CafeBadValues and
        // AreRefused.../seconds_huge. Left in, they would nest folders, and TearDown would remove
        // only the innermost one.
        for (char& c : name)
            if (c == '/') c = '-';
        dir = fs::path(base ? base : "/tmp") / ("cafe-flags-" + name);
        // Clears what a run that died before its TearDown may have left, so that checks for files
        // that must not exist start from an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary that is destroyed at the end of its statement, so the file is
    // flushed and closed before the path is returned and a child process sees all of it. The name
    // may hold a subfolder, but that must exist already.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // Runs cafe with the arguments (each quoted for the shell), stdout into `stdoutTo` or captured,
    // stderr captured; in the folder `cwd` when given, ended after a minute (exit code 124) when it
    // would not end by itself.
    Outcome Cafe(const std::vector<std::string>& args, const std::string& stdoutTo = "", const fs::path& cwd = {}) {
        // The binary's path goes in unquoted, unlike the arguments, so it must hold no character
        // special to the shell; it must also be absolute for the calls that change folder first.
        std::string cmd = CAFE_BINARY;
        if (!cwd.empty()) cmd = "cd " + ShellQuote(cwd.string()) + " && timeout 60 " + cmd;
        for (const auto& a : args) cmd += " " + ShellQuote(a);
        // popen gives one stream only, so stderr goes through a file. It lies in the test's
        // folder, outside the data folder, and is removed again once it has been read.
        const fs::path err = dir / "stderr.txt";
        cmd += " 2>" + ShellQuote(err.string());
        // With a target given, nothing reaches the pipe and the returned out stays empty.
        if (!stdoutTo.empty()) cmd += " >" + ShellQuote(stdoutTo);
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
        // pclose waits for the shell to end, so stderr.txt is complete when it is read below.
        // Reading the file first could miss the last lines.
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        fs::remove(err);
        return r;
    }
    // A fixed seed makes runs repeatable, and the data folder stays inside the test's own. A flag
    // given twice is refused, so a test that needs another seed or data folder writes out its
    // whole argument list instead of adding to this one.
    std::vector<std::string> Headless() const { return {"--headless", "--seed", "5", "--data-dir", (dir / "data").string()}; }
    // Takes the first list by value and returns the extended copy, so a shared base list is left
    // as it was and calls can be nested.
    static std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

// The summary is the last line that is not empty; whatever was printed before it is ignored.
// Parsing runs with exceptions off, so text that is not JSON, or no output at all, gives a
// discarded value here instead of a throw.
json Summary(const std::string& out) {
    std::istringstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return json::parse(last, nullptr, false);
}

// What a refused run shows: one short printable line on stderr, nothing on stdout.
void ExpectOneShortLine(const Outcome& r, const std::string& what) {
    EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << what << ": nothing ran, yet: " << r.out;
    // Needed before the checks below: for an empty string, find gives npos and size() - 1 wraps
    // round to the same number, so the one-line check would pass. The assertion leaves this helper
    // only; the calling test goes on.
    ASSERT_FALSE(r.err.empty()) << what;
    // The first newline must also be the last character, which proves in one step that there is a
    // single line and that it is terminated: for "bad\n" both sides are 3.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": one line: " << r.err;
    // The limit counts the newline. It keeps a refused value, such as the 330 digits, from being
    // echoed back whole.
    EXPECT_LE(r.err.size(), 160u) << what << ": " << r.err;
    // Accepts 0x20 to 0x7e. Bytes from 0x80 up fail whichever way char is signed: as negative
    // numbers they fall below 0x20, as positive ones they lie above the upper bound.
    for (char c : r.err.substr(0, r.err.size() - 1)) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << what << ": " << r.err;
}

// The name is also the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. An argument that is exactly DIR stands for the test's
// folder.
struct BadValue {
    const char* name;
    std::vector<std::string> args;
};

// googletest prints a parameter through this operator, found because it shares the namespace of
// the type. Without it a failing case would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const BadValue& v) { return os << v.name; }

// CafeFlags is already a Test, so only the parameter interface is added; deriving from
// TestWithParam as well would bring in a second Test base.
class CafeBadValues : public CafeFlags, public ::testing::WithParamInterface<BadValue> {};

}  // namespace

TEST_P(CafeBadValues, AreRefusedWithOneLineAndNothingRuns) {
    // No flag given twice (that alone is refused): the data folder and the seed only when not tried.
    std::vector<std::string> args = {"--headless"};
    const auto& tried = GetParam().args;
    if (std::find(tried.begin(), tried.end(), "--data-dir") == tried.end())
        args.insert(args.end(), {"--data-dir", (dir / "data").string()});
    // The folder is known only once SetUp has run, long after the table of cases was built, so the
    // DIR word is replaced here.
    for (const auto& a : tried) args.push_back(a == "DIR" ? dir.string() : a);
    const Outcome r = Cafe(args);
    ExpectOneShortLine(r, GetParam().name);
    EXPECT_FALSE(fs::exists(dir / "data")) << "the data folder is not made";
}

// Several values sit just past a limit: 86401 is one second more than a day, 2147483648 is one
// more than the largest 32-bit int, and 18446744073709551617 is 2^64 + 1, which cut to 64 bits
// would pass as 1. The 330 nines exceed the largest double, about 1.8e308, while 1e300 is still a
// finite number and has to be caught by the range.
INSTANTIATE_TEST_SUITE_P(
    Flags, CafeBadValues,
    ::testing::Values(
        BadValue{"seconds_huge", {"--seconds", "1e300"}}, BadValue{"seconds_nan", {"--seconds", "nan"}},
        BadValue{"seconds_inf", {"--seconds", "inf"}}, BadValue{"seconds_over_a_day", {"--seconds", "86401"}},
        BadValue{"seconds_negative", {"--seconds", "-1"}}, BadValue{"seconds_330_digits", {"--seconds", std::string(330, '9')}},
        BadValue{"dt_nan", {"--dt", "nan"}}, BadValue{"dt_hex", {"--dt", "0x1p-4"}}, BadValue{"dt_zero", {"--dt", "0"}},
        BadValue{"bot_skill_nan", {"--bot-skill", "nan"}}, BadValue{"bot_skill_above", {"--bot-skill", "1.5"}},
        BadValue{"frames_20_digits", {"--frames", "99999999999999999999"}},
        BadValue{"frames_over_int", {"--frames", "2147483648"}}, BadValue{"frames_fraction", {"--frames", "1.5"}},
        BadValue{"frames_hex", {"--frames", "0x10"}}, BadValue{"frames_negative", {"--frames", "-3"}},
        BadValue{"seed_negative", {"--seed", "-1"}}, BadValue{"seed_over_64_bits", {"--seed", "18446744073709551617"}},
        BadValue{"seed_exponent", {"--seed", "1e3"}}, BadValue{"autoplay_zero", {"--autoplay", "0"}},
        BadValue{"autoplay_word", {"--autoplay", "x"}}, BadValue{"autoplay_binary", {"--autoplay", "\x1b[2J\x01\xff"}},
        BadValue{"lang_binary", {"--lang", "\x1b]0;t\x07" + std::string(200, 'x')}},
        BadValue{"input_folder", {"--input", "DIR"}}, BadValue{"input_empty", {"--input", ""}},
        BadValue{"data_dir_empty", {"--data-dir", ""}}, BadValue{"events_empty", {"--events", ""}},
        BadValue{"record_empty", {"--record", ""}}, BadValue{"events_folder", {"--events", "DIR"}},
        BadValue{"record_folder", {"--record", "DIR"}},
        BadValue{"events_missing_folder", {"--events", "/nonexistent-cafe-folder/t.jsonl"}},
        BadValue{"record_missing_folder", {"--record", "/nonexistent-cafe-folder/r.txt"}},
        BadValue{"frames_and_seconds", {"--frames", "3", "--seconds", "2"}},
        BadValue{"monkey_zero", {"--monkey", "0"}}, BadValue{"monkey_word", {"--monkey", "many"}},
        BadValue{"monkey_over_the_most", {"--monkey", "100000001"}},
        BadValue{"monkey_and_autoplay", {"--monkey", "10", "--autoplay", "1"}},
        BadValue{"repro_empty", {"--monkey", "10", "--repro", ""}}, BadValue{"repro_folder", {"--monkey", "10", "--repro", "DIR"}},
        BadValue{"commit_log_empty", {"--commit-log", ""}}, BadValue{"commit_log_folder", {"--commit-log", "DIR"}}),
    [](const ::testing::TestParamInfo<BadValue>& p) { return std::string(p.param.name); });

TEST_F(CafeFlags, NumbersAreDecimal) {
    const Outcome r = Cafe(With(Headless(), {"--frames", "010"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Summary(r.out)["frames"], 10) << "ten, not octal eight";
    // The seed is 2^64 - 1, the largest that fits in 64 bits, so the upper end of the range is
    // shown to be accepted as well as the values beyond it refused.
    const Outcome top = Cafe({"--headless", "--data-dir", (dir / "data").string(), "--seconds", "0.5", "--seed",
                              "18446744073709551615"});
    ASSERT_EQ(top.exitCode, 0) << top.err;
    // No --dt is given, so this also fixes the default step: half a second in 30 frames is 60
    // frames a second.
    EXPECT_EQ(Summary(top.out)["frames"], 30);
}

TEST_F(CafeFlags, ABinaryScriptIsOneShortPrintableLine) {
    std::string bytes = "\x1b[2J\x1b]0;title\x07\x01\xff\xfe\n";
    // 37 is odd, so i * 37 % 256 goes through all 256 byte values before it repeats. The 2000
    // bytes hold seven full rounds, zero bytes and newlines included.
    for (int i = 0; i < 2000; ++i) bytes.push_back(static_cast<char>(i * 37 % 256));
    const fs::path script = Write("binary.bin", bytes);
    const Outcome r = Cafe(With(Headless(), {"--input", script.string(), "--events", (dir / "t.jsonl").string()}));
    ExpectOneShortLine(r, "binary script");
    // The trace's path is a good one, so its absence shows that the script is read and refused
    // before any output is made.
    EXPECT_FALSE(fs::exists(dir / "t.jsonl"));
}

TEST_F(CafeFlags, AScriptTimePastADayIsABadLine) {
    // The first line is valid, so the error has to point at the second, with lines counted from 1.
    // 2e17 is a well-formed number, and only its size makes the line bad.
    const fs::path script = Write("late.txt", "1.0 down button_coffee\n2e17 up button_coffee\n");
    const Outcome r = Cafe(With(Headless(), {"--input", script.string()}));
    ExpectOneShortLine(r, "2e17");
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST_F(CafeFlags, OutputsThatCannotBeOpenedStopTheRunBeforeItStarts) {
    // The recording and the trace together: the recording's folder is missing, so neither is made.
    const Outcome r = Cafe(With(Headless(), {"--frames", "5", "--events", (dir / "t.jsonl").string(), "--record",
                                         (dir / "missing" / "r.txt").string()}));
    ExpectOneShortLine(r, "record into a missing folder");
    // Two outputs were asked for and one is at fault, so the message must name the flag.
    EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "t.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "data"));
    // Both paths lead to the same file but are spelled differently, one with a "." in it.
    // Comparing the two strings alone would not find the clash.
    const Outcome same = Cafe(With(Headless(), {"--frames", "5", "--events", (dir / "x").string(), "--record",
                                            (dir / "." / "x").string()}));
    ExpectOneShortLine(same, "the trace and the recording in one file");
}

// One output that is led to /dev/full. Events and recording have flags that take the path; the
// summary has none, so stdoutToFull redirects the standard output itself.
struct FullOutput {
    const char* name;
    std::vector<std::string> args;
    bool stdoutToFull;
};

std::ostream& operator<<(std::ostream& os, const FullOutput& v) { return os << v.name; }

class CafeFullOutputs : public CafeFlags, public ::testing::WithParamInterface<FullOutput> {};

TEST_P(CafeFullOutputs, AFailedWriteIsALineAndExitCodeThree) {
    // /dev/full can be opened like any file, but each write to it fails with ENOSPC. The check
    // before the run therefore passes and the failure shows only on writing, which is why code 3
    // is expected here and not 2.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The run is short, so its output may still sit in a stream's buffer at the end. The error
    // then appears only on the flush, and the binary has to check that as well.
    const fs::path script = Write("pour.txt", "0.4 down button_coffee\n0.6 up button_coffee\n");
    std::vector<std::string> args = With(Headless(), {"--input", script.string()});
    for (const auto& a : GetParam().args) args.push_back(a);
    const Outcome r = Cafe(args, GetParam().stdoutToFull ? "/dev/full" : "");
    EXPECT_EQ(r.exitCode, 3) << GetParam().name << ": " << r.err;
    // This is the start of the system's own text for ENOSPC, so the message must carry the cause
    // and not merely say that a write failed.
    EXPECT_NE(r.err.find("No space left"), std::string::npos) << GetParam().name << " says so: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CafeFullOutputs,
    ::testing::Values(FullOutput{"events", {"--events", "/dev/full"}, false},
                      FullOutput{"record", {"--record", "/dev/full"}, false},
                      FullOutput{"summary", {}, true}),
    [](const ::testing::TestParamInfo<FullOutput>& p) { return std::string(p.param.name); });

// A run without a window never starts the desktop's opener: the links and folders the game is asked
// to open (the monkey presses the settings' links and the view's folder button) are only traced.
TEST_F(CafeFlags, AHeadlessRunOnlyTracesWhatItIsAskedToOpen) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    const fs::path opened = dir / "opened.txt";
    // Stands in for the desktop's opener and adds its arguments to opened.txt, so the mere
    // existence of that file shows that an opener was started.
    Write("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> " + ShellQuote(opened.string()) + "\n");
    // The script must be executable, or the search through PATH would pass over it and find a real
    // opener.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // PATH is changed in the test's own process because the shell and the binary inherit it. The
    // fake folder comes first, so it hides any real xdg-open further along.
    ASSERT_EQ(::setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1), 0);
    const fs::path events = dir / "events.jsonl";
    const Outcome r = Cafe({"--headless", "--monkey", "20000", "--seed", "8", "--data-dir", (dir / "data").string(),
                            "--events", events.string()});
    ASSERT_EQ(::setenv("PATH", path ? path : "/usr/bin:/bin", 1), 0);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(0, 500);
    int asked = 0;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line, nullptr, false);
        // Lines that do not parse, or are not objects, are dropped first, since value() throws on
        // anything but an object.
        if (!j.is_object() || (j.value("type", "") != "url" && j.value("type", "") != "open-folder")) continue;
        ++asked;
        // The default is the failing answer, here and for "off" below: a trace line that lacks the
        // field fails the test instead of passing unnoticed.
        EXPECT_EQ(j.value("opened", true), false) << line;
        EXPECT_EQ(j.value("off", false), true) << line;
    }
    EXPECT_GT(asked, 0) << "the run asked to open nothing: the test shows nothing";
    ::usleep(200000);  // an opener started in the background would have written by now
    EXPECT_FALSE(fs::exists(opened)) << "an opener was started";
}

// A reader that went away (`cafe --events /dev/stdout | head -1`): the write fails with EPIPE and is
// reported as any failed write, never a silent death by SIGPIPE.
TEST_F(CafeFlags, AClosedPipeIsALineAndExitCodeThree) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {{"the trace on the standard output", {"--events", "/dev/stdout"}}, {"the summary", {}}};
    for (const Case& c : cases) {
        std::vector<std::string> args = With(Headless(), {"--frames", "30"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.begin(), CAFE_BINARY);
        // These pointers lead into the strings of args, so the list must be complete before they
        // are taken; a later insert could move the strings. The closing null marks the end of the
        // arguments for posix_spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const fs::path err = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries out these actions in the order they were added: stdout becomes the
        // pipe's write end, then its copy of the read end is closed. If the child kept that copy,
        // the pipe would still have a reader and its writes would not fail.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // SIGPIPE as a shell leaves it: its default action.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &pipeSignal);
        // The signal set is ignored without this flag. An ignored signal stays ignored across
        // exec, so a test runner that ignores SIGPIPE would pass that on, and the run would say
        // nothing about the binary's own handling.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, CAFE_BINARY, &actions, &attr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        ::close(out[1]);
        ::close(out[0]);  // the reader leaves before anything is written
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(err);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        // A death by SIGPIPE would show here as an end by signal. WEXITSTATUS below means
        // something only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 3) << c.name << ": " << text;
        std::istringstream lines(text);
        int said = 0;
        for (std::string line; std::getline(lines, line);) said += line.find("Broken pipe") != std::string::npos;
        EXPECT_GE(said, 1) << c.name << ": " << text;
        // With the trace on the standard output, trace and summary share the broken pipe and each
        // may report it, hence up to two lines.
        EXPECT_LE(said, 2) << c.name << ": one line for each output that failed: " << text;
    }
}

// Offscreen drawing goes through the software GL driver, which keeps allocations to the process's
// end: under the address sanitizer the leak check is off for these runs (as for the frontend's own
// test binary), for the scope of one of these.
class NoLeakCheck {
public:
    // had_ is declared before kept_ and so is initialised first, which lets kept_ use it; a
    // std::string must not be built from a null pointer. The old value is copied because setenv
    // may replace the text that getenv points to.
    NoLeakCheck() : had_(std::getenv("ASAN_OPTIONS") != nullptr), kept_(had_ ? std::getenv("ASAN_OPTIONS") : "") {
        // Options are separated by colons, so a setting such as a=1 becomes a=1:detect_leaks=0 and
        // what the caller had set is kept.
        setenv("ASAN_OPTIONS", (kept_.empty() ? std::string("detect_leaks=0") : kept_ + ":detect_leaks=0").c_str(), 1);
    }
    ~NoLeakCheck() {
        // Unset and empty are kept apart: a variable that did not exist is removed again, one that
        // was empty gets its empty value back.
        if (had_) setenv("ASAN_OPTIONS", kept_.c_str(), 1);
        else unsetenv("ASAN_OPTIONS");
    }
    // A copy would restore the variable a second time, possibly while another object still counts
    // on the changed value.
    NoLeakCheck(const NoLeakCheck&) = delete;
    NoLeakCheck& operator=(const NoLeakCheck&) = delete;

private:
    bool had_;
    std::string kept_;
};

TEST_F(CafeFlags, AScreenshotIsCheckedBeforeTheRunAndAfterItsWrite) {
    const NoLeakCheck noLeakCheck;
    const std::vector<std::string> offscreen = {"--offscreen", "--frames", "3", "--data-dir", (dir / "data").string()};
    const Outcome missing = Cafe(With(offscreen, {"--screenshot", (dir / "missing" / "s.png").string()}));
    ExpectOneShortLine(missing, "screenshot into a missing folder");
    EXPECT_FALSE(fs::exists(dir / "data")) << "refused before the run";
    if (!fs::exists("/dev/full")) return;
    const Outcome full = Cafe(With(offscreen, {"--screenshot", "/dev/full"}));
    // Exit code 1 is taken to mean that this machine cannot draw offscreen. The missing folder
    // above is refused before any drawing, so that half of the test holds there too.
    if (full.exitCode == 1) GTEST_SKIP() << "no offscreen drawing here: " << full.err;
    EXPECT_EQ(full.exitCode, 3) << full.err;
    // A message of success must not come before the write is known to have worked.
    EXPECT_EQ(full.err.find("wrote"), std::string::npos) << full.err;
}

// Offscreen, a script's focus line pauses the game as a lost focus does, and the run still ends: at
// the script's end, or at its frame or time limit, the focus back or not. The X key's screenshot goes
// into the screenshots folder of a data folder given relative to the working folder, and the trace
// says it was written.
TEST_F(CafeFlags, AnOffscreenRunThatLosesTheFocusEndsAndItsScreenshotLandsInTheDataFolder) {
    const NoLeakCheck noLeakCheck;
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> flags;
    } cases[] = {
        {"focus out and back in, a time limit", "0.4 key-down X\n0.5 key-up X\n0.6 focus out\n0.9 focus in\n",
         {"--seconds", "1.1"}},
        {"focus never back, the script's end", "0.4 key-down X\n0.5 key-up X\n0.6 focus out\n", {}},
        {"focus never back, a frame limit", "0.4 key-down X\n0.5 key-up X\n0.6 focus out\n", {"--frames", "60"}},
    };
    for (const Case& c : cases) {
        // Each case starts without a data folder; screenshots left by the case before would break
        // the count of exactly one.
        fs::remove_all(dir / "d");
        const fs::path script = Write("focus.txt", c.script);
        const fs::path trace = dir / "t.jsonl";
        // The data folder is the relative "d" and the last argument makes the test's folder the
        // working one, which also puts the run under the one-minute limit. A run stuck in its
        // pause thus ends with code 124 instead of hanging the test.
        const Outcome r = Cafe(With({"--offscreen", "--seed", "5", "--data-dir", "d", "--input", script.string(),
                                     "--events", trace.string()},
                                    c.flags),
                               "", dir);
        if (r.exitCode == 1) GTEST_SKIP() << "no offscreen drawing here: " << r.err;
        ASSERT_EQ(r.exitCode, 0) << c.name << (r.exitCode == 124 ? ": the run never ended" : "") << ": " << r.err;
        std::vector<fs::path> shots;
        std::error_code ec;
        // With the error code, a missing folder gives an empty range instead of a throw, and the
        // size check below reports it with the case's name.
        for (const auto& entry : fs::directory_iterator(dir / "d" / "screenshots", ec)) shots.push_back(entry.path());
        ASSERT_EQ(shots.size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(shots[0].extension(), ".png") << c.name;
        // Would exist if the relative path were joined to itself, for example after the program
        // had already changed into the data folder.
        EXPECT_FALSE(fs::exists(dir / "d" / "d")) << c.name << ": the data folder taken twice";
        int captured = 0;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const json j = json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("type", "") != "screenshot") continue;
            // The traced path may be relative to the working folder, so it is joined to dir; an
            // absolute path replaces dir in that join. Both sides are normalised before
            // comparison, so dots or links in the spelling do not matter.
            EXPECT_EQ(fs::weakly_canonical(dir / j.value("path", "")), fs::weakly_canonical(shots[0])) << c.name;
            if (j.value("captured", false)) ++captured;
        }
        EXPECT_EQ(captured, 1) << c.name;
    }
}

TEST_F(CafeFlags, TheBotPlaysOnAfterAPersonLeavesTheLevelForTheMenu) {
    // Two days first, so that the menu button shows on the game screen.
    ASSERT_EQ(Cafe(With(Headless(), {"--autoplay", "2"})).exitCode, 0);
    const fs::path data = dir / "data";
    const fs::path start = dir / "start";
    // Keeps the state after two days, from which each case below is restored. Without that, the
    // day won in one case would move the next one a level on.
    fs::copy(data, start, fs::copy_options::recursive);
    // A person taps the menu at moments across the day: mid-pour, between cups, as a cup is scored.
    for (const char* at : {"0.43", "1.13", "1.43", "3.73", "4.23", "4.73", "7.03", "7.63", "9.03"}) {
        fs::remove_all(data);
        fs::copy(start, data, fs::copy_options::recursive);
        const fs::path script = Write("menu.txt", std::string(at) + " click button_menu\n");
        const Outcome r = Cafe(With(Headless(), {"--autoplay", "1", "--input", script.string(), "--events",
                                             (dir / "t.jsonl").string()}));
        ASSERT_EQ(r.exitCode, 0) << "menu at " << at << ": " << r.err;
        EXPECT_EQ(Summary(r.out)["levelsWon"], 1) << "menu at " << at;
        // Two days beforehand and one in this run bring the saved game to level 4, so the
        // interrupted day was won and saved.
        EXPECT_EQ(Summary(r.out)["level"], 4) << "menu at " << at;
        bool tapped = false;
        std::ifstream trace(dir / "t.jsonl");
        for (std::string line; std::getline(trace, line);)
            if (line.find("\"click\"") != std::string::npos && line.find("button_menu") != std::string::npos) tapped = true;
        // Without this check a click that never took place would let the case pass as an ordinary
        // day of the bot.
        EXPECT_TRUE(tapped) << "the menu was tapped at " << at;
    }
}

// Ten thousand monkey events (in every CI run, the sanitizer build too): every invariant holds, the
// recording replays the same game with the invariants checked, and the adverts' flags go with it.
TEST_F(CafeFlags, TheMonkeyKeepsEveryInvariantAndItsRecordingReplays) {
    const fs::path record = dir / "monkey.txt";
    const Outcome r = Cafe(With(Headless(), {"--monkey", "10000", "--record", record.string()}));
    // Shows at most the last 2000 characters, where the reason for stopping is most likely. The
    // test on the size keeps the subtraction from wrapping: 2500 characters start at 500, 300
    // start at 0.
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
    const json summary = Summary(r.out);
    EXPECT_GE(summary.value("monkeyEvents", 0), 10000);
    // The replay needs the same seed and an empty data folder, hence data2, to start from the same
    // state. --monkey is left out because the recording now supplies the input.
    const Outcome again = Cafe({"--headless", "--seed", "5", "--data-dir", (dir / "data2").string(), "--invariants",
                                "--input", record.string()});
    ASSERT_EQ(again.exitCode, 0) << again.err.substr(again.err.size() > 2000 ? again.err.size() - 2000 : 0);
    const json replayed = Summary(again.out);
    // Only the fields of the game itself are compared, since the summary also holds figures about
    // the run, such as monkeyEvents.
    for (const char* field : {"level", "sublevel", "money", "cupsScored", "improvements", "levelsWon"})
        EXPECT_EQ(replayed[field], summary[field]) << field;

    const Outcome ads = Cafe({"--headless", "--monkey", "1000", "--seed", "9", "--data-dir", (dir / "data3").string(),
                              "--ads", "max", "--ad-fill", "0.5", "--ad-latency", "0.2", "--ad-viewer", "close"});
    EXPECT_EQ(ads.exitCode, 0) << ads.err.substr(ads.err.size() > 2000 ? ads.err.size() - 2000 : 0);
}

TEST_F(CafeFlags, TheMonkeyAndTheInvariantsNeedAHeadlessRun) {
    for (const char* flag : {"--monkey", "--invariants"}) {
        std::vector<std::string> args = {"--offscreen", "--data-dir", (dir / "data").string(), flag};
        // --monkey takes a count and --invariants takes no value. Without the count, the refusal
        // could be about the missing number and not about the offscreen run.
        if (std::string(flag) == "--monkey") args.push_back("10");
        const Outcome r = Cafe(args);
        EXPECT_EQ(r.exitCode, 2) << flag << ": " << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    }
}

// The commit log: a line before and after each commit, and a write that fails is exit code 3.
TEST_F(CafeFlags, TheCommitLogHoldsEveryCommitAndAFailedWriteIsExitCodeThree) {
    const fs::path log = dir / "commits.jsonl";
    const Outcome r = Cafe(With(Headless(), {"--autoplay", "1", "--commit-log", log.string()}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(log);
    int begins = 0, ends = 0;
    bool level = false;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (j.contains("begin")) {
            // Begin and end lines are each numbered from 1 without gaps, so a lost or doubled line
            // shows at once.
            EXPECT_EQ(j["begin"], begins + 1);
            ++begins;
            // Once true it stays true: one commit that writes the level is enough, whatever the
            // later ones write.
            level = level || j["writes"].contains("cafe_CurrentLevel");
        }
        if (j.contains("end")) {
            EXPECT_EQ(j["end"], ++ends);
        }
    }
    EXPECT_GT(begins, 0);
    // An end for each begin means that no commit was left open when the run finished.
    EXPECT_EQ(ends, begins);
    EXPECT_TRUE(level) << "the won level was committed";
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A data folder of its own, so that this run too plays a first day and has something to
    // commit.
    const Outcome full = Cafe({"--headless", "--autoplay", "1", "--data-dir", (dir / "data2").string(), "--commit-log", "/dev/full"});
    EXPECT_EQ(full.exitCode, 3) << full.err;
    EXPECT_NE(full.err.find("No space left"), std::string::npos) << full.err;
}

// The bot through the adverts of either provider, an early-closing viewer among them, keeps every
// invariant: a provider that holds the game as it asks for an interstitial is not a game left held.
TEST_F(CafeFlags, TheBotKeepsEveryInvariantWithEitherProvider) {
    for (const char* provider : {"google", "max"}) {
        const Outcome r = Cafe({"--headless", "--autoplay", "2", "--invariants", "--ads", provider, "--ad-viewer", "close",
                                "--ad-pacing", "off", "--data-dir", (dir / provider).string()});
        EXPECT_EQ(r.exitCode, 0) << provider << ": " << r.err.substr(r.err.size() > 1500 ? r.err.size() - 1500 : 0);
    }
}

// A tuning file that cannot be taken: one line naming what is wrong (the key, when a value is),
// exit code 2, nothing run.
TEST_F(CafeFlags, ABadTuningFileIsOneLineNamingTheKey) {
    // Each text breaks one rule: unknown names, wrong types, values out of range, a list of the
    // wrong length, a minimum above its maximum, broken JSON, a key given twice. The second field
    // must occur in the message, as section.key wherever a single key is at fault.
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {R"({"gift": {"countMony": 5}})", "gift.countMony"},
        {R"({"shops": {}})", "shops"},
        {R"({"gift": 5})", "gift"},
        {R"({"tutorial": {"levelsInRow": "2"}})", "tutorial.levelsInRow"},
        {R"({"tutorial": {"enableTutorial": 1}})", "tutorial.enableTutorial"},
        {R"({"round": {"percentForComplete": 90.5}})", "round.percentForComplete"},
        {R"({"round": {"percentForComplete": 101}})", "round.percentForComplete"},
        {R"({"ads": {"timeBetweenIntBanner": -1}})", "ads.timeBetweenIntBanner"},
        {R"({"ads": {"maxInterstitialsPerSession": 1e9}})", "ads.maxInterstitialsPerSession"},
        {R"({"cupShop": {"costLevels": [1, 2, 3]}})", "cupShop.costLevels"},
        {R"({"improvements": {"stikers": [1, 2, 3, -4, 5, 6]}})", "improvements.stikers"},
        {R"({"target": {"minCountLayers": 4, "maxCountLayers": 3}})", "target.maxCountLayers"},
        {R"({"gift": {"countMoney": 5},})", "not JSON"},
        {R"({"gift": {"countMoney": 5, "countMoney": 6}})", "gift.countMoney: given twice"},
        {R"([1, 2])", "object"},
    };
    for (const auto& c : cases) {
        const fs::path file = Write("tuning.json", c.text);
        const Outcome r = Cafe(With(Headless(), {"--tuning", file.string()}));
        ExpectOneShortLine(r, c.text);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.text << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "data")) << c.text << ": the data folder is not made";
    }
    const Outcome missing = Cafe(With(Headless(), {"--tuning", (dir / "none.json").string()}));
    ExpectOneShortLine(missing, "a missing file");
}

// The built-in values written by --print-tuning, given back as a tuning file, play the very same
// game; prices of 1 buy every piece and design at the first visit of the menu.
TEST_F(CafeFlags, ATuningFileChangesWhatTheGameDoesAndTheBuiltInOneChangesNothing) {
    const Outcome printed = Cafe({"--print-tuning"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    json tuning = json::parse(printed.out, nullptr, false);
    ASSERT_TRUE(tuning.is_object()) << printed.out;
    const fs::path builtIn = Write("built-in.json", printed.out);
    // Ends with --events on purpose: each run adds its own trace path as the next argument.
    const std::vector<std::string> play = {"--autoplay", "2", "--events"};
    const Outcome plain = Cafe(With(Headless(), With(play, {(dir / "plain.jsonl").string()})));
    // The first run saved two days of progress. Without this the second would go on from there,
    // and its output would differ for that reason alone.
    fs::remove_all(dir / "data");
    const Outcome same = Cafe(With(Headless(), With(play, {(dir / "same.jsonl").string(), "--tuning", builtIn.string()})));
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(plain.out, same.out);
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string trace = slurp(dir / "plain.jsonl");
    // Two empty traces would be equal as well, so the comparison below counts only if there is
    // something in them.
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace, slurp(dir / "same.jsonl")) << "the built-in values as a file change no event";

    // Without the tutorial the first won level leads to the menu, where the bot buys what it can.
    auto run = [&](const json& _tuning, const char* _name) {
        fs::remove_all(dir / "data");
        const fs::path file = Write(_name, _tuning.dump());
        const Outcome r = Cafe(With(Headless(), {"--autoplay", "2", "--tuning", file.string()}));
        EXPECT_EQ(r.exitCode, 0) << _name << ": " << r.err;
        return Summary(r.out);
    };
    json noTutorial = json::object();
    noTutorial["tutorial"]["enableTutorial"] = false;
    const json dear = run(noTutorial, "no-tutorial.json");
    json cheap = noTutorial;
    // A price list of the wrong length is refused, so the lengths come from the printed values and
    // only the prices change.
    for (const char* line : {"furniture", "stikers"})
        cheap["improvements"][line] = std::vector<int>(tuning["improvements"][line].size(), 1);
    cheap["cupShop"]["costLevels"] = std::vector<int>(tuning["cupShop"]["costLevels"].size(), 1);
    const json bought = run(cheap, "cheap.json");
    // One design is open without being bought, hence the one more: seven prices make eight
    // designs.
    const int designs = static_cast<int>(tuning["cupShop"]["costLevels"].size()) + 1;
    EXPECT_EQ(bought["improvements"]["Furniture"], tuning["improvements"]["furniture"].size()) << bought;
    EXPECT_EQ(bought["improvements"]["Stikers"], tuning["improvements"]["stikers"].size()) << bought;
    EXPECT_EQ(bought["cupsOpened"], designs) << bought;
    // Shows that the prices made the difference. If the built-in ones also bought everything
    // within two days, the checks above would pass without the tuning file having had any effect.
    EXPECT_LT(dear["cupsOpened"].get<int>() + dear["improvements"]["Furniture"].get<int>() + dear["improvements"]["Stikers"].get<int>(),
              designs + bought["improvements"]["Furniture"].get<int>() + bought["improvements"]["Stikers"].get<int>())
        << "the built-in prices do not buy everything at once: " << dear;
}
