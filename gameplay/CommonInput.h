// The 3D half of the drink-button presses: one ray per touch through the camera, telling each
// drink button's press detector whether its 3D model on the machine is touched.
#pragma once

#include "gameplay/PlayerInput.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

#include <string_view>

// CommonInput: one component in the scene. The camera and the three detectors are borrowed scene
// references (a missing one is skipped). A detector's isTapRay is written only when the touch state
// of its 3D button changes, so a value set through PlayerInput::SetState stays until then.
class CommonInput : public engine::Component {
public:
    // Names of the 3D buttons a ray recognises.
    static constexpr std::string_view kButtonMilk = "button_milk";
    static constexpr std::string_view kButtonCoffee = "button_coffee";
    static constexpr std::string_view kButtonSyrup = "button_syrup";

    engine::Ref<engine::Camera> cam;
    engine::Ref<PlayerInput> playerInputMilk;
    engine::Ref<PlayerInput> playerInputCoffee;
    engine::Ref<PlayerInput> playerInputSyrup;

    // The ray step, run once per frame from Update.
    void Step();

protected:
    void Update() override { Step(); }

private:
    bool isTapMilk = false;
    bool isTapCoffee = false;
    bool isTapSyrup = false;
};
