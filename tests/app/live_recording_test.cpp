// Recording a person's input: touches and keys that reach the engine are written as named actions
// that replay through the same path.
#include "app/runner/InputDriver.h"
#include "app/runner/InputScript.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(LiveRecording, TouchesAndKeysBecomeNamedActions) {
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Engine engine;
    scenes::RegisterScenes(engine);
    engine.LoadScene(scenes::kStartScene);
    for (int i = 0; i < 30 && engine.activeScene().name() != scenes::kMainScene; ++i) engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);

    cafe::InputDriver driver(engine);
    std::ostringstream out;
    driver.RecordTo(&out);
    auto at = driver.ScreenPositionOf("button_coffee");
    ASSERT_TRUE(at);

    auto frame = [&] {
        const double start = engine.time().unscaledTime;
        engine.Step(1.0f / 60.0f);
        driver.ObserveLive(start);
    };
    engine::Input::BeginTouch(7, *at);  // what the window does for a finger or the mouse
    frame();
    engine::Input::PressKey(engine::KeyCode::Alpha3);
    frame();
    engine::Input::EndTouch(7);
    engine::Input::ReleaseKey(engine::KeyCode::Alpha3);
    frame();
    engine::Input::BeginTouch(8, {1, 1});  // over nothing with a name: left out
    frame();

    auto parsed = cafe::ParseInputScript(out.str());
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << out.str();
    ASSERT_EQ(parsed.actions.size(), 4u) << out.str();
    EXPECT_EQ(parsed.actions[0].verb, cafe::ScriptVerb::Down);
    EXPECT_EQ(parsed.actions[0].argument, "ui_button_coffee") << "the interface element over the 3D button";
    EXPECT_EQ(parsed.actions[1].verb, cafe::ScriptVerb::KeyDown);
    EXPECT_EQ(parsed.actions[2].verb, cafe::ScriptVerb::Up);
    EXPECT_EQ(parsed.actions[2].argument, "ui_button_coffee");
    EXPECT_EQ(parsed.actions[3].verb, cafe::ScriptVerb::KeyUp);
    EXPECT_LT(parsed.actions[0].seconds, parsed.actions[1].seconds);
    // The recorded name is touched where it lies, so the replay reaches the same button.
    EXPECT_TRUE(driver.ScreenPositionOf(parsed.actions[0].argument));
    Brelk::Save::SaveManager::ResetSharedStateForTests();
}
