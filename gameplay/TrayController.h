// The tray that slides in to carry a finished cup away, with an optional cake on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// TrayController: a scene component; the round controller reads animationTime and trayObject to time
// and carry the send-off of a cup. Ownership: the objects are referenced (Ref) and belong to the scene;
// a missing reference makes the operation that needs it do nothing.
class TrayController : public engine::Component {
public:
    engine::Ref<engine::GameObject> trayObject;  // the tray
    engine::Ref<engine::GameObject> cake;        // the cake on it
    float animationTime = 0.5f;                  // seconds of a slide
    engine::Ref<engine::GameObject> position0;   // the tray's place in view
    engine::Ref<engine::GameObject> position1;   // the tray's place off view

    static constexpr float kCakeTime = 0.2f;

    // From off view (activated there) into view, linear.
    void ShowTray();
    // Out of view, linear; deactivated when it arrives.
    void HideTray();
    // Activated and grown from scale 0 to 1.
    void ShowCake();
    void HideCake();
};
