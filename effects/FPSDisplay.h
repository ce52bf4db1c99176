// The frame-time overlay: a dark blue line at the top left with the smoothed frame time and rate,
// and the engine system that shows it on the F3 key (and from the start with the --fps flag).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

#include <string>

// FPSDisplay: before its first frame it measures the screen (w x h pixels): the strip is the top
// h * 2 / 100 pixels (integer division) and the font size the same number. Each frame the smoothed
// frame time moves a tenth of the way to the frame's real (unscaled) duration; each interface pass
// writes "16.7 ms (60 fps)" into the strip. While nothing has been measured (the smoothed time is 0)
// the rate reads 0 fps. Ownership: the strip is a canvas object of its own (the overlay must not sit
// inside another canvas's layout), made in Start, hidden while the component is disabled and
// destroyed with it.
class FPSDisplay : public engine::Component {
public:
    static constexpr float kSmoothing = 0.1f;
    static constexpr int kOverlaySortingOrder = 32000;  // above every other canvas

    // The line for a smoothed frame time in seconds.
    static std::string Format(float _deltaTime);

    float deltaTime() const { return deltaTime_; }
    int stripHeight() const { return stripHeight_; }
    // The label drawn (none before Start or after destruction).
    engine::Text* label() const { return label_.Get(); }

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float deltaTime_ = 0.0f;
    int stripHeight_ = 0;
    engine::Ref<engine::GameObject> overlay_;
    engine::Ref<engine::Text> label_;
};

// FrameTimeOverlay: an engine system. F3 shows and hides the overlay; `shown` is whether it is up
// (set it before the first frame to start with it). The overlay's object survives scene loads, and
// is made again if a load took it anyway.
class FrameTimeOverlay : public engine::EngineSystem {
public:
    bool shown = false;

    void Tick(engine::FramePhase _phase, const engine::Time& _time) override;
    // The overlay's component while it is shown, else nullptr.
    FPSDisplay* display() const;

private:
    engine::Ref<FPSDisplay> display_;
};
