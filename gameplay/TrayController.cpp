/*
 * Slides the tray between two marker objects and shows or hides its cake. ShowTray and HideTray
 * each kill the slide in progress before starting their own, so the later call wins. The cake
 * calls do not depend on the slides.
 */
#include "gameplay/TrayController.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

void TrayController::ShowTray() {
    engine::GameObject* tray = trayObject.Get();
    engine::GameObject* inView = position0.Get();
    engine::GameObject* offView = position1.Get();
    if (!tray || !inView || !offView) return;
    auto& tweens = engine().GetOrAddSystem<engine::TweenSystem>();
    // A slide out still running would deactivate the tray at its end, in the middle of this one.
    tweens.Kill(tray);
    // Moved off view before it is activated, so that it does not show for a moment at its old
    // place.
    tray->transform().SetPosition(offView->transform().position());
    tray->SetActive(true);
    tweens.To(tray->transform(), engine::TransformChannel::Position, inView->transform().position(), animationTime)
        .SetEase(engine::Ease::Linear);
}

void TrayController::HideTray() {
    engine::GameObject* tray = trayObject.Get();
    engine::GameObject* offView = position1.Get();
    if (!tray || !offView) return;
    auto& tweens = engine().GetOrAddSystem<engine::TweenSystem>();
    // A slide in still running would compete with this one for the position.
    tweens.Kill(tray);
    engine::Ref<engine::GameObject> target = trayObject;
    // The slide starts wherever the tray is now and takes the full animationTime even over a short
    // way.
    tweens.To(tray->transform(), engine::TransformChannel::Position, offView->transform().position(), animationTime)
        .SetEase(engine::Ease::Linear)
        .OnComplete([target] {
            if (engine::GameObject* t = target.Get()) t->SetActive(false);
        });
}

void TrayController::ShowCake() {
    engine::GameObject* c = cake.Get();
    if (!c) return;
    c->SetActive(true);
    // Reset on each call, so a cake already at full size grows again from nothing.
    c->transform().SetLocalScale(engine::Vec3(0.0f));
    engine().GetOrAddSystem<engine::TweenSystem>().To(c->transform(), engine::TransformChannel::LocalScale,
                                                      engine::Vec3(1.0f), kCakeTime);
}

void TrayController::HideCake() {
    if (engine::GameObject* c = cake.Get()) c->SetActive(false);
}
