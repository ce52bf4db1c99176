// The invariant checker against deliberately broken games, the shrinking of a failing script, and
// the monkey finding a broken invariant and handing back a short script that breaks it again.
#include "app/runner/Invariants.h"
#include "app/runner/Monkey.h"
#include "app/runner/Replay.h"
#include "app/runner/Runner.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"
#include "screens/BannerRoom.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace cafe;

namespace {

// Breaks the game on purpose once F12 goes down.
class Saboteur final : public engine::EngineSystem {
public:
    // Empty when Setup() is called without an argument, so the same system can sit in an
    // undisturbed game and do nothing.
    std::function<void(engine::Engine&)> act;
    // Acting in the AfterUpdate phase alone ties the fault to one point of the frame, and
    // GetKeyDown ties it to the frame in which the key goes down, so holding F12 does not repeat
    // it.
    void Tick(engine::FramePhase _phase, const engine::Time&) override {
        if (_phase == engine::FramePhase::AfterUpdate && act && engine::Input::GetKeyDown(engine::KeyCode::F12))
            act(*engine::Engine::Current());
    }
};

class MonkeyGame : public ::testing::Test {
protected:
    void SetUp() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
    // The ads state, the save state and the installed settings store live outside any one engine,
    // so they are cleared here or the next test would start from what this one left.
    void TearDown() override {
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    // A fresh game from empty stored settings, with `_act` done when F12 goes down.
    static ReplaySetup Setup(std::function<void(engine::Engine&)> _act = nullptr) {
        // The setup is a recipe rather than a running game: it holds the seed and two functions,
        // so one setup can start the same game as often as a replay needs.
        ReplaySetup s;
        s.seed = 3;
        // `_act` is captured by value because configure is called after Setup() has returned.
        s.configure = [_act](engine::Engine& _engine) {
            scenes::RegisterScenes(_engine);
            _engine.GetOrAddSystem<Saboteur>().act = _act;
        };
        // A factory, not a store: every call makes a new empty one, so nothing saved in one replay
        // leaks into the next.
        s.store = [] { return std::make_shared<engine::MemorySettingsStore>(); };
        return s;
    }
    // EXPECT is used because an ASSERT cannot return from a function with a result; a parse error
    // marks the test as failed and the actions read are still returned.
    static std::vector<ScriptAction> Script(const std::string& _text) {
        ScriptParseResult r = ParseInputScript(_text);
        EXPECT_TRUE(r.ok()) << r.error;
        return r.actions;
    }
};

// Each case runs the same script in a new game with a different fault on F12, and the checker has
// to report that fault under the expected name.
TEST_F(MonkeyGame, EachBrokenInvariantIsNamed) {
    using E = engine::Engine;
    struct Case {
        const char* what;
        std::function<void(E&)> act;
        const char* invariant;
    } cases[] = {
        {"the money written past Currency", [](E&) { engine::PlayerPrefs::SetInt("cafe_", 12345); }, "money-currency"},
        {"the level set two up",
         [](E& _e) {
             // Two levels at once, where the next case goes up by one; both are reported under the
             // same invariant, so the size of the jump is not what decides it.
             auto* gm = _e.FindFirstActive<GameManager>();
             gm->SetIndexCurrentLevel(gm->IndexCurrentLevel() + 2);
         },
         "level-by-win"},
        {"the level one up without a win",
         [](E& _e) {
             auto* gm = _e.FindFirstActive<GameManager>();
             gm->SetIndexCurrentLevel(gm->IndexCurrentLevel() + 1);
         },
         "level-by-win"},
        {"the time scale left at a half", [](E& _e) { _e.SetTimeScale(0.5f); }, "time-volume"},
        {"the volume left at a quarter", [](E&) { engine::AudioListener::SetVolume(0.25f); }, "time-volume"},
        {"the sound setting stored apart from the game",
         [](E&) { Brelk::Save::SaveManager::SetKey("Sound", 0); }, "stored-values"},
        {"a window destroyed in the stack",
         [](E& _e) {
             // The window is shown first so that it is in the stack when it is destroyed;
             // DestroyImmediate then leaves the stack no chance to close it in the usual way.
             engine::GameObject* win = _e.FindFirstActive<GameManager>()->winWindow.Get();
             Brelk::UI::UIManager::ShowWindow(win);
             _e.DestroyImmediate(win);
         },
         "windows"},
        {"the current screen switched off",
         [](E& _e) { _e.FindFirstActive<Brelk::UI::UIManager>()->CurrentScreen()->SetActive(false); }, "windows"},
    };
    // The game plays a few seconds; the fault comes at 4 s.
    const auto script = Script("1 down button_coffee\n2 up button_coffee\n4 key-down F12\n4.5 key-up F12\n6 click button_milk\n");
    // The control run: F12 is pressed here too, but with no act behind it, so a failure in the
    // cases below comes from the fault and not from the script.
    EXPECT_EQ(ReplayScript(Setup(), script), std::nullopt) << "the game itself keeps every invariant";
    for (const Case& c : cases) {
        // The ASSERT that follows has to come before any use of `failure->`, since a replay that
        // breaks nothing returns an empty optional.
        const auto failure = ReplayScript(Setup(c.act), script);
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->invariant, c.invariant) << c.what << ": " << failure->detail;
        // F12 goes down at 4 s, so an earlier time would mean that the checker had tripped on
        // something other than the planted fault.
        EXPECT_GE(failure->time, 4.0) << c.what;
        EXPECT_FALSE(failure->detail.empty());
    }
}

// Opens the settings window (kept inactive until shown, so looked up among every object).
engine::GameObject* Settings(engine::Engine& _e) {
    engine::GameObject* window = nullptr;
    _e.VisitAll([&](engine::GameObject& _go) {
        if (!window && _go.Name() == "window_settings") window = &_go;
    });
    Brelk::UI::UIManager::ShowWindow(window);
    return window;
}

// What the picture shows: the window in view, its buttons, the cup in play, the screen's buttons under
// the banner.
TEST_F(MonkeyGame, EachFaultOfThePictureIsNamed) {
    using E = engine::Engine;
    struct Case {
        const char* what;
        std::function<void(E&)> act;
        const char* invariant;
    } cases[] = {
        {"the window drawn at half opacity",
         [](E& _e) {
             Settings(_e);
             _e.FindFirstActive<Brelk::UI::UIManager>()->gameObject().GetComponent<engine::CanvasGroup>()->alpha = 0.5f;
         },
         "window-shown"},
        {"the dim layer drawn over the window",
         [](E& _e) {
             Settings(_e);
             engine::GameObject* dim = _e.FindFirstActive<Brelk::UI::UIManager>()->blackoutWindows.Get();
             dim->SetSiblingIndex(dim->parent()->childCount() - 1);
         },
         "window-shown"},
        {"the window's buttons moved off the screen",
         [](E& _e) {
             for (engine::Button* button : Settings(_e)->GetComponentsInChildren<engine::Button>(true))
                 button->gameObject().GetComponent<engine::RectTransform>()->SetAnchoredPosition({5000, 5000});
         },
         "buttons-pressable"},
        {"the window's buttons covered by an element over everything",
         [](E& _e) {
             Settings(_e);
             engine::GameObject* ui = &_e.FindFirstActive<Brelk::UI::UIManager>()->gameObject();
             engine::GameObject* cover = engine::CreateUIObject(_e, "cover", ui);
             auto* rect = cover->GetComponent<engine::RectTransform>();
             rect->SetAnchors({0, 0}, {1, 1});
             rect->SetSizeDelta({0, 0});
             cover->AddComponent<engine::Image>();
         },
         "buttons-pressable"},
        {"the cup in play shrunk away",
         [](E& _e) {
             _e.FindFirstActive<GameManager>()->bottleManager->coffeeView->transform().SetLocalScale(engine::Vec3(0.0f));
         },
         "cup-shown"},
        {"a screen's button moved under the advert banner",
         [](E& _e) {
             // 40 units over the screen's bottom: below its panel's room above the banner.
             engine::GameObject* button = _e.Find("button_target_drink");
             const auto* room = button->parent()->GetComponent<BannerRoom>();
             auto* rect = button->GetComponent<engine::RectTransform>();
             rect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
             rect->SetAnchoredPosition({0, 40 - (room ? room->lift() : 0.0f)});
         },
         "buttons-pressable"},
    };
    // The first cup is poured and its window has gone when the fault comes, at 6 s.
    const auto script = Script("1 down button_coffee\n2 up button_coffee\n6 key-down F12\n6.1 key-up F12\n8 key-down 1\n");
    EXPECT_EQ(ReplayScript(Setup(), script), std::nullopt) << "the game itself keeps every invariant";
    for (const Case& c : cases) {
        const auto failure = ReplayScript(Setup(c.act), script);
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->invariant, c.invariant) << c.what << ": " << failure->detail;
        EXPECT_GE(failure->time, 6.0) << c.what;
    }
}

