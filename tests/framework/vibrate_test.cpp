// The vibration switch and signals: what reaches the Java bridge (through a recording bridge), the
// stored switch, cancelling on pause and on destroy, and initialisation that retries after a failure.
#include "framework/vibrate/VibrateManager.h"
#include "framework/vibrate/VibrationAndroid.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using Brelk::Save::SaveManager;
using Brelk::Vibrate::VibrateManager;
using Brelk::Vibrate::VibrationAndroid;
using engine::JavaArgs;
using engine::JavaBridge;
using engine::JavaClass;
using engine::JavaObject;

namespace {

// One call as the bridge saw it: kind (open, release, field, static, method), the name, the target's
// handle and the arguments.
struct Call {
    std::string kind, name;
    // Stays 0 for "open", which has no target; the recorder's own handles start at 100, so 0
    // cannot be taken for one of them.
    std::uint64_t target = 0;
    JavaArgs args;
};

// Records every call; `failOn` makes the call of that name throw (`failures` times, then it works).
class RecordingBridge : public JavaBridge {
public:
    // The fixture owns the list, so a test can go on reading and clearing it after the bridge
    // itself has been moved into JavaBridge. The list must outlive the bridge.
    std::vector<Call>& calls;
    // Compared with the recorded name. Empty means no failure, and as releases are recorded with
    // an empty name, a release cannot be made to throw.
    std::string failOn;
    int failures = 0;
    bool hasVibrator = true;

    explicit RecordingBridge(std::vector<Call>& _calls) : calls(_calls) {}

    JavaClass OpenClass(const std::string& className) override {
        Record("open", className, 0, {});
        // Classes and objects draw on one counter, so no two handles are equal whatever their
        // kind. Recording comes first: a call that throws uses up no number.
        return JavaClass{next_++};
    }
    void ReleaseClass(JavaClass cls) override { Record("release", "", cls.id, {}); }
    JavaObject GetStaticObjectField(JavaClass cls, const std::string& field) override {
        Record("field", field, cls.id, {});
        return JavaObject{next_++};
    }
    JavaObject CallStaticObjectMethod(JavaClass cls, const std::string& method, const JavaArgs& args) override {
        Record("static", method, cls.id, args);
        return JavaObject{next_++};
    }
    void CallVoidMethod(JavaObject target, const std::string& method, const JavaArgs& args) override {
        Record("method", method, target.id, args);
    }
    bool CallBoolMethod(JavaObject target, const std::string& method, const JavaArgs& args) override {
        Record("method", method, target.id, args);
        // "HasAmplitudeControl" gets false here while "HasVibrator" gets true by default, so a
        // test would notice the two answers being swapped.
        return method == "HasVibrator" ? hasVibrator : false;
    }

private:
    void Record(const char* kind, const std::string& name, std::uint64_t target, const JavaArgs& args) {
        // The call is stored before it may throw, so a failed attempt still shows in the list. The
        // retry tests count on this: a failing "Init" and its repeat make two entries.
        calls.push_back({kind, name, target, args});
        if (!failOn.empty() && name == failOn && failures > 0) {
            // Counted down before the throw: with `failures` = 1 the first matching call fails and
            // the second goes through.
            --failures;
            throw std::runtime_error("java.lang.RuntimeException in " + name);
        }
    }
    std::uint64_t next_ = 100;
};

// Gives each test an empty settings store, a save manager, an uninitialised vibration bridge and a
// recorder in place of the real Java bridge. Tests make their own VibrateManager, since some must
// fill the store before it exists.
class Vibrate : public ::testing::Test {
protected:
    engine::Engine engine;
    std::vector<Call> calls;
    // Not owned: it points into the installed bridge, and is for setting `failOn` and `failures`
    // while the test runs.
    RecordingBridge* bridge = nullptr;
    std::unique_ptr<JavaBridge> previous;

