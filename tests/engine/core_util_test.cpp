// Signals, the random source and the event trace.
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Signal.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

// The first handler changes the list while Raise is walking it: b is removed and skipped, c still
// runs, and the handler added on the way stays silent in this raise, which leaves a1 and c.
TEST(Signal, OrderAndChangesDuringARaise) {
    Signal<int> s;
    std::vector<std::string> calls;
    EXPECT_FALSE(s.HasSubscribers());
    // Captured by reference, since the id exists only after the second Subscribe; the first
    // handler reads it when the raise runs it.
    SubscriptionId second = 0;
    s.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        s.Unsubscribe(second);                                          // removed before its turn
        s.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });  // next raise
    });
    second = s.Subscribe([&](int) { calls.push_back("b"); });
    s.Subscribe([&](int) { calls.push_back("c"); });
    s.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c"}));
    calls.clear();
    Signal<int> copy = s;
    EXPECT_FALSE(copy.HasSubscribers()) << "a copy starts without the original's listeners";
}

TEST(Signal, AHandlerKeepsItsOwnStateBetweenRaises) {
    Signal<> s;
    std::vector<int> seen;
    // The counter n lives inside the stored handler. A raise that ran a fresh copy of it would
    // record 1 twice.
    s.Subscribe([&seen, n = 0]() mutable { seen.push_back(++n); });
    s.Raise();
    s.Raise();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Signal, GuardedHandlerIsDroppedWithItsOwner) {
    Signal<> s;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    // The lambda does not capture owner; a shared_ptr held there would keep the object alive past
    // the reset.
    s.Subscribe(owner, [&] { ++calls; });
    s.Raise();
    owner.reset();
    s.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.HasSubscribers());
}

TEST(SyncSignal, RaisedFromAnotherThread) {
    SyncSignal<int> s;
    std::atomic<int> sum{0};
    s.Subscribe([&](int v) { sum += v; });
    std::thread t([&] {
        for (int i = 0; i < 1000; ++i) s.Raise(1);
    });
    for (int i = 0; i < 100; ++i) {
        auto id = s.Subscribe([](int) {});
        s.Unsubscribe(id);
    }
    // The join lets all 1000 raises finish before sum is read and before s, which the thread uses,
    // goes away.
    t.join();
    EXPECT_EQ(sum.load(), 1000);
}

// Integers leave out the upper bound, so Range(2, 5) gives 2, 3 or 4, while a float may equal its
// upper bound. An empty or reversed integer range gives its first argument.
TEST(Random, RangesAndReplay) {
    Random::Seed(7);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        int v = Random::Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        first.push_back(v);
        float f = Random::Range(-0.5f, 0.5f);
        ASSERT_GE(f, -0.5f);
        ASSERT_LE(f, 0.5f);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(3, 1), 3);
    Random::Seed(7);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Random::Range(2, 5), first[static_cast<size_t>(i)]);
        // Thrown away, but drawn in the same order as in the first loop, so that the next integer
        // comes from the same place in the stream.
        Random::Range(-0.5f, 0.5f);
        Random::InsideUnitCircle();
    }
}

TEST(EventTrace, OffBuildsNothingAndCaptureKeepsRecords) {
    bool built = false;
    EventTrace::Emit("sound", [&](nlohmann::json&) { built = true; });
    EXPECT_FALSE(built);
    {
        TraceCapture capture;
        EventTrace::Emit("sound", {{"name", "Luck"}});
        EventTrace::Emit("cup", [](nlohmann::json& j) { j["percent"] = 98; });
        ASSERT_EQ(capture.Records().size(), 2u);
        EXPECT_EQ(capture.Of("sound")[0]["name"], "Luck");
        EXPECT_EQ(capture.Of("cup")[0]["percent"], 98);
    }
    EXPECT_FALSE(EventTrace::Enabled());
}

// A log line carrying outside text (a name from a script, a path) is cut to a readable length at a
// character's start, and says how much was left out; a short line is kept as it is.
TEST(Log, ALongLineIsCutAtACharacterAndSaysHowMuch) {
    struct Case {
        const char* name;
        std::string text;
        bool cut;
    } cases[] = {
        {"short", "input: no active object named cup", false},
        {"at the limit", std::string(engine::Log::kMaxLineBytes, 'x'), false},
        {"five megabytes", std::string(5u << 20, 'x'), true},
        {"two-byte characters", std::string(2000, 'a') + [] {
             // 1000 characters of two bytes after 2000 single bytes make 4000 bytes; past the
             // first 2000 an odd offset falls inside a character.
             std::string s;
             for (int i = 0; i < 1000; ++i) s += "\xc3\xa9";
             return s;
         }(), true},
        {"a character across the limit", std::string(engine::Log::kMaxLineBytes - 1, 'a') + "\xc3\xa9" + std::string(10, 'b'), true},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::Log::Warning("{}", c.text);
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        const std::string& line = log.Lines()[0].text;
        if (!c.cut) {
            EXPECT_EQ(line, c.text) << c.name;
            continue;
        }
        EXPECT_LE(line.size(), engine::Log::kMaxLineBytes + 40) << c.name;
        EXPECT_NE(line.find("more bytes)"), std::string::npos) << c.name;
        const std::string kept = line.substr(0, line.find("... ("));
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << c.name << ": the line's start is kept";
        // The first byte left out must not be a UTF-8 continuation byte, whose top bits are 10:
        // 0xA9 & 0xC0 is 0x80 and fails, 0xC3 & 0xC0 is 0xC0 and passes.
        EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80u) << c.name << ": cut inside a character";
    }
}
