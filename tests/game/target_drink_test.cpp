// The target-drink screen's return timer.
#include "gameplay/CameraController.h"
#include "screens/TargetDrinkScreen.h"

#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

namespace target_drink_test {

namespace {

constexpr float kDt = 0.05f;

// The screen (inactive until a visit), a camera controller whose game view is away from the camera,
// and the UI manager that shows the screens.
class TargetDrinkTimer : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* ui = engine.CreateObject("ui_root");
        ui->AddComponent<engine::CanvasGroup>();
        ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
        manager = ui->AddComponentWith<Brelk::UI::UIManager>([](Brelk::UI::UIManager& _u) { _u.showMainScreenOnStart = false; });
        engine::GameObject* rig = engine.CreateObject("camera_controller");
        cameraObject = engine.CreateObject("camera");
        cameraController = rig->AddComponentWith<CameraController>([&](CameraController& _c) {
            _c.cam = cameraObject;
            engine::GameObject* game = engine.CreateObject("view_game", rig);
            game->transform().SetPosition({10, 0, 0});
            _c.gameTransform = game;
        });
        screenObject = engine.CreateObject("screen_target_drink");
        back = engine.CreateObject("button_back", screenObject)->AddComponent<engine::Button>();
        screenObject->SetActive(false);
        screen = screenObject->AddComponentWith<TargetDrinkScreen>([&](TargetDrinkScreen& _s) {
            _s.buttonBack = back;
            _s.cameraController = cameraController;
            _s.gameScreen = engine.CreateObject("screen_game");
        });
        engine.Step(kDt);
    }

    // Opens a visit with the camera at the target drink (the origin); a visit in view is shown again.
    void Open() {
        cameraObject->transform().SetPosition({0, 0, 0});
        if (manager->CurrentScreen() != screenObject) {
            Brelk::UI::UIManager::ShowScreen(screenObject);
            return;
        }
        screenObject->SetActive(false);
        screenObject->SetActive(true);
    }
    void Run(float _seconds) {
        for (float t = 0; t < _seconds - 1e-4f; t += kDt) engine.Step(kDt);
    }
    bool CameraReturned() const { return cameraObject->transform().position().x > 9.99f; }
    bool CameraAway() const { return cameraObject->transform().position().x == 0.0f; }

    engine::Engine engine;
    Brelk::UI::UIManager* manager = nullptr;
    engine::GameObject* cameraObject = nullptr;
    engine::GameObject* screenObject = nullptr;
    CameraController* cameraController = nullptr;
    engine::Button* back = nullptr;
    TargetDrinkScreen* screen = nullptr;
};

TEST_F(TargetDrinkTimer, ReturnsToTheGameAfterTheDelay) {
    Open();
    Run(2.9f);
    EXPECT_TRUE(CameraAway());
    EXPECT_TRUE(screen->Timer().IsActive());
    Run(0.2f + cameraController->animationTime + 0.1f);
    EXPECT_TRUE(CameraReturned());
    EXPECT_FALSE(screen->Timer().IsActive());
}

TEST_F(TargetDrinkTimer, BackReturnsAtOnceAndANewVisitGetsTheFullDelay) {
    Open();
    Run(1.0f);
    ASSERT_TRUE(back->Click());
    EXPECT_FALSE(screen->Timer().IsActive());
    Run(cameraController->animationTime + 0.1f);
    EXPECT_TRUE(CameraReturned());

    // A second visit: nothing happens when the first timer would have fired.
    Open();
    Run(2.5f);
    EXPECT_TRUE(CameraAway());
    Run(0.6f + cameraController->animationTime + 0.1f);
    EXPECT_TRUE(CameraReturned());
}

// A visit left for another screen before its timer ran out (a lost cup's window opened over the
// visit, and its menu button taken): the timer brings no game screen back over the menu, also when it
// runs out while the visit still fades out.
TEST_F(TargetDrinkTimer, AVisitLeftForAnotherScreenDoesNotReturnToTheGame) {
    engine::GameObject* menu = engine.CreateObject("screen_menu");
    for (const float leaveAfter : {1.0f, 2.95f}) {
        SCOPED_TRACE(leaveAfter);
        Open();
        Run(leaveAfter);
        Brelk::UI::UIManager::ShowScreen(menu);
        Run(screen->backDelay + cameraController->animationTime);
        EXPECT_EQ(manager->CurrentScreen(), menu);
        EXPECT_TRUE(CameraAway());
        EXPECT_FALSE(screenObject->activeSelf());
    }
}

TEST_F(TargetDrinkTimer, ReopeningRestartsTheTimer) {
    Open();
    Run(2.0f);
    Open();  // shown again without going back: the old timer is killed, a new one starts
    Run(2.0f);
    EXPECT_TRUE(CameraAway());
    Run(1.1f + cameraController->animationTime + 0.1f);
    EXPECT_TRUE(CameraReturned());
}

}  // namespace

}  // namespace target_drink_test
