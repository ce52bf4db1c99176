// The café room drawn offscreen with its improvements: a room with every step bought differs from
// the bare room where the pieces stand, from the menu's view and from the room view; and a
// particle burst draws where its particles are, and nothing once they have died. The pictures are
// also written to the tests' scratch folder ("room/"), to be looked at.
#include "frontend/Capture.h"
#include "frontend/Window.h"
#include "frontend/src/ParticleRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Rect.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "scene/MainImprovements.h"
#include "scene/Scenes.h"

#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace room_improvements_offscreen_test {

namespace {

constexpr float kDt = 1.0f / 60.0f;

frontend::WindowOptions Offscreen() {
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = 270;
    o.height = 480;
    o.keepPrograms = false;
    return o;
}

// Keeps the picture for a person to look at.
void Keep(const frontend::RgbaImage& _picture, const std::string& _name) {
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "room";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(frontend::WritePng((dir / (_name + ".png")).string(), _picture));
}

[[maybe_unused]] int Differing(const frontend::RgbaImage& _a, const frontend::RgbaImage& _b, const engine::Rect& _r) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(_r.yMin())); y < std::min(_a.height, static_cast<int>(_r.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(_r.xMin())); x < std::min(_a.width, static_cast<int>(_r.xMax())); ++x) {
            const auto p = _a.At(x, y), q = _b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
        }
    return n;
}

// A square of `_half` pixels about where a world point shows.
[[maybe_unused]] engine::Rect Around(const engine::Camera& _camera, const engine::Vec3& _world, float _half) {
    const engine::Vec3 p = _camera.WorldToScreenPoint(_world);
    return {p.x - _half, p.y - _half, 2 * _half, 2 * _half};
}

// The middle of a piece: the centre of the box around its meshes in the world.
engine::Vec3 Middle(engine::GameObject& _piece) {
    engine::Bounds world;
    for (engine::MeshFilter* f : _piece.GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (!f->mesh()) continue;
        const engine::Bounds b = f->mesh()->bounds();
        for (int i = 0; i < 8; ++i)
            world.Encapsulate(f->transform().TransformPoint({(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                                             (i & 4) ? b.max.z : b.min.z}));
    }
    return world.center();
}

// The real "Main" scene at day 5 (every line on sale), with the given levels of both lines stored
// before it loads; the camera at the menu's view or the room view.
class ImprovedRoom : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        ASSERT_TRUE(window.Open(Offscreen()));
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }

    // Loads the scene with both lines at the given levels, the menu up.
    void Boot(int _furniture, int _stikers) {
        const std::string prefix = scenes::kSaveProject;
        store->SetInt(prefix + "CurrentLevel", 5);
        store->SetInt(prefix + "ImproveFurniture", _furniture);
        store->SetInt(prefix + "ImproveStikers", _stikers);
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
        Run(30);
        camera = engine.FindFirstActive<CameraController>();
        ui = engine.FindFirstActive<Brelk::UI::UIManager>();
        ASSERT_TRUE(camera && ui);
        for (SpawnerImprovementObjects* line : engine.FindAllActive<SpawnerImprovementObjects>()) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        Brelk::UI::UIManager::ShowScreen(ui->mainScreen.Get());
    }
    // Shows or hides every step's piece.
    void ShowPieces(bool _shown) {
        for (SpawnerImprovementObjects* line : lines)
            for (const auto& step : line->objects)
                if (engine::GameObject* go = step.showingObj.Get()) go->SetActive(_shown);
    }
    void Run(int _frames) {
        for (int i = 0; i < _frames; ++i) engine.Step(kDt);
    }
    frontend::RgbaImage Picture(int _frames) {
        Run(_frames);
        window.Render(engine);
        return window.ReadPicture();
    }
    engine::Camera* MainCamera() { return engine.FindFirstActive<engine::Camera>(); }

    CameraController* camera = nullptr;
    Brelk::UI::UIManager* ui = nullptr;
    std::vector<SpawnerImprovementObjects*> lines;

    std::shared_ptr<engine::MemorySettingsStore> store;
    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
};

TEST_F(ImprovedRoom, EveryBoughtPieceChangesThePictureWhereItStands) {
    Boot(100, 100);
    for (SpawnerImprovementObjects* line : lines) ASSERT_TRUE(line->IsComplete());
    camera->MoveToMenu();
    const frontend::RgbaImage menu = Picture(90);
    Keep(menu, "improved_menu");
    if (engine::GameObject* view = engine.Find("screen_view")) Brelk::UI::UIManager::ShowScreen(view);
    camera->MoveToView();
    const frontend::RgbaImage room = Picture(90);
    Keep(room, "improved_room");
    ShowPieces(false);
    const frontend::RgbaImage bareRoom = Picture(1);
    Keep(bareRoom, "bare_room");
    const engine::Camera* roomCamera = MainCamera();
    ASSERT_NE(roomCamera, nullptr);
    // Where each piece stands in the room view, before the camera moves.
    struct Place {
        std::string name;
        engine::Rect room, menu;
    };
    std::vector<Place> places;
    for (SpawnerImprovementObjects* line : lines)
        for (const auto& step : line->objects)
            places.push_back({step.showingObj->Name(), Around(*roomCamera, Middle(*step.showingObj), 4), {}});
    camera->MoveToMenu();
    const frontend::RgbaImage bareMenu = Picture(90);
    Keep(bareMenu, "bare_menu");
    size_t i = 0;
    for (SpawnerImprovementObjects* line : lines)
        for (const auto& step : line->objects)
            places[i++].menu = Around(*MainCamera(), Middle(*step.showingObj), 4);

    for (const Place& p : places) {
        const int inMenu = Differing(menu, bareMenu, p.menu), inRoom = Differing(room, bareRoom, p.room);
        EXPECT_GT(inMenu + inRoom, 8) << p.name << " does not show where it stands";
    }
    // Elsewhere the pictures agree: the top left corner holds no piece.
    EXPECT_EQ(Differing(menu, bareMenu, {0, 0, 20, 20}), 0);
}

