// A phone held sideways is too short for the café: the machine and its buttons would shrink to a
// strip. While the screen is sideways and shorter than the game can be played at, a picture asking
// to turn the phone upright covers the interface and takes every touch; it goes as the phone turns.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>

// TurnPhonePrompt: on an object that stays active (the prompt's own canvas); `prompt` is the
// covering element, a borrowed scene reference, shown and hidden as the screen's shape changes.
class TurnPhonePrompt : public engine::Component {
public:
    // Screens sideways (wider than tall) whose height is below this many points get the prompt.
    static constexpr float kMinSidewaysHeightPoints = 500.0f;

    engine::Ref<engine::GameObject> prompt;
    // Called once, just before the prompt is first shown: a picture that only a sideways phone sees
    // is drawn then, not at every start.
    std::function<void()> beforeFirstShown;

    // Whether a screen of w x h pixels at `pixelsPerPoint` asks to be turned.
    static bool Wanted(int _width, int _height, float _pixelsPerPoint);
    // The same for engine::Screen as it is now.
    static bool WantedNow();

protected:
    void Awake() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
};
