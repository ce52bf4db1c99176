// The loading screen: its label and bar follow the load by at most ten points a frame, never ahead
// of it, and the real start scene loads "Main" through it.
#include "scene/Scenes.h"
#include "scene/StartScene.h"
#include "screens/StartLoadingScreen.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace loading_screen_test {

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A scene whose load reports half done after its first step and never ends.
engine::SceneBuild HalfForever(engine::Engine& _e) {
    // Registered with two steps, so the one finished step counts as 1/2. The endless loop keeps
    // the coroutine from returning, and the scene never becomes the active one.
    _e.CreateObject("first");
    for (;;) co_yield "more";
}

// A scene that loads in three steps.
engine::SceneBuild ThreeSteps(engine::Engine& _e) {
    // Two yields cut the body into three steps, matching the 3 given at registration; "three"
    // exists only once the last step has run.
    _e.CreateObject("one");
    co_yield "two";
    _e.CreateObject("two");
    co_yield "three";
    _e.CreateObject("three");
}

struct Parts {
    bool label;
    bool bar;
};

class LoadingScreen : public ::testing::TestWithParam<Parts> {
protected:
    // A start scene holding only a loading screen for `_next`, with the parts asked for.
    void Boot(const char* _next, Parts _parts) {
        // The last argument is the number of steps the progress is measured against: one step done
        // out of 2 gives 0.5.
        engine.RegisterScene("Half", HalfForever, 2);
        engine.RegisterScene("Three", ThreeSteps, 3);
        // The name and the parts are captured by value because the builder is handed to the
        // engine, while the inner callback may use references as it runs within the build.
        engine.RegisterScene("Start", [=, this](engine::Engine& _e) {
            engine::GameObject* root = engine::CreateUIObject(_e, "loading", nullptr);
            screen = root->AddComponentWith<StartLoadingScreen>([&](StartLoadingScreen& _s) {
                _s.nextSceneName = _next;
                // Without the label the progress field keeps its default, which is the case the
                // screen has to cope with; the same goes for the bar below.
                if (_parts.label) _s.progress = engine::CreateUIObject(_e, "percent", root)->AddComponent<engine::Text>();
                if (_parts.bar) {
                    auto* image = engine::CreateUIObject(_e, "bar", root)->AddComponent<engine::Image>();
                    image->type = engine::ImageType::Filled;
                    image->fillAmount = 0.0f;
                    _s.bar = image;
                }
            });
        });
        // A failed ASSERT leaves only Boot, not the test that called it.
        ASSERT_TRUE(engine.LoadScene("Start"));
    }
    // Gives an empty string both when there is no label object and when its text has not been
    // written yet.
    std::string Label() const {
        engine::GameObject* go = engine.Find("percent");
        return go ? go->GetComponent<engine::Text>()->text : "";
    }
    // Returns -1 when there is no bar, a value no real fill has, so a missing bar cannot pass for
    // an empty one.
    float Fill() const {
        engine::GameObject* go = engine.Find("bar");
        return go ? go->GetComponent<engine::Image>()->fillAmount : -1.0f;
    }

    engine::Engine engine;
    // Set while "Start" is being built; read only by the test in which "Start" stays the active
    // scene.
    StartLoadingScreen* screen = nullptr;
};

