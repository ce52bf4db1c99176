/*
 * Glides the camera to one of five fixed views. Each public move passes its view, with a name for
 * the log, to MoveTo, which replaces running camera tweens with a new pair for position and
 * rotation.
 */
#include "gameplay/CameraController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

void CameraController::MoveToMenu() {
    MoveTo(menuTransform, "menu");
}
void CameraController::MoveToGame() {
    MoveTo(gameTransform, "game");
}
void CameraController::MoveToTargetDrink() {
    MoveTo(targetDrinkTransform, "target drink");
}
void CameraController::MoveToCapShop() {
    MoveTo(capShopTransform, "cup shop");
}
void CameraController::MoveToView() {
    MoveTo(viewTransform, "room");
}

void CameraController::MoveTo(const engine::Ref<engine::GameObject>& _view, const char* _viewName) {
    engine::GameObject* camera = cam.Get();
    engine::GameObject* view = _view.Get();
    if (!camera || !view) {
        engine::Log::Debug("CameraController: no {} to move to the {} view", camera ? "view" : "camera", _viewName);
        return;
    }
    auto& tweens = engine().GetOrAddSystem<engine::TweenSystem>();
    tweens.Kill(camera);
    // The pose is read once, so a view that moves later is not followed.
    const engine::Transform& target = view->transform();
    tweens.To(camera->transform(), engine::TransformChannel::Position, target.position(), animationTime);
    // Shortest turns through the smaller angle: from 350 to 10 degrees it goes 20, not 340.
    tweens.To(camera->transform(), engine::TransformChannel::Rotation, target.eulerAngles(), animationTime,
              engine::RotateMode::Shortest);
}