    void SetUp() override {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        SaveManager::ResetSharedStateForTests();
        // The project name goes in front of the stored keys: "Vibrate" is kept as "cafe_Vibrate".
        engine.CreateObject("save")->AddComponentWith<SaveManager>([](SaveManager& s) { s.nameProject = "cafe_"; });
        // VibrationAndroid keeps its state in statics. Without the reset, a test run after another
        // would find the bridge already initialised, and the opening calls it expects would be
        // missing.
        VibrationAndroid::ResetForTests();
        auto recording = std::make_unique<RecordingBridge>(calls);
        // Taken before the move below, which leaves `recording` null.
        bridge = recording.get();
        previous = JavaBridge::Install(std::move(recording));
    }
    void TearDown() override {
        JavaBridge::Install(std::move(previous));
        // The static handles came from the recorder that has just been replaced, so they must not
        // be used with the bridge put back.
        VibrationAndroid::ResetForTests();
        SaveManager::ResetSharedStateForTests();
    }

    VibrateManager* MakeManager() { return engine.CreateObject("vibrate")->AddComponent<VibrateManager>(); }

    // Returns copies in the order of the calls, so a result stays usable after `calls.clear()`.
    // The kind is not compared.
    std::vector<Call> CallsNamed(const std::string& name) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // A release has no name and so reads "release " with a trailing space, which the expected
        // lists must repeat.
        for (const Call& c : calls) out.push_back(c.kind + " " + c.name);
        return out;
    }
};

// One signal and the call it must end in. `send` is a plain function pointer to a static method:
// it takes no manager, so the test has to create one and set its strength beforehand.
struct SignalCase {
    const char* name;
    void (*send)();
    const char* method;
    JavaArgs args;
    Brelk::Vibrate::Strength strength = Brelk::Vibrate::Strength::NORMAL;
};
// Found by GoogleTest when it prints a parameter; without it a failure would show the struct as
// raw bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class VibrateSignal : public Vibrate, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(VibrateSignal, ReachesThePluginWithTypedArguments) {
    const SignalCase& c = GetParam();
    MakeManager()->SetStrength(c.strength);
    c.send();
    const std::vector<Call> instance = CallsNamed("Instance");
    // The one "Instance" call shows that the signal initialised the bridge exactly once on its
    // way.
    ASSERT_EQ(instance.size(), 1u);
    // Fatal, because `back()` on an empty list is undefined behaviour.
    ASSERT_FALSE(calls.empty());
    const Call& last = calls.back();
    EXPECT_EQ(last.kind, "method");
    EXPECT_EQ(last.name, c.method);
    EXPECT_EQ(last.target, VibrationAndroid::mAndroidNativeVibratorJavaObject.id);
    EXPECT_TRUE(last.args == c.args) << JavaBridge::Describe(last.args) << " != " << JavaBridge::Describe(c.args);
}

