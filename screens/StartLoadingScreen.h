// The start scene's loading screen: it loads the next scene in the background and shows the load's
// progress as a percentage and a filling bar; the engine replaces the start scene once it is built
// and the bar has shown 100 % for a frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

// StartLoadingScreen: scene component. `progress`, `bar` and `cup` are borrowed scene references, either
// may be missing. Owns only its loading routine. The shown value follows the load's progress by at
// most kMaxStep a frame, so it climbs over at least ten frames and never runs ahead of the load.
class StartLoadingScreen : public engine::Component {
public:
    static constexpr float kMaxStep = 0.1f;

    engine::Ref<engine::Text> progress;  // shows "{0}%"
    engine::Ref<engine::Image> bar;      // filled; its fill amount follows the shown value
    engine::Ref<engine::Image> cup;      // the drawn cup's coffee, filled from the bottom as the bar is

    std::string nextSceneName = "Main";

    float CurrentValueProgress() const { return currentValueProgress; }
    float TargetValueProgress() const { return targetValueProgress; }

    // The label's text for a shown value: the value × 100 cut toward zero, "49%" for 0.499.
    static std::string ProgressText(float _value);

protected:
    void Start() override;

private:
    // Waits a frame, starts the load, then follows its progress each frame until it is done.
    engine::Routine LoadAsyncScene();
    void ShowProgress();

    float currentValueProgress = 0.0f;  // shown, 0..1
    float targetValueProgress = 0.0f;   // the load's last reported progress, 0..1
};
