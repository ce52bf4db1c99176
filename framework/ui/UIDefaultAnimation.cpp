#include "framework/ui/UIDefaultAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace Brelk::UI {

namespace {

// Progress this close to the end counts as the end: sums of frame times over a duration are not
// exact in float (twelve steps of 1/60 s over 0.2 s may fall short of 1 by one ulp).
constexpr float kEndSnap = 1e-5f;

}  // namespace

UIDefaultAnimation::AnimationProcess::AnimationProcess(engine::Ref<engine::CanvasGroup> _mainGroup,
                                                       engine::CanvasGroup& _localGroup, float _startValue,
                                                       float _finishValue, float _time,
                                                       std::function<void()> _func)
    : mainGroup(std::move(_mainGroup)),
      localGroup(&_localGroup),
      startValue(_startValue),
      finishValue(_finishValue),
      time(_time),
      func(std::move(_func)) {
    if (engine::CanvasGroup* root = mainGroup.Get()) root->interactable = false;
    _localGroup.alpha = startValue;
    if (startValue == 0.0f) _localGroup.gameObject().SetActive(true);
}

void UIDefaultAnimation::AnimationProcess::Advance(float _unscaledDeltaTime) {
    if (done || lost) return;
    engine::CanvasGroup* local = localGroup.Get();
    if (!local) {
        // The element went away mid-fade: drop the fade without its callback, but give the interface
        // its taps back, or nothing could be tapped again.
        lost = true;
        engine::Log::Warning("UIDefaultAnimation: a faded element was destroyed mid-fade; its fade is dropped");
        if (engine::CanvasGroup* root = mainGroup.Get()) root->interactable = true;
        return;
    }
    float t = std::clamp(interpolateValue, 0.0f, 1.0f);
    if (t > 1.0f - kEndSnap) t = 1.0f;
    local->alpha = startValue + (finishValue - startValue) * t;
    // A zero duration (or a zero frame time over it) must still end the fade on the next step.
    interpolateValue += time > 0.0f ? _unscaledDeltaTime / time : 1.0f;
    if (local->alpha != finishValue) return;
    Finish(*local);
}

void UIDefaultAnimation::AnimationProcess::Finish(engine::CanvasGroup& _local) {
    done = true;
    if (finishValue == 0.0f) _local.gameObject().SetActive(false);
    if (handedBack) {
        _local.interactable = keptInteractable;
        _local.blocksRaycasts = keptBlocksRaycasts;
    }
    if (engine::CanvasGroup* root = mainGroup.Get()) root->interactable = true;
    if (func) func();
}

bool UIDefaultAnimation::AnimationProcess::IsComplete() const { return done || lost; }

bool UIDefaultAnimation::AnimationProcess::TimeUpFadeOut() const {
    return !IsComplete() && finishValue == 0.0f && interpolateValue >= 1.0f - kEndSnap;
}

void UIDefaultAnimation::AnimationProcess::HandBack() {
    engine::CanvasGroup* local = localGroup.Get();
    if (handedBack || !local || !TimeUpFadeOut()) return;
    handedBack = true;
    keptInteractable = local->interactable;
    keptBlocksRaycasts = local->blocksRaycasts;
    local->interactable = false;
    local->blocksRaycasts = false;
    if (engine::CanvasGroup* root = mainGroup.Get()) root->interactable = true;
}

void UIDefaultAnimation::AnimationProcess::FinishEarly() {
    engine::CanvasGroup* local = localGroup.Get();
    if (!handedBack || IsComplete() || !local) return;
    finishedEarly = true;
    local->alpha = finishValue;
    Finish(*local);
}

void UIDefaultAnimation::Awake() {
    engine::CanvasGroup* root = gameObject().GetComponent<engine::CanvasGroup>();
    if (!root) {
        engine::Log::Warning("UIDefaultAnimation on '{}': no root CanvasGroup on the object; one is added",
                             gameObject().Name());
        root = gameObject().AddComponent<engine::CanvasGroup>();
    }
    mainCanvasGroup = root;
}

bool UIDefaultAnimation::IsFading(const engine::CanvasGroup* _group) const {
    return std::any_of(animationProcesses.begin(), animationProcesses.end(),
                       [_group](const auto& p) { return p->LocalGroup() == _group && !p->FinishedEarly(); });
}

void UIDefaultAnimation::AddProcess(engine::GameObject* _element, bool _state, UIManager::EnTypeUI _typeUI,
                                    std::function<void()> _func) {
    if (!engine::Alive(_element)) {
        engine::Log::Warning("UIDefaultAnimation: fade of a missing element ignored");
        return;
    }
    engine::CanvasGroup* group = _element->GetComponent<engine::CanvasGroup>();
    if (!group) group = _element->AddComponent<engine::CanvasGroup>();
    // A fade-out that has given the taps back is over but for its last step: a tap in between that
    // asks for the element again ends it now, so the new fade is not dropped.
    for (const auto& p : animationProcesses)
        if (p->LocalGroup() == group && p->HandedBack()) p->FinishEarly();

    // The duration is read now, from the manager this fade engine serves.
    UIManager* manager = gameObject().GetComponent<UIManager>();
    if (!manager) manager = UIManager::Instance();
    const float duration = manager->TimeAnimation(_typeUI);

    auto process = std::make_unique<AnimationProcess>(mainCanvasGroup, *group, _state ? 0.0f : 1.0f,
                                                      _state ? 1.0f : 0.0f, duration, std::move(_func));
    // The running fade of this group goes on and overrides the opacity again at its next step.
    if (IsFading(group)) return;
    animationProcesses.push_back(std::move(process));
}

void UIDefaultAnimation::AddProcessOfNecessity(engine::GameObject* _element, bool _state,
                                               UIManager::EnTypeUI _typeUI) {
    if (!engine::Alive(_element)) {
        engine::Log::Warning("UIDefaultAnimation: fade of a missing element ignored");
        return;
    }
    engine::CanvasGroup* group = _element->GetComponent<engine::CanvasGroup>();
    if (!group) {
        group = _element->AddComponent<engine::CanvasGroup>();
        group->alpha = 0.0f;
    }
    if ((group->alpha == 1.0f && !_state) || (group->alpha == 0.0f && _state)) AddProcess(_element, _state, _typeUI);
}

void UIDefaultAnimation::Update() {
    if (animationProcesses.empty()) return;
    const float dt = engine().time().unscaledDeltaTime;
    // By index: a completion callback may add fades, which are advanced in this same pass.
    for (size_t i = 0; i < animationProcesses.size(); ++i) animationProcesses[i]->Advance(dt);
    // Only fade-outs whose time is up left: their last step comes after the next step's taps, which
    // land when every transition's time is over.
    const bool onlyEnding = std::all_of(animationProcesses.begin(), animationProcesses.end(), [](const auto& p) {
        return p->IsComplete() || p->TimeUpFadeOut();
    });
    if (onlyEnding)
        for (const auto& p : animationProcesses) p->HandBack();
    for (size_t i = animationProcesses.size(); i-- > 0;)
        if (animationProcesses[i]->IsComplete())
            animationProcesses.erase(animationProcesses.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace Brelk::UI
