/*
 * Runs a state machine over a shared controller asset. AnimatorSystem calls Advance on its
 * registered animators after Update; Advance first tries transitions, then moves the state's time
 * and fires the events it passed. Event handlers can call back into the Animator, so every Enter
 * bumps a serial number, and a running pass compares it with its own copy to learn that it must
 * stop. The current state is a raw pointer into the controller's state list, which the held
 * shared_ptr keeps alive.
 */
#include "engine/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Summed float steps can land just short of a clip's end or an event's time; this slack lets them
// count as reached.
constexpr float kTimeTolerance = 1e-6f;
constexpr int kMaxLoopsPerFrame = 64;
// currentState returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;
}  // namespace

const AnimatorState* AnimatorController::FindState(const std::string& stateName) const {
    for (const auto& s : states)
        if (s.name == stateName) return &s;
    return nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    // This pointed into the previous controller's states, so it must not survive the swap.
    state_ = nullptr;
    time_ = 0;
    ended_ = false;
    if (!controller_) return;
    // Triggers start unset whatever defaultValue says; only floats use it.
    for (const auto& p : controller_->parameters) params_[p.name] = {p.kind, p.kind == AnimatorParameter::Kind::Float ? p.defaultValue : 0};
    const AnimatorState* first = controller_->defaultState.empty() ? nullptr : controller_->FindState(controller_->defaultState);
    if (!first && !controller_->defaultState.empty())
        Log::Warning("animator {}: default state \"{}\" does not exist; the first state is used", gameObject().Name(), controller_->defaultState);
    if (!first && !controller_->states.empty()) first = &controller_->states.front();
    // Entering comes last because it can fire events at time 0, whose handlers should find all
    // parameters in place.
    if (first) Enter(*first, 0);
}

Animator::Param* Animator::FindParam(const std::string& name, AnimatorParameter::Kind kind, const char* what) {
    auto it = params_.find(name);
    if (it == params_.end() || it->second.kind != kind) {
        Log::Warning("animator {}: no {} parameter \"{}\"; ignored", gameObject().Name(), what, name);
        return nullptr;
    }
    return &it->second;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Param* p = FindParam(name, AnimatorParameter::Kind::Float, "float")) p->value = value;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second.kind == AnimatorParameter::Kind::Float ? it->second.value : 0.0f;
}

void Animator::SetTrigger(const std::string& name) {
    if (Param* p = FindParam(name, AnimatorParameter::Kind::Trigger, "trigger")) p->value = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    if (Param* p = FindParam(name, AnimatorParameter::Kind::Trigger, "trigger")) p->value = 0;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second.kind == AnimatorParameter::Kind::Trigger && it->second.value != 0;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    const AnimatorState* s = controller_ ? controller_->FindState(stateName) : nullptr;
    if (!s) {
        Log::Warning("animator {}: no state \"{}\"; Play ignored", gameObject().Name(), stateName);
        return;
    }
    // Half of a 2 s clip starts at 1 s. A start past 0 fires no events on entry, not even those it
    // skipped.
    Enter(*s, std::clamp(normalizedTime, 0.0f, 1.0f) * s->length);
}

const std::string& Animator::currentState() const { return state_ ? state_->name : kNoState; }

float Animator::normalizedTime() const {
    if (!state_) return 0;
    if (state_->length <= 0 || ended_) return 1;
    return time_ / state_->length;
}

void Animator::Enter(const AnimatorState& state, float time) {
    state_ = &state;
    time_ = time;
    ended_ = false;
    enteredFrame_ = engine().time().frameCount;
    ++serial_;
    // Every field is updated before the events fire, since a handler may call Play and enter this
    // method again.
    if (time == 0 && isActiveAndEnabled()) FireEvents(0, 0, true);
}

bool Animator::TryTransitions(bool clipEnded) {
    if (!controller_ || !state_) return false;
    // Pass 0 looks only at any-state transitions and pass 1 only at those from the current state;
    // within a pass the controller's list order decides.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : controller_->transitions) {
            const bool anyState = t.from.empty();
            if (anyState != (pass == 0)) continue;
            if (!anyState && t.from != state_->name) continue;
            if (t.trigger.empty()) {
                // Without a trigger, a transition can only follow the end of its own named state;
                // an any-state one without a trigger is never taken.
                if (!clipEnded || anyState) continue;
            } else {
                auto it = params_.find(t.trigger);
                if (it == params_.end() || it->second.kind != AnimatorParameter::Kind::Trigger || it->second.value == 0) continue;
            }
            const AnimatorState* target = controller_->FindState(t.to);
            // The trigger has not been consumed yet, so a later transition in the list can still
            // use it.
            if (!target) {
                Log::Warning("animator {}: transition to missing state \"{}\" skipped", gameObject().Name(), t.to);
                continue;
            }
            // Cleared before Enter, so that a handler of the new state's first events can set the
            // same trigger again without losing it.
            if (!t.trigger.empty()) params_[t.trigger].value = 0;
            Enter(*target, 0);
            return true;
        }
    }
    return false;
}