// Halving rounds down: 55 becomes 27 and 75 becomes 37, while 70 and 140 halve evenly to 35 and
// 70. In the pattern only the second list is halved, 50 to 25; its 20s stay. The integer widths
// are written out to match the arguments' types.
INSTANTIATE_TEST_SUITE_P(
    Signals, VibrateSignal,
    ::testing::Values(
        SignalCase{"pop", &VibrateManager::VibratePop, "VibrateOneShot", {std::int64_t{55}, std::int32_t{75}}},
        SignalCase{"peek", &VibrateManager::VibratePeek, "VibrateOneShot", {std::int64_t{70}, std::int32_t{140}}},
        SignalCase{"nope", &VibrateManager::VibrateNope, "VibratePattern",
                   {std::vector<std::int64_t>{20, 20, 20}, std::vector<std::int32_t>{50, 50, 50}, std::int32_t{-1}}},
        // Light strength: half the amplitude, and half the one-shot beat.
        SignalCase{"pop_light", &VibrateManager::VibratePop, "VibrateOneShot", {std::int64_t{27}, std::int32_t{37}},
                   Brelk::Vibrate::Strength::LIGHT},
        SignalCase{"peek_light", &VibrateManager::VibratePeek, "VibrateOneShot", {std::int64_t{35}, std::int32_t{70}},
                   Brelk::Vibrate::Strength::LIGHT},
        SignalCase{"nope_light", &VibrateManager::VibrateNope, "VibratePattern",
                   {std::vector<std::int64_t>{20, 20, 20}, std::vector<std::int32_t>{25, 25, 25}, std::int32_t{-1}},
                   Brelk::Vibrate::Strength::LIGHT}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Vibrate, TheSwitchComesFromTheStoreAndIsOnAtFirstLaunch) {
    // A missing key means on, but a stored value that is neither 1 nor 0, such as 7, means off and
    // leaves a warning.
    struct Case {
        std::optional<int> stored;
        bool on;
        bool warned;
    } cases[] = {{std::nullopt, true, false}, {1, true, false}, {0, false, false}, {7, false, true}};
    for (const Case& c : cases) {
        // The rows share one store, so each must overwrite or delete what the row before left.
        if (c.stored) SaveManager::SetKey("Vibrate", *c.stored);
        else SaveManager::DeleteKey("Vibrate");
        // Made anew for each row and before the manager, so it holds this row's warning and no
        // earlier one.
        engine::LogCapture log;
        VibrateManager* manager = MakeManager();
        EXPECT_EQ(manager->IsVibrate(), c.on) << (c.stored ? *c.stored : -1);
        EXPECT_EQ(log.Contains("not 1 or 0"), c.warned) << (c.stored ? *c.stored : -1);
        // For the first row this means the default was not written back: the key is still absent
        // after the manager has read it.
        EXPECT_EQ(SaveManager::HasKey("Vibrate"), c.stored.has_value()) << "reading writes nothing";
        engine.DestroyImmediate(&manager->gameObject());
    }
}

// The strength comes from "VibrateStrength"; absent, from the switch; a value that is no strength is
// refused with a warning (and left stored); where the two disagree on off, the switch decides.
TEST_F(Vibrate, TheStrengthComesFromTheStoreAndRefusesWhatIsNoStrength) {
    using Brelk::Vibrate::Strength;
    // Traced for {1, 3}: 3 is no strength, so it is refused with a warning and the switch, on,
    // gives NORMAL. For {1, 0} the 0 is a valid OFF but contradicts the switch, so the result is
    // NORMAL too, without a warning.
    struct Case {
        std::optional<int> vibrate;
        std::optional<int> strength;
        Strength expected;
        bool warned;
    } cases[] = {
        {std::nullopt, std::nullopt, Strength::NORMAL, false},
        {0, std::nullopt, Strength::OFF, false},
        {1, 1, Strength::LIGHT, false},
        {0, 0, Strength::OFF, false},
        {1, 3, Strength::NORMAL, true},
        {0, -1, Strength::OFF, true},
        {1, 0, Strength::NORMAL, false},  // the switch says on
        {0, 1, Strength::OFF, false},     // the switch says off
    };
    for (const Case& c : cases) {
        if (c.vibrate) SaveManager::SetKey("Vibrate", *c.vibrate);
        else SaveManager::DeleteKey("Vibrate");
        if (c.strength) SaveManager::SetKey("VibrateStrength", *c.strength);
        else SaveManager::DeleteKey("VibrateStrength");
        engine::LogCapture log;
        VibrateManager* manager = MakeManager();
        // -9 marks an absent value in the failure message; no row stores it.
        const std::string what = std::to_string(c.vibrate.value_or(-9)) + "/" + std::to_string(c.strength.value_or(-9));
        EXPECT_EQ(manager->GetStrength(), c.expected) << what;
        EXPECT_EQ(log.Contains("refused"), c.warned) << what;
        if (c.strength) {
            // With -9 as the default, a key that had been deleted would fail the comparison, just
            // as an overwritten one would.
            EXPECT_EQ(SaveManager::GetKey("VibrateStrength", -9), *c.strength) << "reading writes nothing";
        }
        engine.DestroyImmediate(&manager->gameObject());
    }
}

TEST_F(Vibrate, ChangeVibrateTwiceSavesOffThenOn) {
    VibrateManager* manager = MakeManager();
    manager->ChangeVibrate();
    EXPECT_FALSE(manager->IsVibrate());
    // Read past SaveManager, under the full key. The default -1 tells "never written" from a saved
    // 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("cafe_Vibrate", -1), 0);
    manager->ChangeVibrate();
    EXPECT_TRUE(manager->IsVibrate());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("cafe_Vibrate", -1), 1);
}