// A TEST_F on this fixture has no parameter, so the parts are passed by hand and GetParam must not
// be called here.
TEST_F(LoadingScreen, FollowsAHalfDoneLoadTenPointsAFrameAndStays) {
    Boot("Half", {true, true});
    std::vector<std::string> labels;
    std::vector<float> fills;
    // Frame 7 is the first to show 50%; the two frames after it show that the screen stays there.
    for (int i = 0; i < 9; ++i) {
        engine.Step(kDt);
        labels.push_back(Label());
        fills.push_back(Fill());
    }
    // Frame 1 waits, frame 2 starts the load (nothing done yet); from then on ten points a frame.
    EXPECT_EQ(labels, (std::vector<std::string>{"", "0%", "10%", "20%", "30%", "40%", "50%", "50%", "50%"}));
    // Starts at 1 because the first label is still empty and std::stof would throw on it. For the
    // others std::stof stops at the percent sign, so "10%" reads as 10 and is compared with a fill
    // of 0.1.
    for (size_t i = 1; i < fills.size(); ++i) {
        EXPECT_NEAR(fills[i], std::stof(labels[i]) / 100.0f, 1e-5f) << "frame " << i + 1;
        EXPECT_LE(fills[i] - fills[i - 1], StartLoadingScreen::kMaxStep + 1e-6f);
    }
    EXPECT_FLOAT_EQ(screen->TargetValueProgress(), 0.5f);
    EXPECT_EQ(engine.activeScene().name(), "Start");
}

