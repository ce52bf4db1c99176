// The menu as a phone of each shape shows it: on a tall screen the top bar, the title and the cup
// shelf each keep their own rows of the picture (the cups stand under the title, not behind the plates
// or the words), while the machine still shows above the improvement cards; a screen that grows taller
// while the menu is shown is framed again.
#include "framework/notch/SafeAreaSimulation.h"
#include "framework/save/SaveManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/GameScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace menu_framing_test {
namespace {

constexpr float kDt = 0.05f;
namespace L = MainLayout;
namespace M = MainLayout::menu;
constexpr const char* kTitle = "ui_root/screen_menu/safe_area/title";

struct Phone {
    const char* what;
    int width, height;     // pixels
    float notch, homeBar;  // pixels outside the safe area at the top and the bottom
    bool tall;             // taller than 9:16
};

void PrintTo(const Phone& _p, std::ostream* _os) {
    *_os << _p.what;
}

class MenuFraming : public ::testing::TestWithParam<Phone> {
protected:
    void Start(const Phone& _phone) {
        engine::Screen::SetSize(_phone.width, _phone.height);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);  // every design can be on the shelf
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        game = std::make_unique<engine::Engine>();
        Brelk::Notch::SimulateSafeArea(
            *game, {0, _phone.homeBar, static_cast<float>(_phone.width), _phone.height - _phone.notch - _phone.homeBar},
            _phone.width, _phone.height);
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Steps(40);  // the day's first cup on the tray
        auto* screen = game->FindFirstActive<GameScreen>();
        ASSERT_NE(screen, nullptr);
        screen->ButtonMenu();
        Steps(30);  // the camera at rest, the fades done
        ASSERT_NE(game->Find(L::kMenuScreen), nullptr);
    }
    void TearDown() override {
        game.reset();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
    }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }

    // The highest pixel row anything drawn on the cup shelf reaches in the main camera's picture.
    float ShelfTop() const {
        const engine::Camera* camera = engine::Camera::main();
        const engine::GameObject* shelf = game->Find("cup_shelf");
        float top = -std::numeric_limits<float>::infinity();
        if (!camera || !shelf) return top;
        for (const engine::MeshRenderer* r : shelf->GetComponentsInChildren<engine::MeshRenderer>()) {
            const auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
            if (!filter || !filter->mesh()) continue;
            const engine::Bounds b = filter->mesh()->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vec3 local{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                         corner & 4 ? b.max.z : b.min.z};
                top = std::max(top, camera->WorldToScreenPoint(r->transform().TransformPoint(local)).y);
            }
        }
        return top;
    }
    // The lowest pixel row of the named element.
    float Bottom(const std::string& _name) const {
        const engine::GameObject* go = game->Find(_name);
        const auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->PixelRect().yMin() : std::numeric_limits<float>::quiet_NaN();
    }
    float Top(const std::string& _name) const {
        const engine::GameObject* go = game->Find(_name);
        const auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        return rect ? rect->PixelRect().yMax() : std::numeric_limits<float>::quiet_NaN();
    }
    // The machine's lamps, the top of its face, in the picture.
    float LampsY() const {
        const engine::Camera* camera = engine::Camera::main();
        return camera ? camera->WorldToScreenPoint({0.0f, L::kLampY, L::kLampZ}).y : 0.0f;
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
};

TEST_P(MenuFraming, KeepsTheBarTheTitleAndTheShelfApartWithTheMachineAboveTheCards) {
    const Phone& phone = GetParam();
    Start(phone);
    ASSERT_FALSE(HasFatalFailure());
    const float title = Bottom(kTitle);
    ASSERT_FALSE(std::isnan(title));
    // The title stands below the top bar's plates and beside the settings button.
    for (const char* plate : {"ui_root/top_bar/money_panel", "ui_root/top_bar/day_panel"})
        EXPECT_LT(Top(kTitle), Bottom(plate)) << plate;
    if (phone.tall) {
        const float shelf = ShelfTop();
        EXPECT_LT(shelf, title) << "the cups reach into the title";
        for (const char* over : {"ui_root/top_bar/money_panel", "ui_root/top_bar/day_panel", M::kButtonSettings})
            EXPECT_LT(shelf, Bottom(over)) << "the cups show behind " << over;
    }
    for (const char* card : {M::kButtonImproveFurniture, M::kButtonImproveStikers})
        EXPECT_GT(LampsY(), Top(card)) << "the machine's face is under " << card;
}

INSTANTIATE_TEST_SUITE_P(Phones, MenuFraming,
                         ::testing::Values(Phone{"9:16 with a status bar", 1080, 1920, 72, 0, false},
                                           Phone{"3:4 tablet", 1536, 2048, 48, 0, false},
                                           Phone{"9:19.5 with a notch and a home bar", 1170, 2532, 141, 102, true},
                                           Phone{"9:20 with a punch hole", 1080, 2400, 84, 0, true},
                                           Phone{"9:21 with a status bar", 1080, 2520, 84, 0, true}));

TEST_F(MenuFraming, FramesTheMenuAgainWhenTheScreenGrowsTaller) {
    Start({"9:16", 1080, 1920, 0, 0, false});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(ShelfTop(), Bottom(kTitle));  // at 9:16 the shelf reaches the title
    engine::Screen::SetSize(1080, 2400);
    Steps(2);
    EXPECT_LT(ShelfTop(), Bottom(kTitle));
}

}  // namespace
}  // namespace menu_framing_test
