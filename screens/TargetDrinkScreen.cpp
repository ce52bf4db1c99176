#include "screens/TargetDrinkScreen.h"

#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"

#include "engine/tween/Tweens.h"

void TargetDrinkScreen::Start() {
    if (engine::Button* b = buttonBack.Get()) b->onClick.Subscribe(*this, [this] { ButtonBack(); });
}

void TargetDrinkScreen::OnEnable() {
    if (sequence.IsActive()) sequence.Kill(false);
    engine::Ref<TargetDrinkScreen> self(this);
    sequence = engine::Tweens::Sequence();
    sequence.AppendInterval(backDelay)
        .AppendCallback([self] {
            TargetDrinkScreen* s = self.Get();
            if (!s) return;
            // The timer is finishing by itself: forget it rather than kill it from its own callback.
            s->sequence = engine::Sequence();
            // Left for another screen as the time ran out (the visit still fades out): stay there.
            const engine::GameObject* current = Brelk::UI::UIManager::Instance()->CurrentScreen();
            if (current && current != &s->gameObject()) return;
            s->ButtonBack();
        })
        .SetTarget(this);
}

// A visit left for another screen (a lost cup's window over it, and its menu button) ends its timer.
void TargetDrinkScreen::OnDisable() {
    if (sequence.IsActive()) sequence.Kill(false);
    sequence = engine::Sequence();
}

void TargetDrinkScreen::ButtonBack() {
    // A press cancels the countdown, so it cannot switch screens again later. When the timer
    // itself calls this, the handle is already empty and nothing is killed.
    if (sequence.IsActive()) sequence.Kill(false);
    sequence = engine::Sequence();
    if (CameraController* cam = cameraController.Get()) cam->MoveToGame();
    Brelk::UI::UIManager::ShowScreen(gameScreen.Get());
}