TEST(InvariantChecker, AFrameOverFiveSecondsIsReported) {
    engine::Engine engine;
    InvariantChecker checker;
    // The second argument is how long the frame took and the third is the time to report: 4.9 s
    // passes, 5.2 s fails, and the failure carries 2.0, not 5.2.
    checker.AfterFrame(engine, 4.9, 1.0);
    EXPECT_FALSE(checker.failure());
    checker.AfterFrame(engine, 5.2, 2.0);
    ASSERT_TRUE(checker.failure());
    EXPECT_EQ(checker.failure()->invariant, "frame-time");
    EXPECT_EQ(checker.failure()->time, 2.0);
}

TEST(ShrinkScript, FindsTheFewLinesThatMatter) {
    std::vector<ScriptAction> script;
    // The line field holds the index, so an action can still be recognised after its neighbours
    // have been removed.
    for (int i = 0; i < 200; ++i) script.push_back(ScriptAction{i * 0.1, ScriptVerb::KeyDown, std::to_string(i % 10), i});
    // Fails when lines 17 and 150 are both in.
    auto fails = [](const std::vector<ScriptAction>& _s) {
        // Both flags must be set, so neither line fails alone, and a shrinker that kept only one
        // half of the script would lose the failure when the two lie in different halves.
        bool a = false, b = false;
        for (const auto& x : _s) {
            a = a || x.line == 17;
            b = b || x.line == 150;
        }
        return a && b;
    };
    int replays = 0;
    // The limit of 1000 is far above what is needed here, so the result is the full shrink, and
    // `replays` receives the number of tries it took.
    const auto shrunk = ShrinkScript(script, fails, 1000, &replays);
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_EQ(shrunk[0].line, 17);
    EXPECT_EQ(shrunk[1].line, 150);
    // Trying the 200 actions one at a time would take about 200 replays; staying under 120 shows
    // that they are dropped in groups.
    EXPECT_LT(replays, 120);
    // Within a budget of replays it stops, failing still.
    const auto partial = ShrinkScript(script, fails, 3);
    EXPECT_TRUE(fails(partial));
}

