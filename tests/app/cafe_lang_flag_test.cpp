// The `--lang` flag of the real executable: ru and en run, anything else is refused as a bad flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace cafe_lang_flag_test {

namespace fs = std::filesystem;

namespace {

// Starts the built executable through a shell and checks how it exits for different language
// values. The fixture empties a folder for the running test, Flags() points the game's data inside
// it, and RunCafe hands back the exit code with the printed text. An exit code left at -1 means
// the run could not be started or did not end normally.
struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

Result RunCafe(const std::string& args) {
    const std::string cmd = std::string(CAFE_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CafeLangFlag : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        // A folder per test: ctest runs them side by side.
        dir = fs::path(base ? base : "/tmp") /
              ("cafe-e2e-lang-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an interrupted run would otherwise make the check that no data folder
        // exists fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Flags() const { return "--headless --frames 3 --data-dir " + (dir / "data").string(); }
};

TEST_F(CafeLangFlag, RussianAndEnglishRun) {
    for (const char* lang : {"ru", "en"}) {
        const Result r = RunCafe(Flags() + " --lang " + lang);
        EXPECT_EQ(r.exitCode, 0) << lang << ": " << r.output;
    }
}

TEST_F(CafeLangFlag, AnyOtherValueIsABadFlag) {
    // RunCafe does not quote its arguments, so the shell turns '' into an empty value, while RU
    // shows that case matters.
    for (const char* value : {"fr", "RU", "russian", "''"}) {
        const Result r = RunCafe(Flags() + " --lang " + value);
        EXPECT_EQ(r.exitCode, 2) << value << ": " << r.output;
        EXPECT_NE(r.output.find("--lang"), std::string::npos) << value << ": " << r.output;
    }
    const Result missing = RunCafe(Flags() + " --lang");
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    // All five refused runs share this folder, so one check at the end covers them.
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing runs";
}

}  // namespace

}  // namespace cafe_lang_flag_test
