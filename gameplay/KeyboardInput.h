// The desktop keyboard as drink buttons: holding 1, 2, 3 (or J, K, L) holds milk, coffee, syrup.
#pragma once

#include "gameplay/PlayerInput.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

#include <array>

// KeyboardInput: a scene component for builds without touches. A key going down turns on both
// halves of the matching detector's press (SetState and the interface state); the last of its keys
// going up turns both off. It writes only on those changes, so touches keep working alongside.
// The detectors are borrowed scene references (a missing one is skipped).
class KeyboardInput : public engine::Component {
public:
    engine::Ref<PlayerInput> playerInputMilk;
    engine::Ref<PlayerInput> playerInputCoffee;
    engine::Ref<PlayerInput> playerInputSyrup;

    // The two keys of each drink, in the order milk, coffee, syrup.
    struct KeyPair {
        engine::KeyCode first;
        engine::KeyCode second;
    };
    std::array<KeyPair, 3> keys{{{engine::KeyCode::Alpha1, engine::KeyCode::J},
                                 {engine::KeyCode::Alpha2, engine::KeyCode::K},
                                 {engine::KeyCode::Alpha3, engine::KeyCode::L}}};

protected:
    void Update() override;

private:
    std::array<bool, 3> held{};
};
