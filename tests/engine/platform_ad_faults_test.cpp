// The simulated network's fault mix: each event handed to Deliver is lost, sent twice, held back
// behind the next one, sent late or raised on the network's own thread, by the mix's chances drawn
// from the seeded stream; and the guard that keeps such a late event from reaching what has gone.
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::AdCallbackGuard;
using engine::AdFaultMix;
using engine::AdNetwork;

namespace {

constexpr float kDt = 0.1f;

class AdFaults : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    AdNetwork* net = &engine->GetOrAddSystem<AdNetwork>();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> got;  // what arrived, in arrival order
    int offMain = 0;               // of which on another thread

    AdFaults() { engine::Random::Seed(5); }

    void Send(const std::string& name, bool rewarded = false) {
        net->Deliver(
            [this, name] {
                std::lock_guard lock(mutex);
                got.push_back(name);
                if (std::this_thread::get_id() != mainThread) ++offMain;
            },
            rewarded);
    }
    std::vector<std::string> Got() {
        std::lock_guard lock(mutex);
        return got;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kDt);
    }
};

TEST_F(AdFaults, EachFaultAloneDoesWhatItSays) {
    struct Case {
        const char* name;
        AdFaultMix mix;
        std::vector<std::string> inline_;  // arrived inside the Deliver calls
        std::vector<std::string> after;    // arrived once the delays are over
        int offMain;
    };
    AdFaultMix none, drop, dup, delay, thread;
    drop.drop = 1;
    dup.duplicate = 1;
    delay.delay = 1;
    delay.maxDelay = 1;
    thread.thread = true;
    const Case cases[] = {
        {"none", none, {"a", "b"}, {"a", "b"}, 0},
        {"drop", drop, {}, {}, 0},
        {"dup", dup, {"a", "a", "b", "b"}, {"a", "a", "b", "b"}, 0},
        {"delay", delay, {}, {"a", "b"}, 0},
        {"thread", thread, {}, {"a", "b"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            got.clear();
            offMain = 0;
        }
        net->settings.faults = c.mix;
        Send("a");
        Send("b");
        if (!c.mix.thread) {
            EXPECT_EQ(Got(), c.inline_);
        }
        Steps(12);
        auto arrived = Got();
        if (c.mix.delay > 0) std::sort(arrived.begin(), arrived.end());  // late ones come in their times' order
        EXPECT_EQ(arrived, c.after);
        std::lock_guard lock(mutex);
        EXPECT_EQ(offMain, c.offMain);
    }
    EXPECT_EQ(net->faultStats().dropped, 2);
    EXPECT_EQ(net->faultStats().duplicated, 2);
    EXPECT_EQ(net->faultStats().delayed, 2);
    EXPECT_EQ(net->faultStats().onThread, 2);
}

TEST_F(AdFaults, AHeldBackEventArrivesRightAfterTheNextOneOrAtTheLongestDelay) {
    net->settings.faults.reorder = 1;
    net->settings.faults.maxDelay = 1;
    Send("a");
    net->settings.faults.reorder = 0;
    net->settings.faults.drop = 0.000001;  // faults on, none drawn for the next event
    Send("b");
    EXPECT_EQ(Got(), (std::vector<std::string>{"b", "a"}));

    net->settings.faults.reorder = 1;
    Send("c");  // nothing follows it
    Steps(5);
    EXPECT_EQ(Got().size(), 2u);
    Steps(7);
    EXPECT_EQ(Got(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(net->faultStats().reordered, 2);
}

TEST_F(AdFaults, ThreadDeliveryKeepsTheOrderAndEndsWithTheFrame) {
    net->settings.faults.thread = true;
    std::vector<std::string> sent;
    for (int i = 0; i < 50; ++i) {
        sent.push_back(std::to_string(i));
        Send(sent.back());
    }
    Steps(1);  // the frame ends once the thread has raised everything sent before it ended
    EXPECT_EQ(Got(), sent);
    std::lock_guard lock(mutex);
    EXPECT_EQ(offMain, 50);
}

// The arrival order of a run of events under one mix and seed (no thread: the order is the draws').
std::string Arrivals(std::uint64_t seed) {
    engine::Engine e;
    engine::Random::Seed(seed);
    AdNetwork& n = e.GetOrAddSystem<AdNetwork>();
    n.settings.faults = AdFaultMix{0.2, 0.2, 0.3, 0.4, 1.0, false};
    std::string out;
    for (int i = 0; i < 30; ++i) {
        n.Deliver([&out, i] { out += static_cast<char>('A' + i); }, true);
        e.Step(kDt);
    }
    for (int i = 0; i < 20; ++i) e.Step(kDt);
    return out + " " + std::to_string(n.faultStats().rewardsSent);
}

TEST(AdFaultSeed, TheSameSeedReplaysTheSameFaults) {
    const std::string first = Arrivals(9);
    EXPECT_EQ(Arrivals(9), first);
    EXPECT_NE(Arrivals(10), first);
    // Lost, doubled and out of order, all in one run.
    const std::string order = first.substr(0, first.find(' '));
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    std::string unique = order;
    std::sort(unique.begin(), unique.end());
    EXPECT_NE(std::adjacent_find(unique.begin(), unique.end()), unique.end()) << "a duplicate";
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_LT(unique.size(), 30u) << "a loss";
    EXPECT_EQ(first.substr(first.find(' ') + 1), std::to_string(unique.size())) << "rewards that arrived at least once";
}

TEST_F(AdFaults, ARevokedGuardStopsLateEventsOnEveryPath) {
    for (const bool onThread : {false, true}) {
        SCOPED_TRACE(onThread ? "thread" : "delay");
        net->settings.faults = AdFaultMix{};
        net->settings.faults.delay = 1;
        net->settings.faults.maxDelay = 0.5;
        net->settings.faults.thread = onThread;
        int calls = 0;
        {
            AdCallbackGuard guard;
            net->Deliver(guard.Wrap([&calls] { ++calls; }));
        }  // gone before the event's time
        Steps(10);
        EXPECT_EQ(calls, 0);
    }
    // An event may revoke its own guard while it runs.
    net->settings.faults = AdFaultMix{};
    auto guard = std::make_unique<AdCallbackGuard>();
    int calls = 0;
    net->Deliver(guard->Wrap([&] {
        ++calls;
        guard->Revoke();
    }));
    EXPECT_EQ(calls, 1);
}

TEST_F(AdFaults, ANetworkDestroyedWithEventsOnTheWayRaisesNoneOfThemLater) {
    net->settings.faults.thread = true;
    net->settings.faults.delay = 0.5;
    for (int i = 0; i < 20; ++i) Send("x");
    engine.reset();  // the thread is stopped and joined with the network
    const std::size_t arrived = Got().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Got().size(), arrived);
    EXPECT_LE(arrived, 20u);
}

}  // namespace
