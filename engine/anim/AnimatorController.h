// The state machine an Animator plays: states (clips of a set length), parameters and transitions.
#pragma once

#include <string>
#include <vector>

namespace engine {

// A named call at a point of a clip: every component of the animated object that registered a
// method of that name (Component::RegisterMethod) has it called.
struct AnimationEvent {
    float time = 0;  // seconds into the clip; 0 fires when the state is entered
    std::string function;
};

// One state: a clip of `length` seconds played at speed × (parameter `speedParameter` if named).
struct AnimatorState {
    std::string name;
    float length = 1;
    float speed = 1;
    std::string speedParameter;  // a float parameter multiplying the speed; empty for none
    bool loop = false;
    std::vector<AnimationEvent> events;

    // Adds an event at the clip's end (chainable).
    AnimatorState& OnEnd(std::string function) {
        events.push_back({length, std::move(function)});
        return *this;
    }
};

// "From state `from` (empty: any state) on trigger `trigger`, go to state `to`". With an empty
// trigger the transition is taken when the from-state's clip has played to its end (not looping).
struct AnimatorTransition {
    std::string from;
    std::string trigger;
    std::string to;
};

struct AnimatorParameter {
    enum class Kind { Float, Trigger };
    std::string name;
    Kind kind = Kind::Float;
    float defaultValue = 0;
};

// AnimatorController: a shared asset (std::shared_ptr); Animators keep their own parameter values.
// Transitions are tried any-state ones first, then the current state's, each in listing order.
struct AnimatorController {
    std::string name;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorParameter> parameters;
    std::string defaultState;  // empty: the first state

    AnimatorState& AddState(std::string stateName, float length) {
        states.push_back(AnimatorState{std::move(stateName), length, 1, {}, false, {}});
        return states.back();
    }
    void AddFloat(std::string paramName, float value = 0) { parameters.push_back({std::move(paramName), AnimatorParameter::Kind::Float, value}); }
    void AddTrigger(std::string paramName) { parameters.push_back({std::move(paramName), AnimatorParameter::Kind::Trigger, 0}); }
    void AddTransition(std::string fromState, std::string trigger, std::string toState) {
        transitions.push_back({std::move(fromState), std::move(trigger), std::move(toState)});
    }
    const AnimatorState* FindState(const std::string& stateName) const;
};

}  // namespace engine
