// The left-hand switch: stored from the settings window, it moves the bottom corner buttons to the
// other side on every screen that has them, at every screen shape clear of the machine and of the
// other buttons, and a finger still reaches them there.
#include "framework/save/SaveManager.h"
#include "framework/ui/FingerReach.h"
#include "framework/ui/UIManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/LeftHand.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace left_hand_test {
namespace {

namespace L = MainLayout;
// One frame at thirty a second, so Steps(30) plays one second of game time and Steps(20) two
// thirds of one.
constexpr float kDt = 1.0f / 30.0f;

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x = 300 and another starting at 300 count as clear of each other.
bool Overlap(const engine::Rect& _a, const engine::Rect& _b) {
    return _a.xMin() < _b.xMax() && _b.xMin() < _a.xMax() && _a.yMin() < _b.yMax() && _b.yMin() < _a.yMax();
}

// SetUp fills only the store and the screen size; the game itself is built by Start. A test can
// therefore change a stored value or the screen shape first and have the game come up with it.
class LeftHandSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 5);
        store->SetInt(std::string(scenes::kSaveProject) + AdConsent::kKey, 1);
    }
    // The game goes first, while the store and the shared state it works with are still in place.
    // Clearing those afterwards keeps one test's values out of the next.
    void TearDown() override {
        game.reset();
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    // Acts as a restart of the app and may be called several times in a test. The old engine and
    // the shared save state are dropped but the store stays, so whatever survives has come through
    // the store.
    void Start() {
        game.reset();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        game = std::make_unique<engine::Engine>();
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        // Gives the start scene at most 60 frames, two seconds, to hand over to the main scene;
        // the check after the loop reports a timeout.
        for (int i = 0; i < 60 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Steps(30);
        // The banner up: the corner buttons stand on it from then on.
        const auto* network = game->FindSystem<engine::AdNetwork>();
        ASSERT_NE(network, nullptr);
        for (int i = 0; i < 200 && engine::AdBannerTop(*network, engine::Screen::width(), engine::Screen::height()) <= 0; ++i)
            Steps(1);
    }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }
    // Returns a copy of the rectangle as it is now, in screen pixels, so a position taken before a
    // switch can be compared with one taken after it. A missing object fails the test and gives an
    // empty rectangle instead of a null access.
    engine::Rect RectOf(const char* _name) const {
        const engine::GameObject* go = game->Find(_name);
        EXPECT_NE(go, nullptr) << _name;
        return go ? go->GetComponent<engine::RectTransform>()->PixelRect() : engine::Rect{};
    }
    // Searches down from each root of the scene, because the window is needed while it is still
    // closed, to be passed to ShowWindow.
    engine::GameObject* Window(const char* _name) const {
        const engine::Scene& scene = game->activeScene();
        for (int i = 0; i < scene.rootCount(); ++i)
            if (engine::GameObject* w = scene.GetRoot(i)->FindChild(_name)) return w;
        return nullptr;
    }
    // The machine's body and head as the camera shows them.
    static engine::Rect MachineOnScreen() {
        // The limits start inside out, so the first projected corner replaces both and later ones
        // can only widen the box.
        engine::Vec2 lo(1e9f), hi(-1e9f);
        for (const auto& [centre, size] : {std::pair{L::kMachineBodyCenter, L::kMachineBodySize}, std::pair{L::kMachineHeadCenter, L::kMachineHeadSize}})
            for (int corner = 0; corner < 8; ++corner) {
                // The three low bits of the corner number choose the side on x, y and z. Corner 5
                // is binary 101: plus half the size on x, minus on y, plus on z.
                const engine::Vec3 p = centre + 0.5f * size * engine::Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
                const engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(p);
                lo = glm::min(lo, engine::Vec2(s.x, s.y));
                hi = glm::max(hi, engine::Vec2(s.x, s.y));
            }
        // The rectangle takes its lower corner and a size, not two corners. It encloses all
        // sixteen projected points, so it also takes in some space beside the machine, which makes
        // the overlap check stricter.
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
};

TEST_F(LeftHandSwitch, TheSettingsSwitchMovesTheCornerButtonsAndIsKept) {
    Start();
    // Named for the hand, not the side: "right" is the right-handed layout, with the button on the
    // left half, and "left" below is the mirrored one.
    const engine::Rect right = RectOf(L::kButtonTargetDrink);
    EXPECT_LT(right.center().x, engine::Screen::width() * 0.5f) << "built in the bottom left corner";
    Brelk::UI::UIManager::ShowWindow(Window(L::menu::kSettingsWindow));
    Steps(20);
    engine::GameObject* button = game->Find("button_left_hand");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetComponent<engine::Button>()->Click());
    // Checked while the window is still open: the click itself stores the value, not the closing.
    EXPECT_EQ(store->GetInt(std::string(scenes::kSaveProject) + LeftHand::kKey), 1);
    Brelk::UI::UIManager::HideWindow();
    Steps(20);
    const engine::Rect left = RectOf(L::kButtonTargetDrink);
    // With a width of 1080, a button that began at x = 40 must now end at 1040.
    EXPECT_NEAR(left.xMax(), engine::Screen::width() - right.xMin(), 1.0f) << "mirrored: as far from the right edge";
    EXPECT_NEAR(left.yMin(), right.yMin(), 0.5f);

    // The next start keeps it; the switch turns it back.
    Start();
    EXPECT_NEAR(RectOf(L::kButtonTargetDrink).xMin(), left.xMin(), 1.0f);
    Brelk::UI::UIManager::ShowWindow(Window(L::menu::kSettingsWindow));
    Steps(20);
    // Looked up again, since the earlier button pointer belonged to the engine that the second
    // Start destroyed.
    ASSERT_TRUE(game->Find("button_left_hand")->GetComponent<engine::Button>()->Click());
    Brelk::UI::UIManager::HideWindow();
    Steps(20);
    EXPECT_NEAR(RectOf(L::kButtonTargetDrink).xMin(), right.xMin(), 1.0f);
}

