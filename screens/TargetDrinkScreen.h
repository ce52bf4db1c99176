// The target-drink screen: the target drink up close, returning to the game screen by itself after
// backDelay seconds, or earlier through its back button.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

class CameraController;

// TargetDrinkScreen: a component on the screen's root object. Owns its return timer (a tween
// sequence bound to this component: killed at the return, at the next visit, when the screen goes out
// of view, or when destroyed; one running out after the player left for another screen does nothing);
// the other fields are borrowed scene references (a missing one is skipped).
class TargetDrinkScreen : public engine::Component {
public:
    engine::Ref<engine::Button> buttonBack;
    float backDelay = 3.0f;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> gameScreen;

    // Kills the timer, moves the camera to the game view and shows the game screen.
    void ButtonBack();
    // The running return timer (inactive handle when none).
    const engine::Sequence& Timer() const { return sequence; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Sequence sequence;
};
