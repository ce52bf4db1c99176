// The cup designs and the room as a phone (390 x 844) shows them, in both languages: on the shop's
// shelf each design wears its own colours, open or locked; the locked look is a dim preview of the
// design, not one grey for all; on the machine the playing cup wears the chosen design; the room of
// the first day shows its wall, not the shelf's shadow; the stickers show whole in the menu. The
// pictures are also written to the tests' scratch folder ("looks/"), to be looked at.
#include "frontend/Capture.h"
#include "frontend/Window.h"

#include "PixelProbe.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Rect.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "progression/shop/ShopManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cup_looks_offscreen_test {

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Where a renderer's mesh shows: the screen rectangle around the middle of its front, a share
// `_wide` of its width and the band `_from`.._to of its height.
engine::Rect FrontOf(const engine::Camera& _camera, const engine::MeshRenderer& _r, float _wide, float _from, float _to) {
    const engine::MeshFilter* filter = _r.gameObject().GetComponent<engine::MeshFilter>();
    const engine::Bounds b = filter && filter->mesh() ? filter->mesh()->bounds() : engine::Bounds{};
    const engine::Transform& t = _r.transform();
    const engine::Vec3 c = b.center(), e = b.extents();
    const engine::Vec3 lo = _camera.WorldToScreenPoint(
        t.TransformPoint({c.x - e.x * _wide, b.min.y + (b.max.y - b.min.y) * _from, b.min.z}));
    const engine::Vec3 hi = _camera.WorldToScreenPoint(
        t.TransformPoint({c.x + e.x * _wide, b.min.y + (b.max.y - b.min.y) * _to, b.min.z}));
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

// The screen rectangle over a piece of the plane through a cup's axis, facing the camera: x and y in
// the cup's own units (its base at y = 0).
engine::Rect AxisArea(const engine::Camera& _camera, const engine::Transform& _cup, float _x0, float _x1, float _y0, float _y1) {
    const engine::Vec3 lo = _camera.WorldToScreenPoint(_cup.TransformPoint({_x0, _y0, 0.0f}));
    const engine::Vec3 hi = _camera.WorldToScreenPoint(_cup.TransformPoint({_x1, _y1, 0.0f}));
    return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
}

probe::Mean MeanIn(const frontend::RgbaImage& _img, const engine::Rect& _r) {
    probe::Mean m;
    int n = 0;
    for (int y = static_cast<int>(_r.yMin()); y < static_cast<int>(_r.yMax()); ++y)
        for (int x = static_cast<int>(_r.xMin()); x < static_cast<int>(_r.xMax()); ++x) {
            const auto p = _img.At(x, y);
            m.r += p.r / 255.0f;
            m.g += p.g / 255.0f;
            m.b += p.b / 255.0f;
            ++n;
        }
    if (n) m = {m.r / static_cast<float>(n), m.g / static_cast<float>(n), m.b / static_cast<float>(n)};
    return m;
}

// Pixels of `_r` that differ between the pictures by more than `_by` (summed over red, green, blue).
int Differing(const frontend::RgbaImage& _a, const frontend::RgbaImage& _b, const engine::Rect& _r, int _by = 30) {
    int n = 0;
    for (int y = static_cast<int>(_r.yMin()); y < static_cast<int>(_r.yMax()); ++y)
        for (int x = static_cast<int>(_r.xMin()); x < static_cast<int>(_r.xMax()); ++x) {
            const auto p = _a.At(x, y), q = _b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > _by) ++n;
        }
    return n;
}

float Brightness(const probe::Mean& _m) { return (_m.r + _m.g + _m.b) / 3.0f; }

