// The real executable when the player's progress cannot be saved, or another cafe plays on its data
// folder: one line on stderr and exit code 4.
// A small disk is a file size limit (RLIMIT_FSIZE) on the child, which the settings file's log must
// stay within; a full one a tmpfs with no room left.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cafe_save_failure_test {

namespace fs = std::filesystem;

namespace {

struct CafeRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs cafe with the arguments (no shell); with a limit, no file the child writes may grow past it.
CafeRun RunCafe(const fs::path& dir, const std::vector<std::string>& args, std::optional<rlim_t> fileSizeLimit) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
        if (fileSizeLimit) {
            // A write past the limit fails with EFBIG (as on a full disk) instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
        }
        std::vector<char*> argv;
        std::string binary = CAFE_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(122);
    }
    CafeRun r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

struct SaveCase {
    const char* name;
    // The data folder for the run, made in `dir`.
    fs::path (*dataDir)(const fs::path& dir);
    std::optional<rlim_t> fileSizeLimit;
    int expectedExit;
    const char* expectedReason;  // in the line, or nullptr: no line
    const char* expectedLog;     // a store log line that must be there, or nullptr
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

fs::path Plain(const fs::path& dir) { return dir / "data"; }
fs::path UnderAFile(const fs::path& dir) {
    std::ofstream(dir / "plain-file") << "x";
    return dir / "plain-file" / "data";
}

// A tmpfs with no room left as the data folder (empty when it cannot be mounted here: skipped).
fs::path OnAFullDisk(const fs::path& dir) {
    const fs::path mount = dir / "full";
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) return {};
    fs::create_directories(mount / "data");
    std::ofstream filler(mount / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
    return mount / "data";
}

// Just above the lock index's 32 KiB: only a few pages of log fit beside it, a few times the data.
constexpr rlim_t kTinyDisk = 33000;

const SaveCase kCases[] = {
    {"Saved", Plain, std::nullopt, 0, nullptr, nullptr},
    {"ADiskAFewTimesTheDataTakesEverySave", Plain, kTinyDisk, 0, nullptr, nullptr},
    {"DiskFull", OnAFullDisk, std::nullopt, 4, "is not written this session", "cannot write"},
    {"DataFolderCannotBeCreated", UnderAFile, std::nullopt, 4, "is not written this session", "kept in memory"},
};

class CafeSaveFailure : public ::testing::TestWithParam<SaveCase> {};

TEST_P(CafeSaveFailure, ExitCodeAndOneLineSayWhetherProgressWasSaved) {
    const char* base = std::getenv("CAFE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : "/tmp") / (std::string("cafe-save-") + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = GetParam().dataDir(dir);
    if (data.empty()) GTEST_SKIP() << "cannot mount a small filesystem here";

    const CafeRun r = RunCafe(dir, {"--headless", "--seed", "5", "--autoplay", "6", "--data-dir", data.string()},
                          GetParam().fileSizeLimit);
    EXPECT_EQ(r.exitCode, GetParam().expectedExit) << r.err;
    EXPECT_NE(r.out.find("\"levelsWon\":6"), std::string::npos) << "the run itself played on: " << r.out;
    const auto lines = LinesStartingWith(r.err, "cafe: progress could not be saved");
    if (!GetParam().expectedReason) {
        EXPECT_TRUE(lines.empty()) << r.err;
    } else {
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(GetParam().expectedReason), std::string::npos) << lines[0];
        EXPECT_NE(r.err.find(GetParam().expectedLog), std::string::npos) << r.err;
    }
    (void)::umount2((dir / "full").c_str(), MNT_DETACH);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Runs, CafeSaveFailure, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A second cafe on a data folder another one is playing on: one line and exit code 4, before it
// reads, writes or opens anything; once the first is gone (even killed), the folder is free again.
TEST(CafeSecondInstance, ExitsWithOneLineWhileAnotherPlaysOnTheFolder) {
    const char* base = std::getenv("CAFE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : "/tmp") / "cafe-second-instance";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    const std::vector<std::string> play = {"--headless", "--seed", "5", "--autoplay", "1", "--data-dir", data.string()};

    struct Case {
        const char* name;
        bool firstStillPlays;
        int expectedExit;
    };
    const Case cases[] = {{"the first plays on", true, 4}, {"the first was killed", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        // The first cafe, playing until it is killed; stopped (SIGSTOP) while the second runs, so any
        // change to the folder then is the second's.
        const pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(120);
            std::string binary = CAFE_BINARY;
            std::vector<std::string> args = {"--headless", "--frames", "100000000", "--data-dir", data.string()};
            std::vector<char*> argv{binary.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(122);
        }
        // It holds the folder once its settings file is there.
        for (int i = 0; i < 500 && !fs::exists(data / "settings.db"); ++i) ::usleep(10000);
        ASSERT_TRUE(fs::exists(data / "settings.db"));
        if (c.firstStillPlays) {
            ::kill(first, SIGSTOP);
            ::usleep(20000);
        } else {
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
        }
        const auto before = fs::last_write_time(data / "settings.db");
        const CafeRun r = RunCafe(dir, play, std::nullopt);
        EXPECT_EQ(r.exitCode, c.expectedExit) << r.err;
        if (c.firstStillPlays) {
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
            EXPECT_TRUE(r.out.empty()) << r.out;
            const auto lines = LinesStartingWith(r.err, "cafe: ");
            ASSERT_EQ(lines.size(), 1u) << r.err;
            EXPECT_NE(lines[0].find("another cafe is playing on the data folder"), std::string::npos) << lines[0];
            EXPECT_EQ(fs::last_write_time(data / "settings.db"), before) << "the second cafe wrote the first's file";
        } else {
            EXPECT_NE(r.out.find("\"levelsWon\":1"), std::string::npos) << r.out;
        }
    }
    fs::remove_all(dir);
}

TEST(CafeHelp, NamesTheExitCodeForUnsavedProgress) {
    const fs::path dir = fs::path(std::getenv("CAFE_TEST_TMP") ? std::getenv("CAFE_TEST_TMP") : "/tmp") / "cafe-help";
    fs::create_directories(dir);
    const CafeRun r = RunCafe(dir, {"--help"}, std::nullopt);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("4 progress could not be saved"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("another cafe is playing on the data folder"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

}  // namespace

}  // namespace cafe_save_failure_test