// Bought from the menu, each of the first pieces of both lines appears where the player sees it
// (the menu's cards and buttons hide little of it) with a burst that fills a good part of the screen.
TEST_F(ImprovedRoom, TheFirstPiecesAppearInSightOfTheMenuWithAPlainBurst) {
    Boot(0, 0);
    Brelk::Currency::CurrencyManager::Money()->AddWithoutAnimation(10000);
    camera->MoveToMenu();
    Picture(90);
    engine::GameObject* uiRoot = engine.Find("ui_root");
    ASSERT_NE(uiRoot, nullptr);
    const float screen = static_cast<float>(window.pictureWidth() * window.pictureHeight());
    const engine::Rect all{0, 0, static_cast<float>(window.pictureWidth()), static_cast<float>(window.pictureHeight())};
    const char* buttons[2] = {"button_improve_furniture", "button_improve_stikers"};
    for (int step = 0; step < 3; ++step) {
        for (size_t l = 0; l < 2; ++l) {
            SpawnerImprovementObjects* line = lines[l];
            const std::string which = line->key + " step " + std::to_string(step);
            engine::GameObject* button = engine.Find(buttons[l]);
            ASSERT_TRUE(button && button->activeInHierarchy()) << which;
            const auto& bought = line->objects[static_cast<size_t>(step)];
            ASSERT_TRUE(button->GetComponent<engine::Button>()->Click()) << which;
            ASSERT_EQ(line->Level(), step + 1) << which;

            const frontend::RgbaImage burst = Picture(18);  // 0.3 s in
            Keep(burst, "burst_" + line->key + "_" + std::to_string(step));
            bought.effect->Stop();
            window.Render(engine);
            const int burstPixels = Differing(burst, window.ReadPicture(), all);
            EXPECT_GT(static_cast<float>(burstPixels), 0.015f * screen) << which << ": the burst hardly shows";

            // The piece as the menu shows it, against the piece with no interface over it.
            const frontend::RgbaImage shown = Picture(1);
            bought.showingObj->SetActive(false);
            const frontend::RgbaImage without = Picture(0);
            uiRoot->SetActive(false);
            const frontend::RgbaImage bareWithout = Picture(0);
            bought.showingObj->SetActive(true);
            const frontend::RgbaImage bare = Picture(0);
            uiRoot->SetActive(true);
            // Near the piece only: a new caster moves the shadows' bounds, and so the shadows all over.
            const engine::Rect near = Around(*MainCamera(), Middle(*bought.showingObj),
                                             0.1f * static_cast<float>(window.pictureHeight()));
            const int seen = Differing(shown, without, near), whole = Differing(bare, bareWithout, near);
            ASSERT_GT(whole, 0) << which;
            EXPECT_GT(static_cast<float>(seen), 0.85f * static_cast<float>(whole))
                << which << ": " << seen << " of its " << whole << " pixels show in the menu";
            Picture(60);
        }
    }
}

// A burst alone in front of a camera over a plain background.
class ParticleBurst : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.Open(Offscreen()));
        engine::GameObject* cam = engine.CreateObject("camera");
        cam->transform().SetPosition({0, 0.5f, -6});
        camera = cam->AddComponentWith<engine::Camera>([](engine::Camera& _c) {
            _c.isMain = true;
            _c.fieldOfView = 50;
            _c.backgroundColor = engine::Color::FromHex(0x203040);
        });
        burst = engine.CreateObject("burst")->AddComponentWith<engine::ParticleSystem>([](engine::ParticleSystem& _p) {
            _p.startColor = engine::Color::FromHex(0xF2C14E);
            _p.duration = 1.0f;
            _p.loop = false;
        });
        engine.Step(kDt);
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_FALSE(log.Contains("does not compile"));
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
    }
    frontend::RgbaImage Frame(int _steps) {
        for (int i = 0; i < _steps; ++i) engine.Step(kDt);
        window.Render(engine);
        return window.ReadPicture();
    }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    engine::Camera* camera = nullptr;
    engine::ParticleSystem* burst = nullptr;
};

TEST_F(ParticleBurst, DrawsWhereItsParticlesAreAndNothingOnceTheyHaveDied) {
    const frontend::RgbaImage before = Frame(1);
    burst->Play();
    const frontend::RgbaImage playing = Frame(12);  // 0.2 s into the burst
    Keep(playing, "burst");
    std::vector<frontend::Particle> particles;
    frontend::SimulateParticles(*burst, particles);
    ASSERT_EQ(particles.size(), static_cast<size_t>(frontend::kBurstCount));
    int seen = 0;
    for (const frontend::Particle& p : particles)
        if (Differing(playing, before, Around(*camera, p.position, 1)) > 0) ++seen;
    EXPECT_GE(seen, static_cast<int>(particles.size()) * 8 / 10) << "of " << particles.size() << " particles";

    // Far from the burst the picture is untouched.
    EXPECT_EQ(Differing(playing, before, {0, 0, 40, 40}), 0);

    const frontend::RgbaImage after = Frame(60);  // past its second
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_EQ(Differing(after, before, {0, 0, static_cast<float>(after.width), static_cast<float>(after.height)}), 0);
}

}  // namespace

}  // namespace room_improvements_offscreen_test
