// The analytics module: events and their parameters, typed parameters, the start through the
// dependency check, the crash-report companion, the one-shot marker, and the local service's file.
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsEventer.h"
#include "services/analytics/Crashlytics.h"
#include "services/analytics/SceneEvents.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/CrashReports.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace analytics_test {

namespace fs = std::filesystem;
using engine::AnalyticsParameter;
using engine::DependencyStatus;
using engine::RecordingAnalyticsSdk;
using nlohmann::json;

namespace {

// Half a second is exact in binary floating point, so timers summed from these steps can be
// compared with EXPECT_EQ and no tolerance.
constexpr float kDt = 0.5f;

// A fresh folder under $CAFE_TEST_TMP (or /tmp), removed when destroyed.
struct TempDir {
    fs::path path;
    TempDir() {
        const char* root = std::getenv("CAFE_TEST_TMP");
        // One counter serves all instances in the process. Together with the process id it keeps
        // folders apart, both between tests and between test processes running at once: process
        // 4711 gets analytics-4711-0, then analytics-4711-1.
        static std::atomic<int> serial{0};
        path = fs::path(root ? root : "/tmp") /
               ("analytics-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Process ids are reused, so a folder left by a run that died may carry the same name.
        // Clearing it first keeps old files out of this test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload does not throw on a file system error. An exception leaving the
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Splits by hand instead of with std::getline, which would hide whether the last line was
// finished. "a\nb" gives "a" and "b<no line end>", and that mark makes a later json::parse throw.
// A missing or empty file gives no lines.
std::vector<std::string> FileLines(const fs::path& _file) {
    std::ifstream in(_file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        // The dependency check answers when the test says (WaitForChecks), not whenever its thread
        // gets there: a test that acts between the first frame and the answer must not race it.
        // The thread itself is covered by the tests that turn this off.
        engine::AnalyticsSdk::SetSingleThreaded(true);
        auto recording = std::make_unique<RecordingAnalyticsSdk>();
        // The raw pointer is taken before the move, because afterwards the installed slot owns the
        // object. The crash reporter below follows the same order.
        sdk = recording.get();
        previousSdk_ = engine::AnalyticsSdk::Install(std::move(recording));
        auto reporter = std::make_unique<engine::RecordingCrashReporter>();
        crashes = reporter.get();
        previousReporter_ = engine::CrashReporter::Install(std::move(reporter));
        engine::PlayerPrefs::Install(nullptr);
    }
    void TearDown() override {
        // Any check still pending is answered while the recording service exists. Only then is the
        // mode switched back for later tests and the service replaced.
        sdk->WaitForChecks();
        engine::AnalyticsSdk::SetSingleThreaded(false);
        // Puts back what was installed before the test. The recording service comes out of the
        // slot here and is dropped, so sdk must not be used from this line on; the next line does
        // the same to crashes.
        engine::AnalyticsSdk::Install(std::move(previousSdk_));
        engine::CrashReporter::Install(std::move(previousReporter_));
    }

    // The flags are set in the callback, not on the returned pointer, because the component takes
    // effect while it is being added. Tests here read Instance() and send events right after this
    // call, without a Step.
    Nimb::Analytics* AddModule(bool _debug, bool _dnt = false, const char* _name = "analytics") {
        return engine.CreateObject(_name)->AddComponentWith<Nimb::Analytics>([&](Nimb::Analytics& _a) {
            _a.debug = _debug;
            _a.dntDestroyOnLoad = _dnt;
        });
    }
    // Runs the module's first frame (the check starts), lets the check's thread answer, then one more
    // frame in which the main thread takes the answer.
    void StartAndAnswer() {
        engine.Step(kDt);
        // In the single-threaded mode chosen by SetUp, this call itself delivers the answer on the
        // test's thread. The module still acts on it only in the next Step.
        sdk->WaitForChecks();
        engine.Step(kDt);
    }

    engine::Engine engine;
    engine::TraceCapture trace;
    // Neither this pointer nor crashes owns anything. Both are valid from SetUp until TearDown
    // puts the previous services back.
    RecordingAnalyticsSdk* sdk = nullptr;
    engine::RecordingCrashReporter* crashes = nullptr;

private:
    std::unique_ptr<engine::AnalyticsSdk> previousSdk_;
    std::unique_ptr<engine::CrashReporter> previousReporter_;
};

// --- the game's events ---

struct EventCase {
    // Also becomes the end of the generated test's name, so it has to be unique in the table and
    // made of letters, digits and underscores.
    const char* event;
    std::vector<Nimb::AnalyticsEventer_Parameter> parameters;
};
// GoogleTest finds this overload through the argument's namespace and prints the event's name in
// failures instead of the raw bytes of the struct. The overload for TypedCase works the same way.
void PrintTo(const EventCase& _c, std::ostream* _os) { *_os << _c.event; }

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in testing::Test a second time.
class GameEvents : public AnalyticsTest, public testing::WithParamInterface<EventCase> {};

TEST_P(GameEvents, ReachTheServiceWithTheirTextParameters) {
    const EventCase& c = GetParam();
    AddModule(false);
    engine::LogCapture log;
    Nimb::AnalyticsEventer::AddLog(c.event, c.parameters);
    const auto events = sdk->Events();
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run when
    // it is empty. The size checks further down guard their indexing in the same way.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, c.event);
    EXPECT_EQ(events[0].withParameters, !c.parameters.empty()) << "no parameters: the name-only call";
    ASSERT_EQ(events[0].parameters.size(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        EXPECT_EQ(events[0].parameters[i].name, c.parameters[i].parameterName);
        ASSERT_TRUE(std::holds_alternative<std::string>(events[0].parameters[i].value)) << "values go as text";
        EXPECT_EQ(std::get<std::string>(events[0].parameters[i].value), c.parameters[i].parameterValue);
    }
    EXPECT_TRUE(log.Lines().empty()) << "debug off: nothing in the log";
    // The trace is written apart from the service: one record for each event, with a field telling
    // whether it went out.
    const auto records = trace.Of("analytics");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["sent"], true);
}

// The names are compared character by character with what the service receives, so their spelling
// is part of the data. Rows with an empty list take the name-only call. Values such as "4" or "0"
// look like numbers but must still arrive as strings.
INSTANTIATE_TEST_SUITE_P(
    Table, GameEvents,
    testing::Values(EventCase{"ComleteLevel", {{"Number", "4"}}}, EventCase{"ButtonView", {}},
                    EventCase{"TapButtonGift", {}}, EventCase{"BuyStiker", {{"Cost", "2"}}},
                    EventCase{"BuyFurniture", {{"Cost", "0"}}}, EventCase{"GetMoney", {}},
                    EventCase{"GetMoneyX2", {}}, EventCase{"Skip", {}}, EventCase{"LoseReward", {}},
                    EventCase{"GetGift", {}}, EventCase{"BuyCup", {{"Cost", "3"}}},
                    EventCase{"SelectRandomCup", {}}, EventCase{"DeselectRandomCup", {}}, EventCase{"Sharing", {}}),
    [](const auto& _p) { return std::string(_p.param.event); });

TEST_F(AnalyticsTest, DebugWritesTheReadableEventLines) {
    AddModule(true);
    engine::LogCapture log;
    Nimb::AnalyticsEventer::AddLog("BuyCup", {{"Cost", "3"}, {"Shelf", "1"}});
    Nimb::AnalyticsEventer::AddLog("Sharing");
    // Each event writes two log entries, so BuyCup has entries 0 and 1 and Sharing has 2 and 3.
    // The second entry is one multi-line text, with a line break before each parameter and none at
    // the end.
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0].text, "Logging a BuyCup event.");
    EXPECT_EQ(log.Lines()[1].text,
              "EventName = <color=white>BuyCup</color>\n"
              "Name = <color=cyan>Cost</color>    ,    Value = <color=yellow>3</color>\n"
              "Name = <color=cyan>Shelf</color>    ,    Value = <color=yellow>1</color>");
    EXPECT_EQ(log.Lines()[2].text, "Logging a Sharing event.");
    EXPECT_EQ(log.Lines()[3].text, "EventName = <color=white>Sharing</color>") << "the name line alone";
}

TEST_F(AnalyticsTest, WithoutAModuleNothingIsSentOrLogged) {
    engine::LogCapture log;
    Nimb::AnalyticsEventer::AddLog("GetMoney");
    EXPECT_TRUE(sdk->Events().empty());
    EXPECT_TRUE(log.Lines().empty());
    // A dropped event still leaves a trace record, marked as not sent. The trace therefore shows
    // what the game tried to report even when no module exists.
    ASSERT_EQ(trace.Of("analytics").size(), 1u);
    EXPECT_EQ(trace.Of("analytics")[0]["sent"], false);
}

TEST_F(AnalyticsTest, EventsGoOutBeforeTheStartHasFinished) {
    Nimb::Analytics* module = AddModule(false);
    Nimb::AnalyticsEventer::AddLog("Skip");
    // No Step has run, so the dependency check has not even begun. Sending depends on the module
    // being there, not on this flag.
    EXPECT_FALSE(module->firebaseInitialized);
    EXPECT_EQ(sdk->Events().size(), 1u);
}

// --- typed parameters ---

struct TypedCase {
    const char* name;
    Nimb::ParameterValueType type;
    const char* text;
    // Equality of std::variant compares the held alternative as well as the value. A Long "42"
    // delivered as 42.0 or as text would fail the test.
    std::variant<std::string, std::int64_t, double> expected;
};
void PrintTo(const TypedCase& _c, std::ostream* _os) { *_os << _c.name; }

// Needs neither the engine nor a service, since the typed texts are converted while the event is
// being built.
class TypedParameters : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedParameters, AreReadAsTheirType) {
    const TypedCase& c = GetParam();
    Nimb::AnalitycsEvent event("Typed", std::vector<Nimb::AnalitycsParameter>{{c.type, "p", c.text}});
    ASSERT_EQ(event.GetParameters().size(), 1u);
    EXPECT_EQ(event.GetParameters()[0], (AnalyticsParameter{"p", c.expected}));
}

using T = Nimb::ParameterValueType;
// A text that does not fit its type is kept as a string instead of being dropped or cut short.
// "-9223372036854775808" is the smallest 64-bit value and converts, while "9223372036854775808" is
// one above the largest and stays text. "1.5" does not become 1, and "nan" is not accepted as a
// double.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedParameters,
    testing::Values(TypedCase{"long", T::Long, "42", std::int64_t{42}},
                    TypedCase{"longMin", T::Long, "-9223372036854775808", std::int64_t{INT64_MIN}},
                    TypedCase{"double", T::Double, "2.5", 2.5}, TypedCase{"doubleWhole", T::Double, "7", 7.0},
                    TypedCase{"string", T::String, "7", std::string("7")},
                    TypedCase{"longNotANumber", T::Long, "abc", std::string("abc")},
                    TypedCase{"longFraction", T::Long, "1.5", std::string("1.5")},
                    TypedCase{"longOutOfRange", T::Long, "9223372036854775808", std::string("9223372036854775808")},
                    TypedCase{"doubleNan", T::Double, "nan", std::string("nan")},
                    TypedCase{"doubleEmpty", T::Double, "", std::string("")}),
    [](const auto& _p) { return std::string(_p.param.name); });