TEST_P(LoadingScreen, LoadsTheNextSceneWithOrWithoutItsParts) {
    Boot("Three", GetParam());
    // Frame 1 waits, the load's three steps run at the ends of frames 2, 3 and 4; the shown value,
    // ten points a frame from frame 3, reaches 100 % in frame 12, and frame 13 ends on the scene.
    for (int i = 0; i < 12; ++i) {
        engine.Step(kDt);
        EXPECT_EQ(engine.activeScene().name(), "Start") << "frame " << i + 1;
    }
    EXPECT_FLOAT_EQ(screen->CurrentValueProgress(), 1.0f);
    engine.Step(kDt);
    EXPECT_EQ(engine.activeScene().name(), "Three");
    EXPECT_NE(engine.Find("three"), nullptr);
    EXPECT_EQ(engine.Find("loading"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Parts, LoadingScreen,
                         ::testing::Values(Parts{true, true}, Parts{false, true}, Parts{true, false}, Parts{false, false}),
                         [](const auto& _info) {
                             // The parts make up the test's name, which has to be unique and free
                             // of spaces: {true, false} becomes "LabelNoBar".
                             return std::string(_info.param.label ? "Label" : "NoLabel") + (_info.param.bar ? "Bar" : "NoBar");
                         });

TEST_F(LoadingScreen, AnUnknownSceneIsReportedAndNothingLoads) {
    // Boot succeeds even with a wrong name, since the next scene is looked up only when the screen
    // starts its load.
    Boot("Nowhere", {true, true});
    engine::LogCapture log;
    // Five frames go well past frame 2, in which a load would start.
    for (int i = 0; i < 5; ++i) engine.Step(kDt);
    EXPECT_TRUE(log.Contains("no scene named \"Nowhere\""));
    EXPECT_EQ(engine.activeScene().name(), "Start");
    // The label was never written: a load that had started would show at least "0%".
    EXPECT_EQ(Label(), "");
}

struct TextCase {
    float value;
    const char* text;
};
class ProgressText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgressText, CutsTheShownValueTowardZero) {
    EXPECT_EQ(StartLoadingScreen::ProgressText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressText,
                         ::testing::Values(TextCase{0.0f, "0%"}, TextCase{0.099f, "9%"}, TextCase{0.3f, "30%"},
                                           TextCase{0.499f, "49%"}, TextCase{0.7f, "70%"}, TextCase{0.9999f, "99%"},
                                           TextCase{1.0f, "100%"}));

// The game's own start scene.
class StartToMain : public ::testing::Test {
protected:
    // Screen size, settings store and save state live outside any engine, so each test sets them
    // before it builds one.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
    // Lists the paths in visiting order, so comparing two lists also compares the order of the
    // objects.
    static std::vector<std::string> Names(engine::Engine& _engine) {
        std::vector<std::string> out;
        _engine.VisitAll([&](engine::GameObject& _g) { out.push_back(_g.Path()); });
        return out;
    }
};

TEST_F(StartToMain, TheLoadingScreenShowsTheRealLoadUntilMainReplacesIt) {
    std::vector<std::string> stepped;
    float draw = 0.0f;
    {
    engine::Random::Seed(5);
    engine::Engine engine;
    scenes::RegisterScenes(engine);
    ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
    ASSERT_NE(engine.Find(scenes::kLoadingPercent), nullptr) << "the first frame shows the loading screen";

    std::vector<float> targets;
    std::vector<std::string> labels;
    float shown = 0.0f;
    int frames = 0;
    while (engine.activeScene().name() == scenes::kStartScene && frames < 30) {
        engine.Step(kDt);
        ++frames;
        if (engine.activeScene().name() != scenes::kStartScene) break;
        auto* s = engine.FindFirstActive<StartLoadingScreen>();
        ASSERT_NE(s, nullptr);
        const std::string label = engine.Find(scenes::kLoadingPercent)->GetComponent<engine::Text>()->text;
        const float fill = engine.Find(scenes::kLoadingBar)->GetComponent<engine::Image>()->fillAmount;
        EXPECT_LE(s->CurrentValueProgress(), s->TargetValueProgress()) << "frame " << frames;
        EXPECT_LE(s->CurrentValueProgress() - shown, StartLoadingScreen::kMaxStep + 1e-6f);
        EXPECT_EQ(label, StartLoadingScreen::ProgressText(s->CurrentValueProgress()));
        EXPECT_FLOAT_EQ(fill, s->CurrentValueProgress());
        // The drawn cup fills with coffee as the bar does.
        const engine::GameObject* coffee = engine.Find("loading_coffee");
        ASSERT_NE(coffee, nullptr);
        EXPECT_FLOAT_EQ(coffee->GetComponent<engine::Image>()->fillAmount, s->CurrentValueProgress()) << "frame " << frames;
        shown = s->CurrentValueProgress();
        if (frames >= 2) targets.push_back(s->TargetValueProgress());
        labels.push_back(label);
    }
    // The routine starts the load in frame 2; one step a frame, each a quarter of the build, the last
    // at the end of frame 5. The label climbs ten points a frame from frame 3 to 100 %, which stays
    // on screen for a frame before "Main" replaces the loading screen.
    ASSERT_GE(targets.size(), 4u);
    EXPECT_EQ(std::vector<float>(targets.begin(), targets.begin() + 4), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(labels, (std::vector<std::string>{"0%", "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%",
                                                "90%", "100%"}));
    EXPECT_EQ(frames, 13);
    ASSERT_EQ(engine.activeScene().name(), scenes::kMainScene);
    EXPECT_EQ(engine.Find(scenes::kLoadingScreen), nullptr);
    engine.Step(kDt);
    EXPECT_NE(engine.FindFirstActive<GameManager>(), nullptr);
    stepped = Names(engine);
    draw = engine::Random::Value();
    // Play opens from the loading screen's cream: a curtain over everything that takes no touches
    // and is gone within half a second.
    engine::GameObject* curtain = engine.Find("ui_curtain");
    ASSERT_TRUE(curtain && curtain->activeInHierarchy());
    EXPECT_GT(curtain->GetComponent<engine::Image>()->color.a, 0.8f);
    EXPECT_FALSE(curtain->GetComponent<engine::Image>()->raycastTarget);
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_FALSE(curtain->activeInHierarchy());
    }

    // The same scene, object for object, as one built at once.
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    engine::Random::Seed(5);
    engine::Engine plain;
    scenes::RegisterScenes(plain);
    ASSERT_TRUE(plain.LoadScene(scenes::kStartScene));
    ASSERT_TRUE(plain.LoadScene(scenes::kMainScene));
    plain.Step(kDt);
    EXPECT_EQ(Names(plain), stepped);
    EXPECT_EQ(engine::Random::Value(), draw) << "the build draws the same random numbers";
}

}  // namespace

}  // namespace loading_screen_test
