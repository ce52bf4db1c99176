// The colour-blind help as the player sees it, drawn offscreen at a phone's size: with the help on, the
// target cup's layers, the bottles on the rack and the shelves and the machine's buttons carry their
// drinks' symbols, and the room around them is drawn as before. CAFE_TEST_PICTURES=folder writes the
// two pictures there (colour_help_off.png, colour_help_on.png) to look at.
#include "frontend/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Picture {
    frontend::RgbaImage image;
    engine::Vec2 target, milk, shelfSyrup, buttonMilk, wall;
};

// The game on day 7 (a full rack) with the help on or off, after its first cup has come in.
Picture Draw(bool _help) {
    auto store = std::make_shared<engine::MemorySettingsStore>();
    store->SetInt("cafe_CurrentLevel", 7);
    store->SetInt("cafe_AdsConsent", 1);
    store->SetInt("cafe_ColourHelp", _help ? 1 : 0);
    store->Commit();
    engine::PlayerPrefs::Install(store);
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Random::Seed(3);

    Picture p;
    frontend::Window window;
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = 390;
    o.height = 844;
    o.keepPrograms = false;
    if (!window.Open(o)) return p;
    {
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        while (engine.time().unscaledTime < 3.0) engine.Step(1.0f / 30.0f);
        window.Render(engine);
        p.image = window.ReadPicture();
        const engine::Camera* cam = engine::Camera::main();
        GameManager* gm = engine.FindFirstActive<GameManager>();
        BottleManager* rack = engine.FindFirstActive<BottleManager>();
        auto at = [&](const engine::Vec3& _world) {
            const engine::Vec3 s = cam->WorldToScreenPoint(_world);
            return engine::Vec2{s.x, s.y};
        };
        if (cam && gm && rack) {
            const engine::Transform& cup = gm->targetCoffee->transform();
            p.target = at(cup.TransformPoint({0, 0.3f * gm->targetCoffee->height, 0}));
            p.milk = at(rack->milks[0]->transform().position() + engine::Vec3(0, 0.3f, 0));
            p.shelfSyrup = at(rack->syrups[1]->transform().position() + engine::Vec3(0, 0.3f, 0));
            p.buttonMilk = at(rack->buttonMilk->transform().position());
            p.wall = at({-2.8f, 6.2f, 2.0f});
        }
        engine.Quit();
    }
    window.Close();
    if (const char* dir = std::getenv("CAFE_TEST_PICTURES"))
        frontend::WritePng(std::string(dir) + (_help ? "/colour_help_on.png" : "/colour_help_off.png"), p.image);
    return p;
}

// How many pixels of the square of side 2 half + 1 around `_at` differ between the two pictures by more
// than a faint shade (a sum of channel differences over 60).
int Changed(const Picture& _a, const Picture& _b, engine::Vec2 _at, int _half) {
    int changed = 0;
    for (int y = static_cast<int>(_at.y) - _half; y <= static_cast<int>(_at.y) + _half; ++y)
        for (int x = static_cast<int>(_at.x) - _half; x <= static_cast<int>(_at.x) + _half; ++x) {
            const auto p = _a.image.At(x, y), q = _b.image.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++changed;
        }
    return changed;
}

TEST(ColourHelpOffscreen, TheHelpPrintsSymbolsOnTheDrinksAndLeavesTheRoomAlone) {
    engine::LogCapture log;
    const Picture off = Draw(false);
    const Picture on = Draw(true);
    ASSERT_FALSE(off.image.empty());
    ASSERT_FALSE(on.image.empty());
    EXPECT_FALSE(log.Contains("GL error"));
    // The same scene: the same places.
    ASSERT_NEAR(off.target.x, on.target.x, 0.5f);
    ASSERT_GT(on.target.x, 0.0f);

    constexpr int kHalf = 6;  // a 13 x 13 pixel square
    const int square = (2 * kHalf + 1) * (2 * kHalf + 1);
    struct Place {
        const char* what;
        engine::Vec2 at;
    } drinks[] = {{"target cup", on.target}, {"milk bottle", on.milk}, {"shelf syrup", on.shelfSyrup},
                  {"milk button", on.buttonMilk}};
    for (const Place& p : drinks) EXPECT_GT(Changed(off, on, p.at, kHalf), square / 10) << p.what << " shows no symbol";
    EXPECT_EQ(Changed(off, on, on.wall, kHalf), 0) << "the wall changed";
}

}  // namespace