class CupLooks : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        previousLanguage = engine::Device::systemLanguage();
        engine::Device::SetSystemLanguage(GetParam());
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 390;
        o.height = 844;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Device::SetSystemLanguage(previousLanguage);
    }
    void Boot(int _day, bool _allOpen) {
        const std::string prefix = scenes::kSaveProject;
        store->SetInt(prefix + "CurrentLevel", _day);
        if (_allOpen)
            for (int i = 1; i < 8; ++i) store->SetInt(prefix + ShopManager::ItemKey(i), 1);
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
        Run(60);
        shop = engine.FindFirstActive<ShopManager>();
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->items.size(), 8u);
    }
    void Run(int _frames) {
        for (int i = 0; i < _frames; ++i) engine.Step(kDt);
    }
    // The frame after `_frames` more, drawn twice: the first drawing of a scene has no shadows yet.
    frontend::RgbaImage Picture(int _frames) {
        Run(_frames);
        window.Render(engine);
        window.Render(engine);
        return window.ReadPicture();
    }
    void Keep(const frontend::RgbaImage& _picture, const std::string& _name) {
        const char* tmp = std::getenv("CAFE_TEST_TMP");
        const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "looks";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(frontend::WritePng((dir / (_name + "_" + GetParam() + ".png")).string(), _picture));
    }
    void Click(const char* _name) {
        engine::GameObject* go = engine.Find(_name);
        ASSERT_TRUE(go && go->activeInHierarchy()) << _name;
        ASSERT_TRUE(go->GetComponent<engine::Button>()->Click()) << _name;
    }
    // The shop open from the menu, the camera at the shelf.
    frontend::RgbaImage OpenShop() {
        Click(MainLayout::kButtonMenu);
        Run(60);
        Click("button_cup_shop");
        return Picture(120);
    }
    // The mean colour of each design's front on the shelf, over the band `_from`.._to of its height.
    std::vector<probe::Mean> DesignColours(const frontend::RgbaImage& _shelf, float _from = 0.2f, float _to = 0.75f) {
        std::vector<probe::Mean> means;
        for (const auto& item : shop->items)
            means.push_back(MeanIn(_shelf, FrontOf(*engine::Camera::main(), *item.meshFront, 0.5f, _from, _to)));
        return means;
    }

    std::string previousLanguage;
    std::shared_ptr<engine::MemorySettingsStore> store;
    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    ShopManager* shop = nullptr;
};

// Pairs of designs (from `_first` on) whose colours are closer than `_margin`.
std::vector<std::string> Alike(const std::vector<probe::Mean>& _means, float _margin, size_t _first = 0) {
    std::vector<std::string> alike;
    for (size_t i = _first; i < _means.size(); ++i)
        for (size_t j = i + 1; j < _means.size(); ++j)
            if (_means[i].DistanceTo(_means[j]) < _margin)
                alike.push_back(std::to_string(i) + "~" + std::to_string(j) + " (" +
                                std::to_string(_means[i].DistanceTo(_means[j])) + ")");
    return alike;
}

std::string Join(const std::vector<std::string>& _v) {
    std::string s;
    for (const std::string& x : _v) s += x + " ";
    return s;
}

TEST_P(CupLooks, EveryDesignOnTheShelfWearsItsOwnColours) {
    Boot(6, true);
    const frontend::RgbaImage shelf = OpenShop();
    Keep(shelf, "shop_open");
    const std::vector<probe::Mean> open = DesignColours(shelf);
    const std::vector<std::string> alike = Alike(open, 0.1f);
    EXPECT_TRUE(alike.empty()) << "designs alike on the shelf: " << Join(alike);
}

TEST_P(CupLooks, LockedDesignsShowADimPreviewOfEachDesign) {
    Boot(6, true);
    const frontend::RgbaImage openShelf = OpenShop();
    const std::vector<probe::Mean> open = DesignColours(openShelf, 0.08f, 0.3f);  // below the lock
    for (size_t i = 1; i < shop->items.size(); ++i) shop->items[i].IsOpen = false;
    for (size_t i = 1; i < shop->items.size(); ++i)
        for (engine::MeshRenderer* r : {shop->items[i].meshBack.Get(), shop->items[i].meshFront.Get()})
            r->SetSharedMaterial(shop->lockedView);
    const frontend::RgbaImage shelf = Picture(1);
    Keep(shelf, "shop_locked");
    const std::vector<probe::Mean> locked = DesignColours(shelf);
    const std::vector<std::string> alike = Alike(locked, 0.03f, 1);
    EXPECT_TRUE(alike.empty()) << "locked designs alike: " << Join(alike);
    const std::vector<probe::Mean> lockedLow = DesignColours(shelf, 0.08f, 0.3f);
    for (size_t i = 1; i < locked.size(); ++i) {
        EXPECT_LT(Brightness(lockedLow[i]), Brightness(open[i]) * 0.8f) << "locked design " << i << " is not dimmed";
        EXPECT_GT(Brightness(lockedLow[i]), 0.08f) << "locked design " << i << " is black";
    }
}

