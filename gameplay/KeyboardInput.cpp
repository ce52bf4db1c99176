/*
 * Update folds the keys of a drink into one bool per frame, compares it with the state last sent,
 * and passes only the changes to that drink's detector.
 */
#include "gameplay/KeyboardInput.h"

#include "framework/ui/FingerReach.h"
#include "framework/ui/UIManager.h"

#include "engine/core/Engine.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

#include <algorithm>

bool KeyboardInput::PadPours() const {
    const engine::GameObject* screen = gameScreen.Get();
    if (!screen) return false;
    const Brelk::UI::UIManager* ui = Brelk::UI::UIManager::Instance();
    return ui && ui->CurrentScreen() == screen && ui->WindowStack().empty();
}

void KeyboardInput::Update() {
    const std::array<PlayerInput*, 3> detectors{playerInputMilk.Get(), playerInputCoffee.Get(), playerInputSyrup.Get()};
    const bool pad = PadPours();
    for (size_t i = 0; i < detectors.size(); ++i) {
        const bool now = engine::Input::GetKey(keys[i].first) || engine::Input::GetKey(keys[i].second) ||
                         (pad && std::any_of(padKeys[i].begin(), padKeys[i].end(), [](engine::KeyCode k) { return engine::Input::GetKey(k); }));
        // Cleared only once the drink's keys are all up: with 1 refused, pressing J before letting
        // go of 1 keeps the refusal.
        if (!now) refused[i] = false;
        if (now == held[i] || refused[i]) continue;
        PlayerInput* detector = detectors[i];
        engine::Engine* engine = engine::Engine::Current();
        // Only a key going down is checked; a release goes through even when the element has since
        // been covered, so the detector is not left held.
        if (now && detector && engine && !cafe::WhyAFingerCannotPress(*engine, detector->gameObject()).empty()) {
            refused[i] = true;
            continue;
        }
        held[i] = now;
        if (PlayerInput* p = detector) {
            p->SetState(now);
            p->SetTapUI(now);
        }
    }
}