TEST_F(Vibrate, OffSendsNothingButPauseStillCancelsAndInitialises) {
    SaveManager::SetKey("Vibrate", 0);
    MakeManager();
    VibrateManager::VibratePop();
    VibrateManager::VibratePeek();
    VibrateManager::VibrateNope();
    // Not even the initialisation has run: with the switch off, a signal stops before it touches
    // the bridge.
    EXPECT_TRUE(calls.empty());

    engine.SetPaused(true);
    EXPECT_TRUE(VibrationAndroid::mInitialized);
    // The pause is the first use of the bridge here, so cancelling has to initialise it first.
    EXPECT_EQ(CallsNamed("Init").size(), 1u);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(CallsNamed("CancelVibration").size(), 1u);
    EXPECT_TRUE(CallsNamed("CancelVibration")[0].args.empty());
    EXPECT_TRUE(CallsNamed("VibrateOneShot").empty());
    EXPECT_TRUE(CallsNamed("VibratePattern").empty());

    engine.SetPaused(false);  // resuming does nothing
    EXPECT_EQ(CallsNamed("CancelVibration").size(), 1u);
}

TEST_F(Vibrate, PauseWithCancelOnPauseOffLeavesTheBridgeAlone) {
    // The test above never sets this and still sees a cancel, so cancelling on pause is on by
    // default.
    MakeManager()->SetCancelOnPause(false);
    engine.SetPaused(true);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Vibrate, DestroyingTheManagerCancels) {
    VibrateManager* manager = MakeManager();
    // Destroyed at once, so the cancel is already recorded when the next line looks. No signal was
    // sent before it.
    engine.DestroyImmediate(&manager->gameObject());
    EXPECT_EQ(CallsNamed("CancelVibration").size(), 1u);
}

TEST_F(Vibrate, TheFirstSignalInitialisesOnceThenSends) {
    MakeManager();
    VibrateManager::VibratePop();
    // The order matters: the player class is released as soon as the activity is read, but the
    // plugin class is held until both capability questions are answered. The signal itself comes
    // last.
    const std::vector<std::string> expected = {
        "open " + std::string(engine::kJavaPlayerClass),
        "field currentActivity",
        "release ",
        "open " + VibrationAndroid::pluginClassName,
        "static Instance",
        "method Init",
        "method HasVibrator",
        "method HasAmplitudeControl",
        "release ",
        "method VibrateOneShot",
    };
    EXPECT_EQ(Names(), expected);
    // Init gets the activity read from the player class; both class handles are released.
    const Call init = CallsNamed("Init").at(0);
    ASSERT_EQ(init.args.size(), 1u);
    EXPECT_TRUE(init.args[0] == engine::JavaArg{VibrationAndroid::mActivityContext}) << JavaBridge::Describe(init.args);
    // Handles count from 100: the player class, the activity, the plugin class, the instance.
    EXPECT_EQ(calls[2].target, 100u);
    // Entry 8 is the second release. Only opens, field reads and static calls take a number, so
    // the method calls in between do not shift the handles.
    EXPECT_EQ(calls[8].target, 102u);
    EXPECT_EQ(VibrationAndroid::mAndroidNativeVibratorJavaObject.id, 103u);
    EXPECT_TRUE(VibrationAndroid::HasVibrator());
    EXPECT_FALSE(VibrationAndroid::HasAmplitudeControl());

    // Drops the opening calls, so the list below proves that later signals send one call each and
    // initialise nothing.
    calls.clear();
    VibrateManager::VibratePeek();
    VibrateManager::VibrateNope();
    EXPECT_EQ(Names(), (std::vector<std::string>{"method VibrateOneShot", "method VibratePattern"}));
}

// A bridge failure at any step of the initialisation reaches the caller, leaves the bridge
// uninitialised with every opened class released, and the next use starts again from the top.
class VibrateFailure : public Vibrate, public ::testing::WithParamInterface<const char*> {};