TEST(AnalitycsEvent, SkipsMissingEntriesAndKeepsTheOrder) {
    // Empty optionals vanish without leaving a gap, in the constructor and in the list form of
    // AddParameter alike. The list a, none, b gives a, b; then c is appended, and none, d adds
    // only d.
    Nimb::AnalitycsEvent event("E", std::vector<std::optional<AnalyticsParameter>>{
                                        AnalyticsParameter{"a", std::string("1")}, std::nullopt,
                                        AnalyticsParameter{"b", std::int64_t{2}}});
    event.AddParameter(AnalyticsParameter{"c", 3.0});
    event.AddParameter(std::vector<std::optional<AnalyticsParameter>>{std::nullopt, AnalyticsParameter{"d", std::string("x")}});
    std::vector<std::string> names;
    for (const auto& p : event.GetParameters()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// --- start ---

TEST_F(AnalyticsTest, TheCheckAnswersOnAnotherThreadAndTheStartRunsOnTheMainThread) {
    engine::AnalyticsSdk::SetSingleThreaded(false);  // the answer on the check's own thread
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id answeredOn;
    // Asks the service directly first, to show which thread answers before the module is involved.
    sdk->CheckDependencies([&](DependencyStatus) { answeredOn = std::this_thread::get_id(); });
    sdk->WaitForChecks();
    // A default id stands for no thread, so this proves that the callback ran. The comparison with
    // the main thread alone would also pass if it never had.
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_NE(answeredOn, mainThread);

    Nimb::Analytics* module = AddModule(false);
    std::vector<std::thread::id> raisedOn;
    // The event is static and outlives both the module and this test. The lambda refers to a local
    // vector, so it must be unsubscribed before the test returns.
    const auto id = Nimb::Analytics::OnAnalyticsInit().Subscribe([&] { raisedOn.push_back(std::this_thread::get_id()); });
    engine.Step(kDt);
    sdk->WaitForChecks();
    EXPECT_TRUE(raisedOn.empty()) << "the answer waits for the main thread";
    EXPECT_FALSE(module->firebaseInitialized);
    engine.Step(kDt);
    // One more frame than the start needs, to show that the answer is used up and the start is not
    // repeated.
    engine.Step(kDt);
    Nimb::Analytics::OnAnalyticsInit().Unsubscribe(id);
    ASSERT_EQ(raisedOn.size(), 1u) << "raised once";
    EXPECT_EQ(raisedOn[0], mainThread);
    EXPECT_TRUE(module->firebaseInitialized);
    EXPECT_EQ(module->dependencyStatus, DependencyStatus::Available);

    std::vector<std::string> calls;
    for (const auto& c : sdk->calls()) calls.push_back(c.call);
    // Data collection is switched on before anything else is set. Neither of the two dependency
    // checks made by this test appears in this list.
    EXPECT_EQ(calls, (std::vector<std::string>{"collection", "user-property", "minimum-session", "session-timeout"}));
    EXPECT_EQ(sdk->calls()[0].text, "true");
    EXPECT_EQ(sdk->calls()[1].name, "sign_up_method");
    EXPECT_EQ(sdk->calls()[1].text, Nimb::Analytics::RuntimePlatformName());
    // Durations are recorded in milliseconds: 10000 is 10 seconds, and 30 * 60 * 1000 = 1800000 is
    // 30 minutes.
    EXPECT_EQ(sdk->calls()[2].millis, 10000);
    EXPECT_EQ(sdk->calls()[3].millis, 30 * 60 * 1000);
}

TEST_F(AnalyticsTest, SingleThreadedTheAnswerWaitsForWaitForChecksOnTheCallersThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> answeredOn;
    sdk->CheckDependencies([&](DependencyStatus) { answeredOn.push_back(std::this_thread::get_id()); });
    EXPECT_TRUE(answeredOn.empty()) << "never before the call has returned";
    sdk->WaitForChecks();
    // The second call finds nothing pending. The vector collects each answer, so a repeated
    // delivery would show as a second entry.
    sdk->WaitForChecks();
    ASSERT_EQ(answeredOn.size(), 1u) << "answered once";
    EXPECT_EQ(answeredOn[0], mainThread);

    // The game's start goes through the same path: the answer reaches it in the frame after.
    Nimb::Analytics* module = AddModule(false);
    engine.Step(kDt);
    EXPECT_FALSE(module->firebaseInitialized);
    sdk->WaitForChecks();
    engine.Step(kDt);
    EXPECT_TRUE(module->firebaseInitialized);
}

TEST_F(AnalyticsTest, DebugDescribesTheStart) {
    AddModule(true);
    engine::LogCapture log;
    StartAndAnswer();
    EXPECT_EQ(log.Count("Enabling data collection."), 1u);
    EXPECT_EQ(log.Count("Set user properties."), 1u);
}

TEST_F(AnalyticsTest, AnUnavailableServiceLogsTheOneErrorAndStillTakesEvents) {
    // Has to be in place before StartAndAnswer runs the check that reports it.
    sdk->answer = DependencyStatus::UnavailableMissing;
    Nimb::Analytics* module = AddModule(false);
    int raised = 0;
    const auto id = Nimb::Analytics::OnAnalyticsInit().Subscribe([&] { ++raised; });
    engine::LogCapture log;
    StartAndAnswer();
    Nimb::AnalyticsEventer::AddLog("GetGift");
    Nimb::Analytics::OnAnalyticsInit().Unsubscribe(id);
    // Exactly one line, although an event was sent as well: with debug off the event adds none.
    // The capture begins after the module was added and covers only the start and the event.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Could not resolve all Firebase dependencies: UnavailableMissing");
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(module->firebaseInitialized);
    EXPECT_EQ(module->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(sdk->Events().size(), 1u);
}

TEST_F(AnalyticsTest, ASecondModuleSurvivingLoadsDestroysItself) {
    Nimb::Analytics* first = AddModule(false, true, "first");
    Nimb::Analytics* second = AddModule(false, true, "second");
    // The first module keeps its place at once, before any frame has run. The second one's object
    // is looked up only after a Step, and its pointer must not be used from then on.
    EXPECT_EQ(Nimb::Analytics::Instance(), first);
    (void)second;
    engine.Step(kDt);
    EXPECT_EQ(engine.Find("second"), nullptr);
    EXPECT_NE(engine.Find("first"), nullptr);
}

TEST_F(AnalyticsTest, ASecondModuleWithoutTheFlagReplacesTheFirst) {
    AddModule(false, false, "first");
    Nimb::Analytics* second = AddModule(false, false, "second");
    // Without the flag the newest module becomes the instance. The earlier object stays in the
    // scene and merely stops being the one returned.
    EXPECT_EQ(Nimb::Analytics::Instance(), second);
    EXPECT_NE(engine.Find("first"), nullptr);
}

// --- the crash-report companion ---

TEST_F(AnalyticsTest, TheCompanionSendsOneTestExceptionAtTheStartWithoutDebug) {
    AddModule(false);
    auto* crash = engine.CreateObject("crashlytics")->AddComponent<Nimb::Crashlytics>();
    StartAndAnswer();
    // 300 steps of 0.5 s are 150 s of game time, in which a repeating companion would have had
    // room to report again. The single report comes from the start.
    for (int i = 0; i < 300; ++i) engine.Step(kDt);
    EXPECT_TRUE(crash->isInit);
    EXPECT_EQ(crashes->appsTaken, 1);
    ASSERT_EQ(crashes->reports.size(), 1u);
    EXPECT_EQ(crashes->reports[0].message, "Test exception please ignore!");
}

TEST_F(AnalyticsTest, WithDebugTheCompanionRepeatsAfterItsDelayOfRealTime) {
    AddModule(true);
    auto* crash = engine.CreateObject("crashlytics")->AddComponentWith<Nimb::Crashlytics>(
        [](Nimb::Crashlytics& _c) { _c.delayBetweenExceptions = 2; });
    StartAndAnswer();
    ASSERT_EQ(crashes->reports.size(), 1u);
    // The test set debug on the module only, and the companion has it once the start has run.
    EXPECT_TRUE(crash->debug);
    EXPECT_EQ(crash->currentTimer, kDt) << "its Update followed the start in the same frame";
    engine.SetTimeScale(0.0f);  // real time counts, not game time
    // The timer stands at 0.5 after the start, so three steps take it to exactly 2.0. Reaching the
    // delay is not enough: the report comes in the step after that, which also sets the timer to
    // zero.
    for (int i = 0; i < 3; ++i) engine.Step(kDt);  // 1.0 .. 2.0 s
    EXPECT_EQ(crashes->reports.size(), 1u);
    engine.Step(kDt);
    EXPECT_EQ(crashes->reports.size(), 2u);
    EXPECT_EQ(crash->currentTimer, 0.0f);
    // Counting from zero, four steps reach 2.0 and the fifth sends the third report.
    for (int i = 0; i < 5; ++i) engine.Step(kDt);
    EXPECT_EQ(crashes->reports.size(), 3u);
}

TEST_F(AnalyticsTest, ADisabledCompanionIsNotStarted) {
    AddModule(false);
    auto* crash = engine.CreateObject("crashlytics")->AddComponent<Nimb::Crashlytics>();
    engine.Step(kDt);
    // Switched off between the first frame and the answer. SetUp's single-threaded mode holds the
    // answer back until WaitForChecks, so this order is certain.
    crash->gameObject().SetActive(false);
    sdk->WaitForChecks();
    engine.Step(kDt);
    EXPECT_FALSE(crash->isInit);
    EXPECT_TRUE(crashes->reports.empty());
}

TEST_F(AnalyticsTest, SubscribingFromAnotherThreadWhileTheStartIsRaisedIsSafe) {
    engine::AnalyticsSdk::SetSingleThreaded(false);  // the answer on the check's own thread
    AddModule(false);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // Keeps changing the subscriber list from a second thread while the main thread raises the
        // event, so that both happen at the same time.
        while (!stop) {
            const auto id = Nimb::Analytics::OnAnalyticsInit().Subscribe([] {});
            Nimb::Analytics::OnAnalyticsInit().Unsubscribe(id);
        }
    });
    // A plain int is enough, because the event is raised, and this handler run, on the main thread
    // only.
    int raised = 0;
    const auto id = Nimb::Analytics::OnAnalyticsInit().Subscribe([&] { ++raised; });
    StartAndAnswer();
    for (int i = 0; i < 200; ++i) Nimb::Analytics::OnAnalyticsInit().Raise();
    // The thread must be told to stop and then joined before the locals it refers to go away.
    // Destroying a std::thread that is still joinable ends the program, so no ASSERT that could
    // return early stands between its creation and the join.
    stop = true;
    other.join();
    Nimb::Analytics::OnAnalyticsInit().Unsubscribe(id);
    // One raise from the module's start plus the 200 from the loop.
    EXPECT_EQ(raised, 201);
}

// --- events from the scene ---

TEST_F(AnalyticsTest, TheOneShotEventIsSentOnTheFirstRunOnly) {
    AddModule(false);
    // The component acts while it is being added, so no Step is needed and its fields have to be
    // set in the callback. Each call adds a new object, which stands for another run of the game.
    auto makeOneShot = [&] {
        engine.CreateObject("once")->AddComponentWith<EventOnAwake>([](EventOnAwake& _e) {
            _e.eventName = "FirstOpen";
            _e.oneshotEvent = true;
            _e.prefixKey = "oneshot_";
        });
    };
    makeOneShot();
    ASSERT_EQ(sdk->Events().size(), 1u);
    EXPECT_EQ(sdk->Events()[0].name, "FirstOpen");
    EXPECT_FALSE(sdk->Events()[0].withParameters);
    // The key is the prefix followed by the event's name. This marker, not the component,
    // remembers the sending: the second object finds it and stays silent, and after DeleteAll the
    // third one sends again.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("oneshot_FirstOpen"), 1) << "stored directly, without the save prefix";
    makeOneShot();
    EXPECT_EQ(sdk->Events().size(), 1u);
    engine::PlayerPrefs::DeleteAll();
    makeOneShot();
    EXPECT_EQ(sdk->Events().size(), 2u);
}

TEST_F(AnalyticsTest, TheOneShotEventNeedsItsFlagAndAModule) {
    engine.CreateObject("no module")->AddComponentWith<EventOnAwake>([](EventOnAwake& _e) {
        _e.eventName = "FirstOpen";
        _e.oneshotEvent = true;
    });
    // Were the marker stored although nothing could be sent, a later run with a module would skip
    // the event for good.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("FirstOpen")) << "no module: no marker either";
    // Debug is on so that an attempted event would show in the log as well as in the service.
    AddModule(true);
    engine::LogCapture log;
    engine.CreateObject("not one-shot")->AddComponentWith<EventOnAwake>([](EventOnAwake& _e) { _e.eventName = "FirstOpen"; });
    EXPECT_TRUE(sdk->Events().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AnalyticsTest, AButtonSendsItsEventWithItsParameters) {
    AddModule(false);
    engine::GameObject* go = engine.CreateObject("button");
    auto* button = go->AddComponent<engine::Button>();
    auto* sender = go->AddComponentWith<Analytics_OnClickSendEvent>([](Analytics_OnClickSendEvent& _s) {
        _s.eventName = "Pressed";
        _s.parameters = {{"Where", "Menu"}};
    });
    // Two routes must give the same event: a click that arrives through OnClick, and the direct
    // call of LogEvent below. Hence two equal entries.
    button->onClick.Subscribe(*sender, [sender] { sender->OnClick(); });
    engine.Step(kDt);
    ASSERT_TRUE(button->Click());
    sender->LogEvent();
    const auto events = sdk->Events();
    ASSERT_EQ(events.size(), 2u);
    for (const auto& e : events) {
        EXPECT_EQ(e.name, "Pressed");
        ASSERT_EQ(e.parameters.size(), 1u);
        EXPECT_EQ(e.parameters[0], (AnalyticsParameter{"Where", std::string("Menu")}));
    }
}

// --- the local service: analytics.jsonl ---

class LocalFile : public testing::Test {
protected:
    // The current file. On rotation its content moves to the name with the ending .1.
    fs::path File() const { return dir.path / "analytics.jsonl"; }
    fs::path OldFile() const { return dir.path / "analytics.jsonl.1"; }
    TempDir dir;
};

TEST_F(LocalFile, EveryEventIsOneLineWithTypedParametersATimeAndASession) {
    engine::LocalAnalyticsSdk local(dir.path.string());
    local.SetUserProperty("sign_up_method", "Linux");
    local.LogEvent("ComleteLevel", {{"Number", std::string("4")}, {"Coins", std::int64_t{120}}, {"Ratio", 0.25}});
    local.LogEvent("Sharing");
    const auto lines = FileLines(File());
    ASSERT_EQ(lines.size(), 2u);
    // Parsed as const, where reading a key that does not exist is undefined rather than adding a
    // null. Each line therefore has to contain the fields read below.
    const json first = json::parse(lines[0]);
    EXPECT_EQ(first["event"], "ComleteLevel");
    EXPECT_EQ(first["params"], json({{"Number", "4"}, {"Coins", 120}, {"Ratio", 0.25}}));
    // The JSON library treats 120 and 120.0 as equal, so the comparison above cannot tell them
    // apart. This checks that the number was written as an integer.
    EXPECT_TRUE(first["params"]["Coins"].is_number_integer());
    EXPECT_EQ(first["session"], local.sessionId());
    EXPECT_EQ(first["session"].get<std::string>().size(), 16u);
    EXPECT_EQ(first["time"].get<std::string>().size(), 24u) << first["time"];
    EXPECT_EQ(first["user"], json({{"sign_up_method", "Linux"}}));
    const json second = json::parse(lines[1]);
    EXPECT_EQ(second["event"], "Sharing");
    // An event without parameters still has the field, as an empty object and not as null.
    EXPECT_EQ(second["params"], json::object());
}

TEST_F(LocalFile, TheCollectionSwitchStopsAndResumesTheWriting) {
    engine::LocalAnalyticsSdk local(dir.path.string());
    local.SetAnalyticsCollectionEnabled(false);
    local.LogEvent("Off");
    // Passes both when no file was made and when an empty one exists, since only written events
    // matter here.
    EXPECT_FALSE(fs::exists(File()) && fs::file_size(File()) > 0);
    local.SetAnalyticsCollectionEnabled(true);
    local.LogEvent("On");
    const auto lines = FileLines(File());
    // Events logged while collection is off are dropped, not held back: "Off" does not appear
    // after the switch is turned on again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["event"], "On");
}

TEST_F(LocalFile, ASessionEndsAfterItsTimeout) {
    // A clock owned by the test. The service gets a lambda that refers to this variable, so moving
    // it forward ages the session without waiting.
    auto now = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));
    engine::LocalAnalyticsSdk local(dir.path.string(), engine::LocalAnalyticsSdk::kDefaultMaxBytes, [&] { return now; });
    local.SetSessionTimeoutDuration(std::chrono::minutes(30));
    local.LogEvent("A");
    // B comes 29 minutes after A, inside the 30-minute timeout, and shares its session. C comes 31
    // minutes after B and gets a new one.
    now += std::chrono::minutes(29);
    local.LogEvent("B");
    now += std::chrono::minutes(31);
    local.LogEvent("C");
    const auto lines = FileLines(File());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[0])["session"], json::parse(lines[1])["session"]);
    EXPECT_NE(json::parse(lines[1])["session"], json::parse(lines[2])["session"]);
}

