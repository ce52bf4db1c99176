// The real executable, headless: a scripted pour checked through the event trace, recording and
// replay, bad flags and scripts, and the bot's levels carried over to the next run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace cafe_binary_test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
};

// Runs cafe with the given arguments (no shell involved in the arguments' meaning: they are fixed
// strings of this test), capturing stdout.
Result RunCafe(const std::string& args) {
    std::string cmd = std::string(CAFE_BINARY) + " " + args + " 2>/dev/null";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<json> ReadTrace(const fs::path& file, const std::string& type) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("type", "") == type) out.push_back(j);
    }
    return out;
}

json LastLine(const std::string& out) {
    std::istringstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return json::parse(last, nullptr, false);
}

struct CafeBinary : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp") /
              ("cafe-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::string Flags(const std::string& data = "data") const {
        return "--headless --seed 5 --consent personalised --data-dir " + (dir / data).string();
    }
};

}  // namespace

TEST_F(CafeBinary, ScriptedCoffeePourIsScoredAgainstTheTarget) {
    fs::path script = Write("pour.txt", "# hold coffee until the cup is full\n1.0 down button_coffee\n2.5 up button_coffee\n");
    Result r = RunCafe(Flags() + " --input " + script.string() + " --events " + (dir / "trace.jsonl").string() +
                   " --record " + (dir / "rec.txt").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;

    auto starts = ReadTrace(dir / "trace.jsonl", "cup-start");
    auto scored = ReadTrace(dir / "trace.jsonl", "cup-scored");
    ASSERT_GE(starts.size(), 1u);
    ASSERT_EQ(scored.size(), 1u);
    // The whole cup is one coffee layer...
    ASSERT_EQ(scored[0]["layers"].size(), 1u);
    EXPECT_EQ(scored[0]["layers"][0]["ids"], json::array({0}));
    EXPECT_EQ(scored[0]["layers"][0]["start"], 0);
    EXPECT_EQ(scored[0]["layers"][0]["end"], 100);
    // ... so the score is the share of the target that is coffee alone.
    int coffee = 0;
    for (const auto& layer : starts[0]["target"])
        if (layer["ids"] == json::array({0})) coffee += layer["end"].get<int>() - layer["start"].get<int>();
    EXPECT_EQ(scored[0]["percent"], coffee);
    EXPECT_EQ(LastLine(r.out)["cupsScored"], json::array({coffee}));

    // The recording replays the same game.
    Result again = RunCafe(Flags("data2") + " --input " + (dir / "rec.txt").string() + " --events " +
                           (dir / "trace2.jsonl").string());
    ASSERT_EQ(again.exitCode, 0);
    auto replayed = ReadTrace(dir / "trace2.jsonl", "cup-scored");
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed[0]["layers"], scored[0]["layers"]);
    EXPECT_EQ(replayed[0]["frame"], scored[0]["frame"]);
}

TEST_F(CafeBinary, BadFlagsAndScriptsExitWithTwo) {
    fs::path bad = Write("bad.txt", "1.0 down button_coffee\n2.0 hold button_coffee\n");
    Result r = RunCafe(Flags() + " --input " + bad.string() + " --events " + (dir / "t.jsonl").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir / "t.jsonl")) << "nothing runs";
    for (const char* flags : {"--dt 0", "--frames -3", "--autoplay x", "--bot-skill 2", "--no-such-flag", "--frames 3 --seconds 2"})
        EXPECT_EQ(RunCafe(Flags() + " " + flags).exitCode, 2) << flags;
}

TEST_F(CafeBinary, AutoplayWinsAndTheNextRunContinues) {
    Result first = RunCafe(Flags() + " --autoplay 2");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    json a = LastLine(first.out);
    EXPECT_EQ(a["levelsWon"], 2);
    EXPECT_EQ(a["level"], 3);
    EXPECT_GE(a["cupsScored"].size(), 6u);

    Result second = RunCafe(Flags() + " --autoplay 1");
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_EQ(LastLine(second.out)["level"], 4) << "continues from the saved level";
}