// The playing cup under the machine in each design, its front shown as when the cup is done (the
// cappuccino cup on its saucer).
TEST_P(CupLooks, ThePlayingCupWearsTheChosenDesign) {
    constexpr int kOnASaucer = 4;
    Boot(6, true);
    Run(240);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_TRUE(gm && gm->currentCoffee);
    CoffeeController* cup = gm->currentCoffee.Get();
    engine::MeshRenderer* front = shop->frontSideCup->gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(front, nullptr);
    std::vector<probe::Mean> worn;
    for (int i = 0; i < 8; ++i) {
        shop->SelectItem(i);
        shop->SetCup();
        front->SetMaterial(cup->normalMaterial);
        const frontend::RgbaImage picture = Picture(1);
        Keep(picture, "cup_" + std::to_string(i));
        worn.push_back(MeanIn(picture, FrontOf(*engine::Camera::main(), *front, 0.5f, 0.2f, 0.75f)));
        // Its far half shows whole (a design wider than the machine's bay sank into the machine, which
        // hid the middle of the far half, a dark stripe down the cup seen through its front).
        front->gameObject().SetActive(false);
        const frontend::RgbaImage farHalf = Picture(0);
        engine::GameObject& back = shop->backSideCup->gameObject();
        back.SetActive(false);
        const frontend::RgbaImage noCup = Picture(0);
        back.SetActive(true);
        front->gameObject().SetActive(true);
        const engine::Rect middle = FrontOf(*engine::Camera::main(), *back.GetComponent<engine::MeshRenderer>(), 0.3f, 0.3f, 0.7f);
        EXPECT_GT(Differing(farHalf, noCup, middle), 0.8f * middle.width * middle.height) << "design " << i << "'s far half is hidden";
        if (i == kOnASaucer) {
            // Its saucer shows beside its foot, on the side away from the handle.
            const engine::Rect plate = AxisArea(*engine::Camera::main(), back.transform(), -0.6f, -0.45f, 0.0f, 0.06f);
            EXPECT_GT(Differing(farHalf, noCup, plate), 0.5f * plate.width * plate.height) << "design " << i << " has no saucer";
        }
    }
    // Glass shows what is behind it: the two glass designs may look alike; every other pair may not.
    const std::vector<std::string> alike = Alike(worn, 0.07f);
    std::vector<std::string> opaqueAlike;
    for (const std::string& a : alike)
        if (a.rfind("1~6", 0) != 0) opaqueAlike.push_back(a);
    EXPECT_TRUE(opaqueAlike.empty()) << "designs alike on the machine: " << Join(opaqueAlike);
}