TEST_F(LocalFile, TheFileRotatesAndKeepsOneOldFile) {
    constexpr std::uint64_t kMax = 1000;
    engine::LocalAnalyticsSdk local(dir.path.string(), kMax);
    // With its time and session a line takes roughly 100 bytes, so 60 events far exceed the two
    // files of 1000 bytes. The file rotates more than once and the earliest events are lost.
    for (int i = 0; i < 60; ++i) local.LogEvent("Event", {{"Index", std::int64_t{i}}});
    ASSERT_TRUE(fs::exists(OldFile()));
    EXPECT_FALSE(fs::exists(dir.path / "analytics.jsonl.2"));
    EXPECT_LE(fs::file_size(File()), kMax);
    EXPECT_LE(fs::file_size(OldFile()), kMax);
    const auto oldLines = FileLines(OldFile());
    const auto lines = FileLines(File());
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(oldLines.empty());
    // The newest events, in order and without a gap, across the two files.
    std::vector<std::int64_t> indices;
    // The old file comes first because its events are older, which makes the joined list run in
    // the order of logging.
    for (const auto* file : {&oldLines, &lines})
        for (const auto& l : *file) indices.push_back(json::parse(l)["params"]["Index"].get<std::int64_t>());
    // The list has to end with event 59. If 15 lines survive, the first must be 60 - 15 = 45 and
    // each next one higher by one. The casts keep the subtraction signed.
    for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], 60 - static_cast<std::int64_t>(indices.size()) + static_cast<std::int64_t>(i));
}

