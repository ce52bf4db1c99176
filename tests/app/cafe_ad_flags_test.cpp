// The advert flags of the real executable: the provider the scene builds, the simulated network's
// fill and latency, and strict refusal of bad values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the command could not be started or did not exit normally, so it can
// match neither the 0 nor the 2 that the tests expect.
struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// The arguments pass through a shell, so a pair of single quotes in them reaches the program as an
// empty argument. Standard error is merged into the captured text because the refusal test looks
// for the flag's name there, whichever stream it was printed to.
Result RunCafe(const std::string& args) {
    const std::string cmd = std::string(CAFE_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // The pipe has been read to its end by now; pclose waits for the program and returns a wait
    // status, which has to be decoded before it can be compared with an exit code. Death by a
    // signal becomes -1.
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Each test works in a folder named after itself, so tests of this fixture running side by side do
// not share saved data or traces. Within one test the runs do share them, unless the test deletes
// the data in between.
class CafeAdFlags : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        const char* base = std::getenv("CAFE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp") /
              ("cafe-e2e-ads-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since saved data would change how
        // the game starts.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Consent is answered on the command line here, so tests built on these flags need no consent
    // window. The consent test builds its own flags for that reason.
    std::string Flags() const {
        return "--headless --consent personalised --data-dir " + (dir / "data").string() + " --events " + (dir / "trace.jsonl").string();
    }
    // The "advert" records of the last run, as "format what" (with the provider's name on a registration).
    std::vector<std::string> Adverts() const {
        // The trace is read again on every call, so the answer is about the latest run. A record
        // with format "banner" and what "shown" becomes "banner shown". A missing file gives an
        // empty list, while a malformed line throws and fails the test.
        std::vector<std::string> out;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j.value("type", "") != "advert") continue;
            std::string s = j.value("format", "") + " " + j.value("what", "");
            if (j.contains("provider")) s += " " + j.value("provider", "");
            out.push_back(s);
        }
        return out;
    }
    // The whole text must match, so a registration is only found with its provider's name at the
    // end.
    bool Saw(const std::string& _record) const {
        for (const auto& a : Adverts())
            if (a == _record) return true;
        return false;
    }
};

TEST_F(CafeAdFlags, TheProviderIsTheScenesOrTheFlags) {
    struct Case {
        const char* flags;
        const char* registered;  // nullptr: none
    };
    for (const Case c : {Case{"", "provider registered AdMob"}, Case{"--ads google", "provider registered AdMob"},
                         Case{"--ads max", "provider registered AppLovinMediationManager"}, Case{"--ads none", nullptr}}) {
        SCOPED_TRACE(c.flags);
        const Result r = RunCafe(Flags() + " --seconds 2 " + c.flags);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Counting by prefix catches a registration of any provider, so a second or unexpected one
        // fails the test too. The cases write to one trace path, so the count relies on each run
        // starting the trace afresh.
        int registrations = 0;
        for (const auto& a : Adverts()) registrations += a.rfind("provider registered", 0) == 0 ? 1 : 0;
        EXPECT_EQ(registrations, c.registered ? 1 : 0);
        if (c.registered) {
            EXPECT_TRUE(Saw(c.registered));
        }
    }
}

TEST_F(CafeAdFlags, FillAndLatencyReachTheNetwork) {
    struct Case {
        const char* flags;
        bool bannerShown;  // within 3 s
    };
    // A latency of 0.5 s fits well inside the 3 s run and 10 s does not; with a fill of 0 no
    // banner is expected however short the latency.
    for (const Case c : {Case{"--ad-fill 1 --ad-latency 0.5", true}, Case{"--ad-fill 0 --ad-latency 0.5", false},
                         Case{"--ad-fill 1 --ad-latency 10", false}}) {
        SCOPED_TRACE(c.flags);
        const Result r = RunCafe(Flags() + " --seconds 3 --ads max " + c.flags);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Saw("banner shown"), c.bannerShown);
    }
}

TEST_F(CafeAdFlags, BadValuesAreRefusedAndNothingRuns) {
    // The list mixes wrong case, numbers out of range or in another notation, trailing units,
    // empty values and repeated faults. A flag without its value works as a case because it is
    // appended last, leaving nothing after it to be read as the value.
    const char* bad[] = {"--ads admob",        "--ads GOOGLE",        "--ads ''",           "--ad-fill 1.5",
                         "--ad-fill -0.1",     "--ad-fill 0x1",       "--ad-fill nan",      "--ad-latency 61",
                         "--ad-latency -1",    "--ad-latency 1s",     "--ad-viewer sleep",  "--ad-viewer Watch",
                         "--ad-viewer",        "--ad-fill",           "--ad-faults drop=2", "--ad-faults ''",
                         "--ad-faults thread,thread", "--ad-faults wobble=1", "--ad-faults"};
    for (const char* flags : bad) {
        const Result r = RunCafe(Flags() + " --frames 3 " + flags);
        EXPECT_EQ(r.exitCode, 2) << flags << ": " << r.output;
        // Takes the flag alone, "--ad-fill" from "--ad-fill 1.5"; without a space, find returns
        // npos and substr keeps the whole text.
        const std::string flag = std::string(flags).substr(0, std::string(flags).find(' '));
        EXPECT_NE(r.output.find(flag), std::string::npos) << flags << ": " << r.output;
    }
    // One check after the loop covers every case, because nothing deletes the folder between the
    // runs.
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing runs";
}