// The playing cup a third full of coffee in each design, while it is poured and when it is done: where a
// design is clear glass, the machine's bay shows through the far half above the drink and the drink
// through the front, as a painted design hides them.
TEST_P(CupLooks, GlassShowsWhatIsBehindIt) {
    if (std::string(GetParam()) != "English") GTEST_SKIP() << "the cups look the same in every language";
    Boot(6, true);
    Run(240);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_TRUE(gm && gm->currentCoffee);
    CoffeeController* cup = gm->currentCoffee.Get();
    engine::MeshRenderer* front = shop->frontSideCup->gameObject().GetComponent<engine::MeshRenderer>();
    engine::MeshRenderer* back = shop->backSideCup->gameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(front && back);
    const engine::Camera& camera = *engine::Camera::main();
    // A third of the cup poured, then the same drink in every design.
    gm->SetIsTapCoffee(true);
    for (int f = 0; f < 600 && (cup->CoffeeLayers().empty() || cup->CoffeeLayers().back().endPercent < 35); ++f) Run(1);
    gm->SetIsTapCoffee(false);
    ASSERT_FALSE(cup->CoffeeLayers().empty());
    ASSERT_LT(cup->CoffeeLayers().back().endPercent, 45);
    constexpr bool kClear[8] = {false, true, false, false, false, false, true, false};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("design " + std::to_string(i));
        shop->SelectItem(i);
        shop->SetCup();
        const frontend::RgbaImage pouring = Picture(1);
        Keep(pouring, "pouring_" + std::to_string(i));
        back->gameObject().SetActive(false);
        const frontend::RgbaImage noBack = Picture(0);
        back->gameObject().SetActive(true);
        // Above the drink, beside the stream (the jar's straw stands on its other side).
        const engine::Rect above = AxisArea(camera, back->transform(), -0.3f, -0.08f, 0.5f, 0.7f);
        const float aboveArea = above.width * above.height;
        ASSERT_GT(aboveArea, 50.0f);
        const int hidden = Differing(pouring, noBack, above, 60);
        if (kClear[i]) EXPECT_LT(hidden, 0.25f * aboveArea) << "the glass's far half hides the bay behind it";
        else EXPECT_GT(hidden, 0.8f * aboveArea) << "the far half lets the bay show through";
    }
    // Done and leaving: the front and the sides shown.
    cup->ShowHidenSides();
    Run(60);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("design " + std::to_string(i));
        shop->SelectItem(i);
        shop->SetCup();
        front->SetMaterial(cup->normalMaterial);
        const frontend::RgbaImage done = Picture(1);
        Keep(done, "done_" + std::to_string(i));
        front->gameObject().SetActive(false);
        const frontend::RgbaImage noFront = Picture(0);
        front->gameObject().SetActive(true);
        front->SetMaterial(cup->transparentMaterial);
        // The drink's lower part, seen through the front.
        const engine::Rect drink = AxisArea(camera, front->transform(), -0.2f, 0.2f, 0.06f, 0.2f);
        const float drinkArea = drink.width * drink.height;
        const int covered = Differing(done, noFront, drink, 60);
        if (kClear[i]) EXPECT_LT(covered, 0.4f * drinkArea) << "the glass's front hides the drink";
        else EXPECT_GT(covered, 0.8f * drinkArea) << "the front lets the drink show through";
    }
}

// The first day's game: the wall above the machine is lit, not under the shelves' shadows (points of
// the wall the sun's shadow darkens, against the same picture without it).
TEST_P(CupLooks, TheFirstDaysWallIsNotUnderTheShelvesShadows) {
    Boot(1, false);
    const frontend::RgbaImage shadowed = Picture(180);
    Keep(shadowed, "game_day1");
    engine::Light* sun = nullptr;
    for (engine::Light* l : engine.FindAllActive<engine::Light>())
        if (l->shadows != engine::LightShadows::None) sun = l;
    ASSERT_NE(sun, nullptr);
    sun->shadows = engine::LightShadows::None;
    const frontend::RgbaImage unshadowed = Picture(0);
    const engine::Camera* camera = engine::Camera::main();
    int dark = 0, all = 0;
    for (float x = -1.6f; x <= 1.6f; x += 0.2f)
        for (float y = 3.3f; y <= 7.3f; y += 0.2f) {
            const engine::Vec2 p(camera->WorldToScreenPoint({x, y, 2.1f}));
            if (p.x < 2 || p.y < 2 || p.x >= static_cast<float>(shadowed.width - 2) || p.y >= static_cast<float>(shadowed.height - 2)) continue;
            ++all;
            if (Brightness(probe::MeanAround(shadowed, p, 1)) < 0.85f * Brightness(probe::MeanAround(unshadowed, p, 1))) ++dark;
        }
    ASSERT_GT(all, 100);
    EXPECT_LT(dark * 6, all) << dark << " of " << all << " points of the wall are in the sun's shadow";
}