TEST_F(LocalFile, ATornLastLineIsCutOffBeforeTheNextLine) {
    {
        // The inner scope closes the stream, so all bytes are in the file before the service opens
        // it. The third record has neither its closing part nor a line end, as after a write that
        // was interrupted.
        std::ofstream out(File(), std::ios::binary);
        out << R"({"event":"A","params":{}})" << '\n' << R"({"event":"B","params":{}})" << '\n' << R"({"event":"Bro)";
    }
    engine::LogCapture log;
    engine::LocalAnalyticsSdk local(dir.path.string());
    local.LogEvent("C");
    const auto lines = FileLines(File());
    // The fragment is gone and C has a line of its own. Appended straight after the fragment, C
    // would have shared its line and neither could be parsed.
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> names;
    for (const auto& l : lines) names.push_back(json::parse(l)["event"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(log.Count("torn last line"), 1u);
}

TEST_F(LocalFile, AFileOfOnlyATornLineStartsAgain) {
    {
        std::ofstream out(File(), std::ios::binary);
        // There is no line end anywhere in these 10000 bytes, so no whole line can be kept and the
        // cut goes back to the start of the file.
        out << std::string(10000, 'x');
    }
    engine::LocalAnalyticsSdk local(dir.path.string());
    local.LogEvent("C");
    const auto lines = FileLines(File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["event"], "C");
}

TEST_F(LocalFile, AWholeFileIsLeftAsItIs) {
    {
        std::ofstream out(File(), std::ios::binary);
        out << R"({"event":"A","params":{}})" << '\n';
    }
    engine::LogCapture log;
    engine::LocalAnalyticsSdk local(dir.path.string());
    local.LogEvent("B");
    EXPECT_EQ(FileLines(File()).size(), 2u);
    // The cut is logged only when something is removed. A file ending in a line end is simply
    // appended to.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LocalFile, TheModuleWritesTheGamesEventsThroughTheLocalService) {
    // This fixture does not swap services itself, so the test keeps the previous one and puts it
    // back by hand.
    auto previous = engine::AnalyticsSdk::Install(std::make_unique<engine::LocalAnalyticsSdk>(dir.path.string()));
    {
        // The engine lives in an inner scope so that the module is destroyed before the service it
        // writes to is replaced.
        engine::Engine engine;
        engine.CreateObject("analytics")->AddComponent<Nimb::Analytics>();
        Nimb::AnalyticsEventer::AddLog("BuyFurniture", {{"Cost", "1"}});
    }
    engine::AnalyticsSdk::Install(std::move(previous));
    const auto lines = FileLines(File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["params"], json({{"Cost", "1"}}));
}

}  // namespace

}  // namespace analytics_test
