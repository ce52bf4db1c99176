// Every label of the loading screen and of the scene "Main" (every screen and window, shown or not,
// the save notice and the turn-your-phone picture) is set at one of the type scale's sizes: words of
// one kind read the same size on every screen, and a new label with a size of its own shows here.
#include "framework/save/SaveManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace type_scale_test {
namespace {

namespace T = MainLayout::type;
constexpr std::array kScale{T::kDisplay, T::kTitle, T::kHeading, T::kBody, T::kCaption, T::kSmall, T::kFigure};

// The labels of the loaded scenes whose size is not on the scale ("path: size").
std::vector<std::string> OffTheScale(const engine::Engine& _e) {
    std::vector<std::string> off;
    _e.VisitAll([&](engine::GameObject& _go) {
        if (const auto* text = _go.GetComponent<engine::Text>())
            if (std::find(kScale.begin(), kScale.end(), text->fontSize) == kScale.end())
                off.push_back(fmt::format("{}: {}", _go.Path(), text->fontSize));
    });
    return off;
}

size_t CountLabels(const engine::Engine& _e) {
    size_t n = 0;
    _e.VisitAll([&](engine::GameObject& _go) { n += _go.GetComponent<engine::Text>() ? 1 : 0; });
    return n;
}

TEST(TypeScale, EveryLabelOfEveryScreenAndWindowTakesOneOfItsSizes) {
    auto store = std::make_shared<engine::MemorySettingsStore>();
    engine::PlayerPrefs::Install(store);
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    {
        engine::Engine game;
        scenes::RegisterScenes(game);
        ASSERT_TRUE(game.LoadScene(scenes::kStartScene));
        game.Step(0.05f);
        EXPECT_GT(CountLabels(game), 0u);
        for (const std::string& label : OffTheScale(game)) ADD_FAILURE() << "loading: " << label;
        for (int i = 0; i < 30 && game.activeScene().name() != scenes::kMainScene; ++i) game.Step(0.05f);
        ASSERT_EQ(game.activeScene().name(), scenes::kMainScene);
        game.Step(0.05f);
        EXPECT_GT(CountLabels(game), 50u);  // every screen and window is built, shown or not
        for (const std::string& label : OffTheScale(game)) ADD_FAILURE() << label;
    }
    Brelk::Save::SaveManager::ResetSharedStateForTests();
}

}  // namespace
}  // namespace type_scale_test