// Every sticker, bought, shows whole in the menu's view and in the room view, clear of the picture's
// edges.
TEST_P(CupLooks, TheStickersShowWholeInTheMenuAndTheRoomView) {
    const std::string prefix = scenes::kSaveProject;
    store->SetInt(prefix + "ImproveStikers", 100);
    store->SetInt(prefix + "ImproveFurniture", 100);  // the pieces too, for the pictures
    Boot(5, false);
    Click(MainLayout::kButtonMenu);
    SpawnerImprovementObjects* stickers = nullptr;
    for (SpawnerImprovementObjects* line : engine.FindAllActive<SpawnerImprovementObjects>())
        if (!line->objects.empty() && line->objects[0].showingObj->Name().rfind("sticker", 0) == 0) stickers = line;
    ASSERT_NE(stickers, nullptr);
    for (SpawnerImprovementObjects* line : engine.FindAllActive<SpawnerImprovementObjects>())
        for (const auto& step : line->objects)
            EXPECT_FLOAT_EQ(step.showingObj->transform().localScale().x, 1.0f) << step.showingObj->Name() << " popped at the load";
    CameraController* camera = engine.FindFirstActive<CameraController>();
    ASSERT_NE(camera, nullptr);
    for (const bool room : {false, true}) {
        if (room) camera->MoveToView();
        const frontend::RgbaImage picture = Picture(90);
        Keep(picture, room ? "room_stickers" : "menu_stickers");
        const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height), margin = 0.04f * w;
        for (const auto& step : stickers->objects) {
            engine::GameObject* quad = step.showingObj->FindChild("picture");
            ASSERT_NE(quad, nullptr);
            const engine::Bounds b = quad->GetComponent<engine::MeshFilter>()->mesh()->bounds();
            for (const float x : {b.min.x, b.max.x})
                for (const float z : {b.min.z, b.max.z}) {
                    const engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(quad->transform().TransformPoint({x, 0, z}));
                    EXPECT_TRUE(p.x >= margin && p.x <= w - margin && p.y >= margin && p.y <= h - margin)
                        << step.showingObj->Name() << (room ? " in the room view" : " in the menu") << " at (" << p.x << ", "
                        << p.y << ") is cut or at the edge";
                }
        }
    }
}

// Every purchase of both lines pops its piece in and bursts plainly in the menu: 0.3 s in, a good
// part of the picture is the burst's, clearly apart from what is behind it.
TEST_P(CupLooks, EveryPurchaseBurstsPlainlyInTheMenu) {
    Boot(5, false);
    Click(MainLayout::kButtonMenu);
    Picture(90);
    const float screen = static_cast<float>(window.pictureWidth() * window.pictureHeight());
    const engine::Rect all{0, 0, static_cast<float>(window.pictureWidth()), static_cast<float>(window.pictureHeight())};
    for (SpawnerImprovementObjects* line : engine.FindAllActive<SpawnerImprovementObjects>())
        for (size_t step = 0; step < line->objects.size(); ++step) {
            line->AddLevel();
            // The piece pops in with its burst: a little smaller at first, whole soon after.
            engine::Transform& piece = line->objects[step].showingObj->transform();
            Run(3);
            EXPECT_LT(piece.localScale().x, 0.95f) << line->key << " step " << step << " does not pop";
            const frontend::RgbaImage burst = Picture(15);
            Keep(burst, "burst_" + line->key + "_" + std::to_string(step));
            line->objects[step].effect->Stop();
            const frontend::RgbaImage after = Picture(0);
            const int plain = Differing(burst, after, all, 150);
            EXPECT_GT(static_cast<float>(plain), 0.015f * screen)
                << line->key << " step " << step << ": " << plain << " pixels of the burst stand out";
            Run(60);
            EXPECT_FLOAT_EQ(piece.localScale().x, 1.0f) << line->key << " step " << step;
        }
}

INSTANTIATE_TEST_SUITE_P(Languages, CupLooks, ::testing::Values("English", "Russian"),
                         [](const auto& _info) { return std::string(_info.param); });

}  // namespace

}  // namespace cup_looks_offscreen_test
