// The camera moves between the fixed views of the game: menu, game, target drink, cup shop, room view.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// CameraController: a scene component. A move glides the camera's world position and rotation to the
// view's over animationTime seconds; a new move replaces a running one from the current pose.
// Ownership: the camera and the views are referenced (Ref) and belong to the scene; a move whose
// camera or view is missing does nothing.
class CameraController : public engine::Component {
public:
    engine::Ref<engine::GameObject> cam;
    float animationTime = 0.5f;  // seconds of a move
    engine::Ref<engine::GameObject> menuTransform;
    engine::Ref<engine::GameObject> gameTransform;
    engine::Ref<engine::GameObject> targetDrinkTransform;
    engine::Ref<engine::GameObject> capShopTransform;
    engine::Ref<engine::GameObject> viewTransform;

    void MoveToMenu();
    void MoveToGame();
    void MoveToTargetDrink();
    void MoveToCapShop();
    void MoveToView();

private:
    void MoveTo(const engine::Ref<engine::GameObject>& _view, const char* _viewName);
};
