// Plays an AnimatorController on a scene object: parameters, triggers, the current state and its time.
//
// Per frame, in the engine's animation pass (the AfterUpdate tick: after every Update, routine and
// delayed call of the frame, so a trigger set anywhere in Update is seen in the same frame), for each
// active and enabled Animator, in the order they were enabled:
//   1. The first transition whose trigger is set (any-state transitions first, then the current
//      state's) is taken: its trigger is consumed and the target state starts at time 0. A state
//      entered in this pass fires its events at time 0 and does not advance until the next frame.
//   2. Otherwise the current state's time advances by deltaTime (unscaledDeltaTime when
//      updateMode is UnscaledTime) × state speed × speed parameter × Animator::speed (a negative
//      product counts as 0). Events whose time is passed fire; a non-looping clip stops at its end,
//      so its end event fires once, in the first frame at which the accumulated time × speed has
//      reached the length: a clip of length L at speed k ends L / k seconds after the frame it
//      started in. A looping clip wraps and fires its end event at each wrap. When a clip has ended,
//      a trigger-less transition from its state is taken in that same pass.
// Triggers stay set until a transition consumes them (or ResetTrigger).
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Animator: a component; shares its controller asset, owns its parameter values and playing state.
class Animator final : public Component {
public:
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;  // multiplies every state's speed

    // Assigns the controller: parameters take their defaults and the default state starts at 0.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Unknown names (or a name of the other kind) log a warning and change nothing.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // Starts a state directly at a normalized time (0..1). Unknown states log a warning.
    void Play(const std::string& stateName, float normalizedTime = 0);

    // The current state's name (empty without a controller), time in seconds and normalized time
    // (time / length; 1 for an ended or zero-length clip). Looping clips report the time within the
    // current loop.
    const std::string& currentState() const;
    float stateTime() const { return time_; }
    float normalizedTime() const;
    bool IsInState(const std::string& stateName) const { return state_ && state_->name == stateName; }
    // True once a non-looping current state has reached its end.
    bool stateEnded() const { return ended_; }

    // The animation pass of one frame (called by the engine's AnimatorSystem).
    void Advance(const Time& time);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        AnimatorParameter::Kind kind;
        float value;
    };
    Param* FindParam(const std::string& name, AnimatorParameter::Kind kind, const char* what);
    void Enter(const AnimatorState& state, float time);
    bool TryTransitions(bool clipEnded);
    // Fires the events in (from, to] (and at `from` too when includeFrom). False when a handler
    // changed the state, disabled or destroyed this Animator: the pass must stop.
    bool FireEvents(float from, float to, bool includeFrom);
    void Fire(const std::string& function);
    bool Interrupted(std::uint64_t serial) const { return serial != serial_ || !isActiveAndEnabled(); }

    std::shared_ptr<const AnimatorController> controller_;
    std::unordered_map<std::string, Param> params_;
    const AnimatorState* state_ = nullptr;
    float time_ = 0;
    bool ended_ = false;
    std::uint64_t enteredFrame_ = 0;  // the state entered in this frame does not advance in it
    std::uint64_t serial_ = 0;        // bumped at every Enter
};

// AnimatorSystem: runs the animation pass of every enabled Animator at the AfterUpdate tick.
// Owned by the engine; Animators register themselves while enabled.
class AnimatorSystem final : public EngineSystem {
public:
    void Tick(FramePhase phase, const Time& time) override;
    void Add(Animator& a);
    void Remove(const Animator& a);

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