void Animator::Fire(const std::string& function) {
    // Receivers are gathered as Refs before any is called, because a handler may add, remove or
    // destroy components during the loop.
    std::vector<Ref<Component>> receivers;
    for (int i = 0; i < gameObject().componentCount(); ++i) {
        Component* c = gameObject().GetComponentAt(i);
        if (c && !c->IsDestroyed() && c->HasMethod(function)) receivers.emplace_back(c);
    }
    if (receivers.empty()) {
        Log::Warning("animator {}: event \"{}\" of state \"{}\" has no receiver", gameObject().Name(), function, currentState());
        return;
    }
    for (const auto& r : receivers)
        if (Component* c = r.Get()) c->CallMethod(function);
}

bool Animator::FireEvents(float from, float to, bool includeFrom) {
    if (!state_) return true;
    const std::uint64_t serial = serial_;
    const AnimatorState* s = state_;
    for (const auto& e : s->events) {
        // An event exactly at `from` belongs to the step that ended there, so it is left out
        // unless a lap or state begins at that point.
        const bool inside = (e.time > from && e.time <= to + kTimeTolerance) || (includeFrom && e.time == from);
        if (!inside) continue;
        Fire(e.function);
        if (Interrupted(serial)) return false;
    }
    return true;
}

void Animator::Advance(const Time& t) {
    if (!controller_ || !state_) return;
    if (TryTransitions(false)) return;
    // Transitions were tried above, so a trigger can still move on a state that has ended or was
    // entered this frame. Trigger-less ones are tried only in the pass where the clip ends.
    if (enteredFrame_ == t.frameCount || ended_) return;

    const AnimatorState& s = *state_;
    const std::uint64_t serial = serial_;
    float mult = s.speed * speed;
    if (!s.speedParameter.empty()) {
        auto it = params_.find(s.speedParameter);
        if (it != params_.end() && it->second.kind == AnimatorParameter::Kind::Float) mult *= it->second.value;
    }
    const float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    const float step = std::max(0.0f, dt * mult);
    const float from = time_;
    float to = from + step;

    // A looping clip of zero length is handled as a one-shot, since the wrapping below needs a
    // positive length to make progress.
    if (!s.loop || s.length <= 0) {
        if (to >= s.length - kTimeTolerance) {
            // Time and end flag are set before the events, so handlers see the finished state.
            time_ = std::max(s.length, 0.0f);
            ended_ = true;
            if (!FireEvents(from, s.length, false)) return;
            TryTransitions(true);
            return;
        }
        time_ = to;
        FireEvents(from, to, false);
        return;
    }
    // Looping: every wrap fires the rest of the lap, then the new lap from its start.
    float lapFrom = from;
    bool includeFrom = false;
    // With length 1, from 0.9 and a step of 1.3, `to` is 2.2: the first lap fires (0.9, 1], the
    // second [0, 1], and the call after the loop fires [0, 0.2].
    for (int lap = 0; lap < kMaxLoopsPerFrame && to >= s.length - kTimeTolerance; ++lap) {
        if (!FireEvents(lapFrom, s.length, includeFrom)) return;
        // When the tolerance ended the lap slightly early the difference is negative, hence the
        // floor at 0.
        to = std::max(0.0f, to - s.length);
        lapFrom = 0;
        includeFrom = true;
        time_ = to;
        if (Interrupted(serial)) return;
    }
    // Reached only when the lap limit ran out. With length 1 and 6.5 left after 64 laps, time
    // becomes 0.5 and the six remaining laps fire no events.
    if (to >= s.length) to = std::fmod(to, s.length);
    time_ = to;
    FireEvents(lapFrom, to, includeFrom);
}

void Animator::OnEnable() { engine().GetOrAddSystem<AnimatorSystem>().Add(*this); }

void Animator::OnDisable() {
    // Uses FindSystem so that disabling never creates the system just to remove from it.
    if (auto* sys = engine().FindSystem<AnimatorSystem>()) sys->Remove(*this);
}

// ---------------------------------------------------------------- system

void AnimatorSystem::Add(Animator& a) {
    for (const auto& r : animators_)
        if (r.Get() == &a) return;
    animators_.emplace_back(&a);
}

void AnimatorSystem::Remove(const Animator& a) {
    std::erase_if(animators_, [&a](const Ref<Animator>& r) { return r.Get() == &a || !r; });
}

void AnimatorSystem::Tick(FramePhase phase, const Time& time) {
    if (phase != FramePhase::AfterUpdate) return;
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    const auto snapshot = animators_;  // handlers may enable or disable animators
    // Checked again for each entry because an earlier handler may have disabled or destroyed this
    // animator; those added during the loop wait for the next tick.
    for (const auto& r : snapshot)
        if (Animator* a = r.Get(); a && a->isActiveAndEnabled()) a->Advance(time);
}

}  // namespace engine
