/*
 * Plays an element's show and hide clips through its Animator and keeps the interface
 * non-interactable meanwhile. Both play methods record the direction, then trigger a clip; the
 * clip's end event calls AnimationComplete, which finishes the transition.
 */
#include "framework/ui/UIOverrideAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"

namespace Brelk::UI {

namespace {

void SetRootInteractable(bool _interactable) {
    UIDefaultAnimation* fade = UIManager::Instance()->DefaultAnimation();
    // This is the same flag the default fades use, and it is not counted: whichever transition
    // ends first turns taps back on.
    if (engine::CanvasGroup* root = fade ? fade->mainCanvasGroup.Get() : nullptr) root->interactable = _interactable;
}

}  // namespace

UIOverrideAnimation::UIOverrideAnimation() {
    RegisterMethod("AnimationComplete", &UIOverrideAnimation::AnimationComplete);
}

// The animator is not copied, so a copy looks up the one on its own object. The method is
// registered again because the default constructor does not run for a copy.
UIOverrideAnimation::UIOverrideAnimation(const UIOverrideAnimation& _other)
    : engine::Component(_other), func(_other.func), isShow(_other.isShow) {
    RegisterMethod("AnimationComplete", &UIOverrideAnimation::AnimationComplete);
}

engine::Animator* UIOverrideAnimation::FetchAnimator() {
    if (engine::Animator* a = animator.Get()) return a;
    animator = gameObject().GetComponent<engine::Animator>();
    return animator.Get();
}

void UIOverrideAnimation::Play(const char* _trigger, float _time) {
    engine::Animator* a = FetchAnimator();
    if (!a) {
        // Without clips the transition ends at once, so the element and the taps are not left stuck.
        engine::Log::Warning("UIOverrideAnimation on '{}': no Animator; the '{}' clip is skipped",
                             gameObject().Name(), _trigger);
        AnimationComplete();
        return;
    }
    // A time of 0.2 gives a speed of 5, which fits a clip one second long at speed 1. The division
    // needs a time above 0.
    a->SetFloat("speed", 1.0f / _time);
    a->SetTrigger(_trigger);
}

void UIOverrideAnimation::PlayAnimationShow(float _time, std::function<void()> _func) {
    // The callback and isShow must be stored before Play, which calls AnimationComplete directly
    // when there is no Animator.
    func = std::move(_func);
    SetRootInteractable(false);
    gameObject().SetActive(true);
    isShow = true;
    Play("show", _time);
}

void UIOverrideAnimation::PlayAnimationHide(float _time) {
    SetRootInteractable(false);
    isShow = false;
    Play("hide", _time);
}

void UIOverrideAnimation::AnimationComplete() {
    if (!isShow) gameObject().SetActive(false);
    // Taps are restored before the callback, so a transition started by it can block them again.
    SetRootInteractable(true);
    if (func) {
        // A copy: the callback may show this element again, which replaces the stored one.
        std::function<void()> f = func;
        f();
    }
}

}  // namespace Brelk::UI
