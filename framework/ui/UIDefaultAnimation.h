// The default transition of interface elements: a linear fade of the element's CanvasGroup opacity,
// advanced frame by frame in real time. While any fade is being set up or runs, the root group of the
// interface is not interactable; the first fade to complete makes it interactable again. A fade ends
// on the step after the one its time runs out on, and that step's taps are routed before it: when
// only fade-outs whose time is up are left, the interface takes taps again at once, and the elements
// on their way out take none.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/ui/UIManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
}

namespace Brelk::UI {

// UIDefaultAnimation: a component on the UI manager's object, which must hold the root CanvasGroup
// (one is added at Awake when missing). Owns its running fades; the faded groups are borrowed.
class UIDefaultAnimation : public engine::Component {
public:
    // One running fade of one element's group from startValue to finishValue.
    // Owned by the UIDefaultAnimation's list; both groups are borrowed references.
    class AnimationProcess {
    public:
        // Takes effect at once: the root group turns non-interactable, the element's opacity is set
        // to the start value, and a fade from 0 activates the element's object.
        AnimationProcess(engine::Ref<engine::CanvasGroup> _mainGroup, engine::CanvasGroup& _localGroup,
                         float _startValue, float _finishValue, float _time, std::function<void()> _func);

        // One frame step by `_unscaledDeltaTime` real seconds. On completion: a fade to 0 deactivates
        // the element, the root group becomes interactable, and func runs.
        void Advance(float _unscaledDeltaTime);
        // The element has reached finishValue (or its group no longer exists).
        bool IsComplete() const;
        // A fade-out whose time is up: it ends at its next step.
        bool TimeUpFadeOut() const;
        // Gives the taps back before the last step of a fade-out whose time is up: the root group
        // turns interactable, the element stops taking and catching taps until the fade ends.
        void HandBack();
        bool HandedBack() const { return handedBack; }
        // Ends a handed-back fade-out now, as its last step would (for a new fade of the element).
        void FinishEarly();
        bool FinishedEarly() const { return finishedEarly; }
        const engine::CanvasGroup* LocalGroup() const { return localGroup.Get(); }

        engine::Ref<engine::CanvasGroup> mainGroup;
        engine::Ref<engine::CanvasGroup> localGroup;
        float startValue;
        float finishValue;
        float time;
        std::function<void()> func;
        float interpolateValue = 0;

    private:
        bool done = false;  // reached finishValue; removed at the end of the frame step
        bool lost = false;  // the element was destroyed while fading
        bool handedBack = false;
        bool finishedEarly = false;
        bool keptInteractable = true;  // the element's own group settings, given back at the end
        bool keptBlocksRaycasts = true;

        void Finish(engine::CanvasGroup& _local);
    };

    // The root group, fetched from this object at Awake.
    engine::Ref<engine::CanvasGroup> mainCanvasGroup;

    UIDefaultAnimation() = default;
    // A copy (Instantiate) starts with no running fade.
    UIDefaultAnimation(const UIDefaultAnimation& _other) : engine::Component(_other) {}

    // Fades `_element` in (`_state` true) or out over the duration of `_typeUI`; `_func` runs once at
    // the end. Dropped (its callback never runs) while another fade of the same group is running.
    void AddProcess(engine::GameObject* _element, bool _state, UIManager::EnTypeUI _typeUI,
                    std::function<void()> _func = nullptr);
    // The same without callback, only when the element is exactly at the opposite opacity (a group
    // added here starts at 0).
    void AddProcessOfNecessity(engine::GameObject* _element, bool _state, UIManager::EnTypeUI _typeUI);

    int ProcessCount() const { return static_cast<int>(animationProcesses.size()); }
    // Whether a fade of this group is in the list (a fade completed in the current step still counts).
    bool IsFading(const engine::CanvasGroup* _group) const;

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<std::unique_ptr<AnimationProcess>> animationProcesses;  // in order of addition
};

}  // namespace Brelk::UI