TEST_F(CafeBinary, TenDaysFromAFreshFolderEndOnDayElevenWithTheMoneyTheWindowsPaid) {
    const fs::path trace = dir / "trace.jsonl";
    // No adverts: every day pays its plain reward, so the money can be counted from the scores.
    Result r = RunCafe(Flags() + " --autoplay 10 --ads none --events " + trace.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const json summary = LastLine(r.out);
    EXPECT_EQ(summary["levelsWon"], 10);
    EXPECT_EQ(summary["level"], 11);

    // The days 1 and 2 were the tutorial's lessons.
    for (const auto& start : ReadTrace(trace, "cup-start"))
        EXPECT_EQ(start["tutorial"].get<bool>(), start["level"].get<int>() <= 2) << start.dump();

    // What each won day paid: the three scores of its last (winning) attempt.
    std::vector<int> last3;
    int level = 0, paid = 0;
    auto closeLevel = [&] {
        int sum = 0;
        for (int p : last3) sum += p;
        if (last3.size() == 3) paid += sum;
    };
    for (const auto& s : ReadTrace(trace, "cup-scored")) {
        if (s["level"] != level) {
            closeLevel();
            last3.clear();
            level = s["level"];
        }
        if (s["cup"] == 0) last3.clear();
        last3.push_back(s["percent"]);
    }
    closeLevel();

    // The stored money, write by write: every rise is a reward landing, every fall a purchase of the
    // bot's between days. The rises add up to what the windows paid, the last write is the money shown.
    int stored = 100, earned = 0, spent = 0;
    for (const auto& s : ReadTrace(trace, "setting")) {
        if (s["key"] != "cafe_" || s["op"] != "set") continue;
        const int value = s["value"];
        ASSERT_GE(value, 0) << "money never goes below zero";
        (value > stored ? earned : spent) += std::abs(value - stored);
        stored = value;
    }
    EXPECT_EQ(earned, paid);
    EXPECT_EQ(summary["money"], stored);
    EXPECT_EQ(stored, 100 + paid - spent);

    // The player went through the real buttons: a reward taken on each of the ten win windows.
    int takes = 0;
    for (const auto& c : ReadTrace(trace, "click"))
        if (c.value("name", "") == "button_get_money") ++takes;
    EXPECT_EQ(takes, 10);
}

TEST_F(CafeBinary, MoneyAndDayComeBackAfterARestartAndAKill) {
    Result first = RunCafe(Flags() + " --autoplay 3");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const json a = LastLine(first.out);
    ASSERT_EQ(a["level"], 4);
    ASSERT_GT(a["money"].get<int>(), 100);

    // A later start shows what was stored: the same day, the same money.
    Result again = RunCafe(Flags() + " --frames 30");
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_EQ(LastLine(again.out)["level"], 4);
    EXPECT_EQ(LastLine(again.out)["money"], a["money"]);

    // Killed in the middle of a later day, the next start has the day and the money of the last
    // commit: a sound day and amount, the same at every start after.
    const std::string cmd = std::string(CAFE_BINARY) + " " + Flags() + " --autoplay 5000 >/dev/null 2>&1 & pid=$!; " +
                            "sleep 1.5; kill -9 $pid; wait $pid 2>/dev/null; true";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Result after = RunCafe(Flags() + " --frames 30");
    ASSERT_EQ(after.exitCode, 0);
    const json b = LastLine(after.out);
    EXPECT_GE(b["level"].get<int>(), 4);
    EXPECT_GE(b["money"].get<int>(), 0);
    Result later = RunCafe(Flags() + " --frames 30");
    EXPECT_EQ(LastLine(later.out)["level"], b["level"]);
    EXPECT_EQ(LastLine(later.out)["money"], b["money"]);
}

TEST_F(CafeBinary, ThirtyDaysSpendTheMoneyOnTheRoomAndTheShopAndNeverGoBelowZero) {
    const fs::path trace = dir / "trace.jsonl";
    Result r = RunCafe(Flags() + " --autoplay 30 --events " + trace.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const json summary = LastLine(r.out);
    EXPECT_EQ(summary["level"], 31);
    EXPECT_GT(summary["cupsOpened"].get<int>(), 1) << "cup designs were bought";
    ASSERT_TRUE(summary["improvements"].is_object());
    EXPECT_EQ(summary["improvements"].size(), 2u);
    for (const auto& [line, steps] : summary["improvements"].items()) EXPECT_GT(steps.get<int>(), 0) << line;
    int purchases = 0;
    for (const auto& a : ReadTrace(trace, "analytics")) {
        const std::string event = a.value("event", "");
        if (event == "BuyFurniture" || event == "BuyStiker" || event == "BuyCup") ++purchases;
    }
    EXPECT_GE(purchases, 3);
    for (const auto& s : ReadTrace(trace, "setting"))
        if (s["key"] == "cafe_" && s["op"] == "set") {
            ASSERT_GE(s["value"].get<int>(), 0) << s.dump();
        }
    EXPECT_GE(summary["money"].get<int>(), 0);
}

TEST_F(CafeBinary, AnalyticsStayOnThePlayersMachineAsOneJsonLineAnEvent) {
    Result r = RunCafe(Flags() + " --autoplay 3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::ifstream in(dir / "data" / "analytics.jsonl");
    ASSERT_TRUE(in) << "no analytics.jsonl in the data folder";
    int lines = 0, levels = 0, purchases = 0;
    std::string session;
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "a broken line: " << line;
        ASSERT_TRUE(j.contains("event") && j.contains("time") && j.contains("session")) << line;
        if (session.empty()) session = j["session"];
        EXPECT_EQ(j["session"], session) << "one run, one session";
        const std::string event = j["event"];
        if (event == "ComleteLevel") ++levels;
        if (event == "BuyFurniture" || event == "BuyStiker" || event == "BuyCup") {
            ++purchases;
            EXPECT_TRUE(j["params"].contains("Cost")) << line;
        }
        ++lines;
    }
    EXPECT_EQ(levels, 3) << "one event per won day";
    EXPECT_GE(purchases, 1);
    EXPECT_GE(lines, levels + purchases);
}

}  // namespace cafe_binary_test