TEST_P(VibrateFailure, PropagatesAndTheNextUseRetries) {
    bridge->failOn = GetParam();
    bridge->failures = 1;
    // Called on VibrationAndroid directly, because VibrateManager would catch the exception and
    // log it.
    EXPECT_THROW(VibrationAndroid::Vibrate(std::int64_t{55}, std::int32_t{75}), std::runtime_error);
    EXPECT_FALSE(VibrationAndroid::mInitialized);
    size_t opened = 0, released = 0;
    for (const Call& c : calls) {
        opened += c.kind == "open";
        released += c.kind == "release";
    }
    // A failure at "currentActivity" gives one open and one release; a failure at "Init" gives two
    // of each, as the plugin class is open by then.
    EXPECT_EQ(opened, released);
    EXPECT_TRUE(CallsNamed("VibrateOneShot").empty());

    // Cleared so that the counts below belong to the retry alone; a first attempt that failed at
    // "Init" had already called "Instance".
    calls.clear();
    VibrationAndroid::Vibrate(std::int64_t{55}, std::int32_t{75});
    EXPECT_TRUE(VibrationAndroid::mInitialized);
    EXPECT_EQ(CallsNamed("Instance").size(), 1u);
    EXPECT_EQ(CallsNamed("VibrateOneShot").size(), 1u);
}

// Each value is the name of one recorded call of the initialisation, in the order in which they
// are made.
INSTANTIATE_TEST_SUITE_P(Steps, VibrateFailure,
                         ::testing::Values("currentActivity", "Instance", "Init", "HasVibrator", "HasAmplitudeControl"));

TEST_F(Vibrate, ACallThatFailsAfterInitialisationPropagatesAndKeepsTheBridge) {
    // Done before the failure is armed, so that the throw comes from the signal and not from a
    // step of the initialisation.
    VibrationAndroid::Initialize();
    bridge->failOn = "VibratePattern";
    bridge->failures = 1;
    EXPECT_THROW(VibrationAndroid::Vibrate({20}, {50}, -1), std::runtime_error);
    // One failed signal does not discard the handles, so the next use need not open the plugin
    // again.
    EXPECT_TRUE(VibrationAndroid::mInitialized);
}

// The manager is where a failing bridge stops: a button press or a coin must not end the game.
TEST_F(Vibrate, TheManagerLogsABridgeFailureAndTheNextSignalRetries) {
    MakeManager();
    bridge->failOn = "Init";
    bridge->failures = 1;
    engine::LogCapture log;
    EXPECT_NO_THROW(VibrateManager::VibratePop());
    EXPECT_TRUE(log.Contains("VibratePop failed in the vibration bridge"));
    EXPECT_FALSE(VibrationAndroid::mInitialized);

    VibrateManager::VibratePop();
    EXPECT_TRUE(VibrationAndroid::mInitialized);
    // One entry from the attempt that threw and one from the retry.
    EXPECT_EQ(CallsNamed("Init").size(), 2u);
    EXPECT_EQ(CallsNamed("VibrateOneShot").size(), 1u);
}

// Runs without the fixture, so it has to install, restore and reset the static state itself.
TEST(VibrateHeadless, TheDefaultBridgeTracesEachCallAndHasNoVibrator) {
    // Null selects the default bridge; the one installed until now is returned and kept for the
    // end.
    auto previous = JavaBridge::Install(nullptr);
    // Forces the initialisation to run on the default bridge, so that its calls are traced too.
    VibrationAndroid::ResetForTests();
    {
        engine::TraceCapture trace;
        VibrationAndroid::Vibrate({20, 20, 20}, {50, 50, 50}, -1);
        EXPECT_FALSE(VibrationAndroid::HasVibrator());
        EXPECT_FALSE(VibrationAndroid::HasAmplitudeControl());
        const auto records = trace.Of("vibrate");
        ASSERT_FALSE(records.empty());
        const nlohmann::json& last = records.back();
        EXPECT_EQ(last["call"], "method");
        EXPECT_EQ(last["method"], "VibratePattern");
        // Both lists stay nested arrays in the trace, in the order of the call's arguments.
        EXPECT_EQ(last["args"], nlohmann::json::parse("[[20,20,20],[50,50,50],-1]"));
        // The first record is the opening of the player class; a class name is traced under
        // "method" as well.
        EXPECT_EQ(records[0]["method"], std::string(engine::kJavaPlayerClass));
    }
    EXPECT_FALSE(Brelk::Vibrate::VibrationIOS::HasVibrator());
    JavaBridge::Install(std::move(previous));
    // Forgets the handles that the default bridge gave out, so the next user of the restored
    // bridge initialises afresh.
    VibrationAndroid::ResetForTests();
}

}  // namespace