TEST_F(CafeAdFlags, EveryViewerRuns) {
    for (const char* viewer : {"watch", "close", "person"}) {
        // Three frames show only that the viewer's name is accepted and the program ends normally,
        // not how that viewer treats an advert.
        const Result r = RunCafe(Flags() + " --frames 3 --ad-viewer " + viewer);
        EXPECT_EQ(r.exitCode, 0) << viewer << ": " << r.output;
    }
}

// The bot plays its days under a fault mix with either provider, and the seed replays the run, the
// advert events raised on the network's thread included.
TEST_F(CafeAdFlags, TheBotPlaysOnUnderAFaultMixAndTheSeedReplaysIt) {
    for (const char* provider : {"google", "max"}) {
        SCOPED_TRACE(provider);
        std::string traces[2];
        for (std::string& trace : traces) {
            // Both runs must start from the same empty state; otherwise the second would continue
            // from the days saved by the first and the traces would differ.
            fs::remove_all(dir / "data");
            const Result r = RunCafe(Flags() + " --seed 5 --autoplay 2 --ads " + provider +
                                     " --ad-faults drop=0.2,dup=0.2,reorder=0.3,delay=0.5,thread");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_NE(r.output.find("\"levelsWon\":2"), std::string::npos) << r.output;
            std::ifstream in(dir / "trace.jsonl");
            trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Reads the second run's trace, and keeps the comparison below from passing on two runs
        // that showed no rewarded advert.
        EXPECT_TRUE(Saw("rewarded shown")) << "adverts were shown";
        // Compared as raw text, so the same events in another order also count as a difference.
        EXPECT_EQ(traces[0], traces[1]);
    }
}

// A first start asks for consent before any advert: the bot answers it through the window's button,
// and the next start asks no more; `--consent` answers for a run that needs no window.
TEST_F(CafeAdFlags, AFirstStartAsksForConsentBeforeAnyAdvert) {
    // Like Flags() but without the consent answer, which is what lets the window appear.
    const std::string bare = "--headless --data-dir " + (dir / "data").string() + " --events " + (dir / "trace.jsonl").string();
    auto windowShown = [&] {
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);)
            if (line.find("\"window_consent\"") != std::string::npos && line.find("\"show\"") != std::string::npos) return true;
        return false;
    };
    Result r = RunCafe(bare + " --autoplay 1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(windowShown());
    const std::vector<std::string> first = Adverts();
    ASSERT_FALSE(first.empty());
    // Records keep the order of the trace, so a registration or advert logged before the answer
    // would be in front and fail this.
    EXPECT_EQ(first.front(), "consent personalised") << "nothing before the answer";
    EXPECT_TRUE(Saw("provider registered AdMob"));

    // The data folder is kept from the first run, so the stored answer is what keeps the window
    // away.
    r = RunCafe(bare + " --frames 30");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(windowShown()) << "asked once";
    EXPECT_TRUE(Saw("provider registered AdMob"));

    // Makes the next run a first start again, so a missing window is owed to the flag and not to
    // the stored answer.
    fs::remove_all(dir / "data");
    r = RunCafe(bare + " --frames 30 --consent non-personalised");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(windowShown());
    EXPECT_TRUE(Saw("consent non-personalised"));
    EXPECT_EQ(RunCafe(bare + " --consent maybe").exitCode, 2);
}

// Five days with the interstitials between them and videos closed early, under a mix that loses,
// doubles, reorders and delays their events: the game is never held once the advert has gone.
TEST_F(CafeAdFlags, UnderAFaultMixNoHoldOutlivesItsAdvert) {
    for (const char* provider : {"max", "google"}) {
        SCOPED_TRACE(provider);
        fs::remove_all(dir / "data");
        // The viewer closes videos early and a fill of 1 is asked for, so that the faults have
        // adverts to act on. The verdict on the game's state comes through the exit code of the
        // run with its invariants switched on.
        const Result r = RunCafe(Flags() + " --seed 1 --autoplay 5 --invariants --ad-pacing off --ad-fill 1 --ad-viewer close --ads " +
                                 provider + " --ad-faults drop=0.15,dup=0.3,reorder=0.3,delay=0.3,max-delay=4,thread");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Without this the test could pass on a run in which no interstitial ever appeared.
        EXPECT_TRUE(Saw("interstitial shown")) << "interstitials were shown";
    }
}

}  // namespace
