// Small decorations that loop one tween for ever: a colour cycle, a sweeping flare, a turning light,
// a rotation shake and a scale shake. Each starts by itself before its first frame, once per
// component (activating the object again starts nothing new), and is never stopped or restarted.
// Ownership: every loop is a tween or sequence bound to its component (killed when it is destroyed).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

// ColorChange: on an object with an Image. Sets the image to color0, then tweens it to color1,
// color2, color3 and back to color0, animationTime seconds each, over and over.
class ColorChange : public engine::Component {
public:
    float animationTime = 10.0f;
    engine::Color color0 = engine::Color::White();
    engine::Color color1 = engine::Color::White();
    engine::Color color2 = engine::Color::White();
    engine::Color color3 = engine::Color::White();

    engine::Sequence sequence;

protected:
    void Start() override;
};

// FlareMove: sweeps `flare` across: at the start of every cycle it is put at anchored position
// (minX, 0), then its anchored x moves to maxX in moveTime, then it waits `interval`.
class FlareMove : public engine::Component {
public:
    engine::Ref<engine::RectTransform> flare;
    float minX = 0.0f;
    float maxX = 0.0f;
    float moveTime = 1.0f;
    float interval = 2.0f;

    engine::Sequence sequence;

protected:
    void Start() override;
};

// LightRotate: turns its own object a full turn about z in timeOneCircle seconds, linearly, for
// ever: +360 degrees (counter-clockwise on screen), -360 when _isLeftToward.
//
// It and the two shakes below stand still while the player asks for reduced motion
// (Brelk::Access::Options): they are not started, or are stopped and put back to the pose they
// started from when the choice is made, and start again when it is taken back.
class LightRotate : public engine::Component {
public:
    bool _isLeftToward = false;
    float timeOneCircle = 3.0f;

    engine::Tween tween;

    // Starts or stops the turn after the reduce-motion choice.
    void FollowMotionChoice();

protected:
    void Start() override;

private:
    void Run();
    float angle_ = 0.0f;  // degrees turned in the current cycle
    engine::Vec3 start_{0.0f};
    bool running_ = false;
};

// ShakeRotate: a 2 s rotation shake about z (strength 10 degrees, vibrato 10, randomness 90, no
// fade-out), then a wait of `interval`, over and over.
class ShakeRotate : public engine::Component {
public:
    float interval = 1.0f;

    engine::Sequence sequence;

    // Starts or stops the shake after the reduce-motion choice.
    void FollowMotionChoice();

protected:
    void Start() override;

private:
    void Run();
    engine::Vec3 rest_{0.0f};  // the pose the shake started from
    bool running_ = false;
};

// ShakeScale: a 2 s scale shake (strength (0.05, 0.2, 0), vibrato 5, randomness 0, fading out),
// then a wait of `interval`, over and over.
class ShakeScale : public engine::Component {
public:
    float interval = 1.0f;

    engine::Sequence sequence;

    // Starts or stops the shake after the reduce-motion choice.
    void FollowMotionChoice();

protected:
    void Start() override;

private:
    void Run();
    engine::Vec3 rest_{0.0f};  // the pose the shake started from
    bool running_ = false;
};
