// The desktop keyboard and a game controller as drink buttons: holding 1, 2, 3 (or J, K, L) holds
// milk, coffee, syrup; on a controller X, Y, B (left, top, right, as the buttons stand on the
// machine) or the left trigger, either shoulder, the right trigger.
#pragma once

#include "gameplay/PlayerInput.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

#include <array>

// KeyboardInput: a scene component for builds without touches. A key going down turns on both
// halves of the matching detector's press (SetState and the interface state), as long as a finger
// could press the detector's element there now (framework/ui/FingerReach.h: no window, advert or
// other element over it); a key that goes down while it is covered does nothing until its drink's
// keys are all up. The last of its keys going up turns both off. It writes only on those changes, so
// touches keep working alongside.
// The detectors are borrowed scene references (a missing one is skipped). The controller's buttons
// pour only while `gameScreen` is the current screen with no window over it: elsewhere A, B and the
// d-pad move through and press the interface's buttons (KeyFocus, BackKeys), and a B that closed a
// window must not start a pour behind it.
class KeyboardInput : public engine::Component {
public:
    engine::Ref<PlayerInput> playerInputMilk;
    engine::Ref<PlayerInput> playerInputCoffee;
    engine::Ref<PlayerInput> playerInputSyrup;
    engine::Ref<engine::GameObject> gameScreen;

    // The two keys of each drink, in the order milk, coffee, syrup.
    struct KeyPair {
        engine::KeyCode first;
        engine::KeyCode second;
    };
    std::array<KeyPair, 3> keys{{{engine::KeyCode::Alpha1, engine::KeyCode::J},
                                 {engine::KeyCode::Alpha2, engine::KeyCode::K},
                                 {engine::KeyCode::Alpha3, engine::KeyCode::L}}};
    // The controller's buttons of each drink.
    std::array<std::array<engine::KeyCode, 3>, 3> padKeys{{
        {engine::KeyCode::PadX, engine::KeyCode::PadLeftTrigger, engine::KeyCode::PadX},
        {engine::KeyCode::PadY, engine::KeyCode::PadLeftShoulder, engine::KeyCode::PadRightShoulder},
        {engine::KeyCode::PadB, engine::KeyCode::PadRightTrigger, engine::KeyCode::PadB},
    }};

    // Whether the controller's buttons pour now (see above).
    bool PadPours() const;

protected:
    void Update() override;

private:
    std::array<bool, 3> held{};
    std::array<bool, 3> refused{};  // went down while covered: waits for every key of the drink to go up
};