// A deliberately broken invariant (two drink keys never held together): the monkey breaks it, and
// the script it hands back is the two key presses, which break it again from the same seed.
TEST_F(MonkeyGame, TheMonkeyReportsABrokenInvariantWithAShortScript) {
    // The same setup serves the replays below, so its seed, checks and store must match those
    // given to the first run, or the recorded events would meet a different game.
    ReplaySetup setup = Setup();
    setup.seed = 11;
    // An extra check returns nothing while its rule holds and a description once it is broken; its
    // name becomes the invariant of the failure.
    setup.extraChecks.emplace_back("two-keys", [](engine::Engine&) -> std::optional<std::string> {
        if (engine::Input::GetKey(engine::KeyCode::Alpha1) && engine::Input::GetKey(engine::KeyCode::Alpha3))
            return std::string("1 and 3 are held together");
        return std::nullopt;
    });
    RunOptions options;
    options.seed = setup.seed;
    options.monkeyEvents = 20000;
    options.extraChecks = setup.extraChecks;
    // The store goes in before the engine is configured and the scene loaded, so the game reads
    // its settings from an empty one.
    engine::PlayerPrefs::Install(setup.store());
    RunOutcome outcome;
    {
        // The inner scope ends this engine before Reproduce is called, while `outcome` outlives it
        // with the failure and the events fed.
        engine::Engine engine;
        setup.configure(engine);
        engine.LoadScene(scenes::kStartScene);
        RunHeadless(engine, options, outcome);
    }
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->invariant, "two-keys");
    EXPECT_LT(outcome.monkeyEvents, 20000) << "the run ends at the failure";
    ASSERT_FALSE(outcome.fed.empty());

    const Reproduction found = Reproduce(setup, *outcome.failure, outcome.fed, 120.0, 500);
    ASSERT_TRUE(found.reproduced);
    // Two presses are enough because a key stays held until a key-up arrives, so the shrunk script
    // needs no releases.
    ASSERT_EQ(found.script.size(), 2u) << ReproductionText(setup.seed, *outcome.failure, found.script, "d");
    for (const ScriptAction& a : found.script) EXPECT_EQ(a.verb, ScriptVerb::KeyDown);
    // The text written parses back into a script that breaks it again.
    const std::string text = ReproductionText(setup.seed, *outcome.failure, found.script, "cafe-monkey-11.data");
    EXPECT_NE(text.find("seed 11"), std::string::npos);
    EXPECT_NE(text.find("two-keys"), std::string::npos);
    const auto again = ReplayScript(setup, Script(text));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->invariant, "two-keys");
}

