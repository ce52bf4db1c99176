// The simulated cut-out's flags through the real binary: a bad value is one line and exit code 2
// with nothing run; good values run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace cafe_notch_flags_test {

namespace fs = std::filesystem;

namespace {

// Runs the executable with good and bad screen and system flags and compares its exit code and
// output with what is expected. Cafe() quotes the arguments, adds a data folder owned by the test
// and collects everything printed. Bad flags are rows in a table, each with the text its refusal
// must contain; good ones must exit with 0.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
    // added and the string reopened: a'b becomes 'a'\''b'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome {
    int exitCode = -1;
    std::string out;
};

class CafeNotchFlags : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp") /
              ("cafe-notch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run left under the same test name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs cafe with stderr merged into the captured output.
    Outcome Cafe(const std::vector<std::string>& _args) {
        std::string cmd = CAFE_BINARY;
        cmd += " --data-dir " + ShellQuote((dir / "data").string());
        // Quoting keeps an empty string, a newline or parentheses inside one argument; unquoted,
        // the empty value would vanish.
        for (const auto& a : _args) cmd += " " + ShellQuote(a);
        cmd += " 2>&1";
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = pclose(p);
        // Without a normal exit there is no code to read, and -1 matches neither 0 nor 2.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    fs::path dir;
};

struct BadCase {
    std::vector<std::string> args;
    const char* says;
};

TEST_F(CafeNotchFlags, BadValuesAreOneLineAndExitCode2) {
    // The size rows sit just past an edge: a height of 1921 on 1920, a width of 541 on 540, and
    // 201 characters where 200 are allowed. The row with --size shows that the area is measured
    // against the chosen size, since 540x960 is refused on 270x480.
    const BadCase cases[] = {
        {{"--headless", "--safe-area", "0,0,1080"}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", "0,0,1080,1800,5"}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", "a,b,c,d"}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", "-10,0,1080,1800"}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", "0,0,1080.5,1800"}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", ""}, "--safe-area takes x,y,w,h"},
        {{"--headless", "--safe-area", "0,0,0,1800"}, "at least 1 pixel"},
        {{"--headless", "--safe-area", "0,0,1080,1921"}, "inside the screen (1080x1920"},
        {{"--offscreen", "--safe-area", "0,0,541,960"}, "inside the screen (540x960"},
        {{"--offscreen", "--size", "270x480", "--safe-area", "0,0,540,960"}, "inside the screen (270x480"},
        {{"--headless", "--os-description", ""}, "--os-description takes 1 to 200 characters"},
        {{"--headless", "--os-description", "API-27\n"}, "--os-description takes 1 to 200 characters"},
        {{"--headless", "--os-description", std::string(201, 'x')}, "--os-description takes 1 to 200 characters"},
        {{"--headless", "--fps=maybe"}, "fps"},
    };
    for (const BadCase& c : cases) {
        std::string shown;
        // Cuts the long description to 40 characters to keep failure messages readable.
        for (const auto& a : c.args) shown += a.substr(0, 40) + " ";
        const Outcome r = Cafe(c.args);
        EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << shown << "\n" << r.out;
        // A completed run reports "frames", as the good case below checks, so its absence shows
        // that no run was reported.
        EXPECT_EQ(r.out.find("\"frames\""), std::string::npos) << "nothing ran: " << shown;
    }
}

TEST_F(CafeNotchFlags, GoodValuesRun) {
    // The area ends at 80 + 1760 = 1840, inside the 1920 high screen, and --fps is given without a
    // value.
    const Outcome r = Cafe({"--headless", "--frames", "3", "--safe-area", "0,80,1080,1760", "--os-description",
                            "Android OS 8.1.0 / API-27 (OPM1)", "--fps"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"frames\":3"), std::string::npos) << r.out;
    const Outcome desktop = Cafe({"--headless", "--frames", "2", "--os-description", "Linux 6.1.0-18-amd64"});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out;
}

}  // namespace

}  // namespace cafe_notch_flags_test