TEST_F(LeftHandSwitch, TheMirroredButtonsKeepClearOfTheMachineAtEveryShape) {
    store->SetInt(std::string(scenes::kSaveProject) + LeftHand::kKey, 1);
    // Tall phones to a tablet's 4:3, and a narrow 21:9.
    const std::pair<int, int> shapes[] = {{1080, 1920}, {1080, 2340}, {1440, 1920}, {1080, 2520}, {390, 844}};
    for (const auto& [w, h] : shapes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // Set before Start, so each shape gets a newly built game and not a resized one.
        engine::Screen::SetSize(w, h);
        Start();
        const engine::Rect order = RectOf(L::kButtonTargetDrink);
        EXPECT_GT(order.center().x, w * 0.5f) << "on the right";
        EXPECT_GE(order.xMin(), 0.0f);
        EXPECT_LE(order.xMax(), static_cast<float>(w));
        EXPECT_FALSE(Overlap(order, MachineOnScreen())) << "covers the machine";
        EXPECT_EQ(cafe::WhyAFingerCannotPress(*game, *game->Find(L::kButtonTargetDrink)), "");
        // Clear of every other button of the game screen.
        game->ForEachActive<engine::Button>([&](engine::Button& _b) {
            // The button would overlap itself, so it is left out.
            if (_b.gameObject().Name() == L::kButtonTargetDrink) return;
            if (const auto* r = _b.gameObject().GetComponent<engine::RectTransform>()) {
                EXPECT_FALSE(Overlap(order, r->PixelRect())) << "covers " << _b.gameObject().Name();
            }
        });
    }
}

// Only an exact 1 mirrors the layout; 7 is not taken as "on" merely for being nonzero.
TEST_F(LeftHandSwitch, AStoredValueOtherThanOneOrZeroReadsAsOffWithOneWarning) {
    struct Case {
        int stored;
        bool mirrored;
        size_t warnings;
    } cases[] = {{0, false, 0}, {1, true, 0}, {7, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store->SetInt(std::string(scenes::kSaveProject) + LeftHand::kKey, c.stored);
        // Made before Start so that it hears what is logged while the game comes up, and made anew
        // for each case so that the counts do not add up.
        engine::LogCapture log;
        Start();
        EXPECT_EQ(RectOf(L::kButtonTargetDrink).center().x > engine::Screen::width() * 0.5f, c.mirrored);
        EXPECT_EQ(log.Count("LeftHand: stored"), c.warnings);
        EXPECT_EQ(store->GetInt(std::string(scenes::kSaveProject) + LeftHand::kKey), c.stored) << "the stored value is left as it is";
    }
}

}  // namespace
}  // namespace left_hand_test
