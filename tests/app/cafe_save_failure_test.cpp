// The real executable when the player's progress cannot be saved: one line on stderr and exit code 4.
// A full disk is a file size limit (RLIMIT_FSIZE) on the child: the settings file's log cannot grow
// past it, so commits start failing part-way through the run.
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

// Just above the lock index's 32 KiB, so the file opens and a few commits fit in its log.
constexpr rlim_t kTinyDisk = 33000;

const SaveCase kCases[] = {
    {"Saved", Plain, std::nullopt, 0, nullptr, nullptr},
    {"DiskFillsUpMidRun", Plain, kTinyDisk, 4, "saving to", "failed"},
    {"DataFolderCannotBeCreated", UnderAFile, std::nullopt, 4, "is not written this session", "kept in memory"},
};

class CafeSaveFailure : public ::testing::TestWithParam<SaveCase> {};

TEST_P(CafeSaveFailure, ExitCodeAndOneLineSayWhetherProgressWasSaved) {
    const char* base = std::getenv("CAFE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : "/tmp") / (std::string("cafe-save-") + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = GetParam().dataDir(dir);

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
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Runs, CafeSaveFailure, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CafeHelp, NamesTheExitCodeForUnsavedProgress) {
    const fs::path dir = fs::path(std::getenv("CAFE_TEST_TMP") ? std::getenv("CAFE_TEST_TMP") : "/tmp") / "cafe-help";
    fs::create_directories(dir);
    const CafeRun r = RunCafe(dir, {"--help"}, std::nullopt);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("4 progress could not be saved"), std::string::npos) << r.out;
    fs::remove_all(dir);
}

}  // namespace

}  // namespace cafe_save_failure_test