// The script of a failure goes where --repro says, else into the data folder: a run started in a
// source tree leaves nothing there.
TEST(ReproductionPath, IsTheFlagOrTheDataFolderNeverTheWorkingFolder) {
    struct Case {
        const char* repro;
        const char* dataDir;
        std::uint64_t seed;
        const char* path;
    } cases[] = {
        {"", "/home/p/.local/share/cafe", 5, "/home/p/.local/share/cafe/cafe-monkey-5.txt"},
        {"", "d", 18446744073709551615ULL, "d/cafe-monkey-18446744073709551615.txt"},
        {"out/r.txt", "d", 5, "out/r.txt"},
        {"/tmp/r.txt", "/data", 1, "/tmp/r.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReproductionPath(c.repro, c.dataDir, c.seed).string(), c.path) << c.repro << " " << c.dataDir;
}

// The default script is one of the game's files in its data folder: a link, a FIFO or a folder in its
// place is replaced, never followed nor waited on; a file the user named with --repro is written
// where the name leads.
TEST(WriteReproduction, InTheDataFolderNeverFollowsALink) {
    namespace fs = std::filesystem;
    const char* base = std::getenv("CAFE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : "/tmp") / ("repro-write-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& user)> setUp;
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a link to a user's file", [](const fs::path& file, const fs::path& user) { fs::create_symlink(user, file); }},
        {"a FIFO", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const fs::path user = dir / "notes.txt", file = dir / "data" / "cafe-monkey-1.txt";
        std::ofstream(user) << "mine\n";
        c.setUp(file, user);
        EXPECT_TRUE(WriteReproduction(file, "0 click a\n", true)) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.name;
        std::ifstream in(file), mine(user);
        std::stringstream script, words;
        script << in.rdbuf();
        words << mine.rdbuf();
        EXPECT_EQ(script.str(), "0 click a\n") << c.name;
        EXPECT_EQ(words.str(), "mine\n") << c.name << ": the user's file was written";
    }
    fs::remove_all(dir);
}

// The same seed feeds the same events.
TEST_F(MonkeyGame, ASeedReplaysTheSameEvents) {
    // The store, the save state and the screen size are set anew on each call, since they outlast
    // the engine and could otherwise make the second run differ from the first.
    auto run = [&](std::uint64_t _seed) {
        RunOptions options;
        options.seed = _seed;
        options.monkeyEvents = 600;
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
        RunOutcome outcome;
        {
            engine::Engine engine;
            scenes::RegisterScenes(engine);
            engine.LoadScene(scenes::kStartScene);
            RunHeadless(engine, options, outcome);
        }
        AdsManager::ResetForTests();
        std::string text;
        for (const auto& a : outcome.fed) text += FormatAction(a) + "\n";
        // The streamed text is evaluated only if the check fails, so `outcome.failure` is not
        // dereferenced while it is empty.
        EXPECT_FALSE(outcome.failure) << outcome.failure->invariant << ": " << outcome.failure->detail;
        return text;
    };
    const std::string first = run(5);
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
    // A click is recorded as the down and the up it fed.
    for (const char* verb : {"touch-down", "touch-move", "touch-up", "key-down", "key-up", "focus", " down ", " up "})
        EXPECT_NE(first.find(verb), std::string::npos) << verb;
}

}  // namespace
