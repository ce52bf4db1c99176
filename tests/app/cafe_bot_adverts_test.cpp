// The bot likes money: on the result windows it asks for the rewarded advert (double money, skip the
// cup), lets it run as the network's viewer decides, and takes the plain reward or the menu only
// when no advert paid. Without adverts its run is what it always was: every win window's reward is
// taken with the plain button and the windows pay single money.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct CafeRun {
    int exitCode = -1;
    json summary;
    std::vector<json> events;

    int Clicks(const std::string& name) const {
        int n = 0;
        for (const auto& e : events)
            if (e.value("type", "") == "click" && e.value("name", "") == name) ++n;
        return n;
    }
    // The rises of the stored money: what the windows paid (purchases only lower it).
    int Earned() const {
        int stored = 100, earned = 0;
        for (const auto& e : events) {
            if (e.value("type", "") != "setting" || e.value("key", "") != "cafe_" || e.value("op", "") != "set") continue;
            const int value = e["value"];
            if (value > stored) earned += value - stored;
            stored = value;
        }
        return earned;
    }
    // What the win windows show as their plain reward: the three scores of each day's winning try.
    int PlainRewards() const {
        std::vector<int> last3;
        int level = 0, paid = 0;
        auto close = [&] {
            int sum = 0;
            for (int p : last3) sum += p;
            if (last3.size() == 3) paid += sum;
        };
        for (const auto& e : events) {
            if (e.value("type", "") != "cup-scored") continue;
            if (e["level"] != level) {
                close();
                last3.clear();
                level = e["level"];
            }
            if (e["cup"] == 0) last3.clear();
            last3.push_back(e["percent"]);
        }
        close();
        return paid;
    }
    // How many times a window was shown.
    int Shows(const std::string& window) const {
        int n = 0;
        for (const auto& e : events)
            if (e.value("type", "") == "window" && e.value("name", "") == window && e.value("op", "") == "show") ++n;
        return n;
    }
};

class CafeBotAdverts : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp") /
              ("cafe-bot-ads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    CafeRun Cafe(const std::string& flags, const std::string& name) {
        const fs::path trace = dir / (name + ".jsonl");
        const std::string cmd = std::string(CAFE_BINARY) + " --headless --data-dir " + (dir / name).string() +
                                " --events " + trace.string() + " " + flags + " 2>/dev/null";
        CafeRun r;
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) r.summary = json::parse(line, nullptr, false);
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) r.events.push_back(std::move(j));
        }
        return r;
    }

    fs::path dir;
};

TEST_F(CafeBotAdverts, WinWindowsPayDoubleOnlyWhenAnAdvertRanToItsEnd) {
    struct Case {
        const char* name;
        const char* flags;
        bool offered;  // a provider can show a rewarded advert: the double reward is on offer
        bool doubled;  // the rewarded advert paid each win
    };
    const Case cases[] = {
        {"no_adverts", "--ads none", false, false},
        {"google_watched", "--ads google --ad-viewer watch", true, true},
        {"max_watched", "--ads max --ad-viewer watch", true, true},
        {"closed_early", "--ads google --ad-viewer close", true, false},
        {"closed_by_the_bot_at_the_end", "--ads google --ad-viewer person", true, true},
    };
    constexpr int kDays = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CafeRun r = Cafe(std::string("--seed 5 --autoplay ") + std::to_string(kDays) + " " + c.flags, c.name);
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.summary["levelsWon"], kDays);
        EXPECT_EQ(r.summary["level"], kDays + 1);
        const int plain = r.PlainRewards();
        ASSERT_GT(plain, 0);
        EXPECT_EQ(r.Earned(), c.doubled ? 2 * plain : plain);
        EXPECT_EQ(r.Clicks("button_get_money_x2"), c.offered ? kDays : 0)
            << "it asked for the advert on every win window that offered it";
        EXPECT_EQ(r.Clicks("button_get_money"), c.doubled ? 0 : kDays) << "the plain reward only when none paid";
    }
}

TEST_F(CafeBotAdverts, WithoutAdvertsTheRunIsTheOneItAlwaysWas) {
    // The same days, the same cups and the same money with no advert provider as with adverts that
    // never pay (closed early): the rewarded buttons did nothing and the bot went the plain way.
    const CafeRun none = Cafe("--seed 5 --autoplay 3 --ads none", "none");
    const CafeRun unpaid = Cafe("--seed 5 --autoplay 3 --ads google --ad-viewer close", "unpaid");
    ASSERT_EQ(none.exitCode, 0);
    ASSERT_EQ(unpaid.exitCode, 0);
    for (const char* key : {"level", "levelsWon", "cupsScored", "money", "improvements", "cupsOpened"})
        EXPECT_EQ(none.summary[key], unpaid.summary[key]) << key;
}

TEST_F(CafeBotAdverts, AFailedCupIsSkippedThroughTheAdvertAndOnlyWithoutOneLeftForTheMenu) {
    // A clumsy bot fails cups; on each lose window it asks for the skip first.
    const CafeRun ads = Cafe("--seed 7 --bot-skill 0 --autoplay 6 --ads google --ad-viewer watch", "ads");
    const CafeRun none = Cafe("--seed 7 --bot-skill 0 --autoplay 6 --ads none", "none");
    ASSERT_EQ(ads.exitCode, 0);
    ASSERT_EQ(none.exitCode, 0);
    ASSERT_GT(none.Shows("window_lose"), 0) << "cups were failed";
    EXPECT_EQ(none.Clicks("button_skip"), 0) << "no provider: no skip on offer";
    EXPECT_EQ(none.Clicks("button_lose_menu"), none.Shows("window_lose")) << "no advert: each time the menu";
    ASSERT_GT(ads.Clicks("button_skip"), 0);
    EXPECT_EQ(ads.Clicks("button_lose_menu"), 0) << "the advert skipped every failed cup";
}

TEST_F(CafeBotAdverts, FinishesThreeDaysOnAPhoneAndInSidewaysWindowsWithEitherProvider) {
    // The banner is as tall as the provider makes it for the shape (a landscape screen's leaderboard
    // is 90 dp); every window the bot meets keeps its buttons above it, and the picture's
    // invariants hold all the way.
    for (const char* size : {"1080x1920", "1920x1080", "1280x720", "2560x1080"})
        for (const char* provider : {"google", "max"}) {
            const std::string name = std::string(size) + "_" + provider;
            SCOPED_TRACE(name);
            const CafeRun r = Cafe(std::string("--seed 3 --autoplay 3 --invariants --consent personalised --size ") + size +
                                       " --ads " + provider,
                                   name);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.summary.value("levelsWon", -1), 3);
        }
}

}  // namespace
