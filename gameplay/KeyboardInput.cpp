/*
 * Each frame merges a drink's two keys into one held flag and passes only its changes on, so
 * moving from one key to the other without a gap does not end the press.
 */
#include "gameplay/KeyboardInput.h"

#include "engine/input/Input.h"

void KeyboardInput::Update() {
    const std::array<PlayerInput*, 3> detectors{playerInputMilk.Get(), playerInputCoffee.Get(), playerInputSyrup.Get()};
    for (size_t i = 0; i < detectors.size(); ++i) {
        const bool now = engine::Input::GetKey(keys[i].first) || engine::Input::GetKey(keys[i].second);
        if (now == held[i]) continue;
        held[i] = now;
        if (PlayerInput* p = detectors[i]) {
            p->SetState(now);
            p->SetTapUI(now);
        }
    }
}
