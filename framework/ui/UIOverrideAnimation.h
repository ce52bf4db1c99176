// An element's own show and hide clips, played by its Animator in place of the default fade.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <functional>

namespace engine {
class Animator;
}

namespace Brelk::UI {

// UIOverrideAnimation: a component on an element that has an Animator with a float parameter
// "speed", the triggers "show" and "hide", and an event at the end of each clip calling
// "AnimationComplete". Owns the stored completion callback; the animator is a borrowed reference.
class UIOverrideAnimation : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;  // fetched from this object on first use

    UIOverrideAnimation();
    UIOverrideAnimation(const UIOverrideAnimation& _other);

    // Activates the element and plays its show clip in `_time` seconds; `_func` runs at the clip's
    // end and stays stored, so the end of a later hide runs it again.
    void PlayAnimationShow(float _time, std::function<void()> _func = nullptr);
    // Plays the hide clip in `_time` seconds; the element is deactivated at its end.
    void PlayAnimationHide(float _time);
    // Called by the clips' end events.
    void AnimationComplete();

    bool IsShow() const { return isShow; }

private:
    engine::Animator* FetchAnimator();
    void Play(const char* _trigger, float _time);

    std::function<void()> func;
    bool isShow = true;
};

}  // namespace Brelk::UI
