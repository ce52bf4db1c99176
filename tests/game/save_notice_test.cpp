// The scene tells the player when progress stops being saved: the notification banner, once per
// failure, again only after saving has worked in between.
#include "scene/SaveNotice.h"
#include "scene/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/platform/Screen.h"
#include "engine/storage/SettingsOverlay.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SaveState = engine::SettingsStore::SaveState;

// A store whose save state the test sets (a failing one keeps its writes, as a full disk does).
class StateStore final : public engine::OverlaySettingsStore {
public:
    SaveState state = SaveState::Saving;
    bool Commit() override {
        if (state != SaveState::Saving) return false;
        overlay().MarkCommitted();
        return true;
    }
    SaveState saveState() const override { return state; }
};

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<StateStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
    std::vector<std::string> Notifications() const {
        std::vector<std::string> out;
        for (const auto& r : trace.Of("notification")) out.push_back(r.value("text", ""));
        return out;
    }
    engine::TraceCapture trace;
    std::shared_ptr<StateStore> store;
};

TEST_F(SaveNoticeTest, TheBannerShowsOncePerFailureOfSaving) {
    engine::Engine e;
    scenes::RegisterScenes(e);
    ASSERT_TRUE(e.LoadScene(scenes::kStartScene));
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) e.Step(1.0f / 60.0f);
    };
    steps(30);
    ASSERT_EQ(e.activeScene().name(), scenes::kMainScene);
    EXPECT_TRUE(Notifications().empty());

    struct Phase {
        SaveState state;
        size_t notificationsAfter;
    };
    const Phase phases[] = {
        {SaveState::Failing, 1},     // the disk fills up: told once
        {SaveState::Failing, 1},     // still full: not again
        {SaveState::Saving, 1},      // room again
        {SaveState::MemoryOnly, 2},  // saving stops again: told again
    };
    for (const Phase& p : phases) {
        store->state = p.state;
        steps(90);
        EXPECT_EQ(Notifications().size(), p.notificationsAfter);
    }
    ASSERT_FALSE(Notifications().empty());
    EXPECT_TRUE(Notifications()[0] == scenes::kSaveNoticeEng || Notifications()[0] == scenes::kSaveNoticeRus)
        << Notifications()[0];
}

}  // namespace
