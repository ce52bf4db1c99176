/*
 * StartAnimationBar resets the bar and starts a tween that raises fillValue, and every update of
 * the tween passes that value to ShowFill, which draws it. The pass mark is read from the
 * GameManager instance, which must exist by the time Start runs. Start places the pass-mark
 * marker; after that it is only shown or hidden.
 */
#include "screens/BarView.h"

#include "gameplay/GameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <string>

namespace {

std::string PercentText(int _percent) { return std::to_string(_percent) + "%"; }

void SetActiveOf(engine::Component* _component, bool _active) {
    if (_component) _component->gameObject().SetActive(_active);
}

}  // namespace

int BarView::PassMark() { return GameManager::Instance()->percentForComplete; }

float BarView::ParentWidth(const engine::RectTransform* _marker) {
    if (!_marker) return 0.0f;
    engine::GameObject* parent = _marker->gameObject().parent();
    const engine::RectTransform* rect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->size().x : 0.0f;
}

void BarView::Start() {
    const int passMark = PassMark();
    if (engine::RectTransform* line = targetPercentLine.Get())
        line->SetAnchoredPosition({MarkerX(ParentWidth(line), static_cast<float>(passMark)), 0.0f});
    if (engine::Text* label = targetPercentText.Get()) label->text = PercentText(passMark);
}

void BarView::StartAnimationBar(int _finishPercent) {
    if (_finishPercent < 0 || _finishPercent > 100) {
        engine::Log::Warning("BarView on {}: percent {} is outside 0..100; the bar fills to {}", gameObject().Path(),
                             _finishPercent, std::clamp(_finishPercent, 0, 100));
        _finishPercent = std::clamp(_finishPercent, 0, 100);
    }
    // Shown before the first ShowFill, which can only hide them: a pass mark of 0 hides them again
    // at once.
    SetActiveOf(targetPercentLine.Get(), true);
    SetActiveOf(targetPercentText.Get(), true);
    // Must be read before ShowFill, which places the moving marker with it.
    barWidth = ParentWidth(currentPercentLine.Get());

    // Two fills over one value would fight: a new score replaces the running fill.
    fill.Kill();
    // Reset only after the old tween is dropped, since that one writes to the same field. Drawing
    // 0 here clears the previous score without waiting for the new tween's first update.
    fillValue = 0.0f;
    ShowFill(0.0f);
    fill = engine::Tweens::To(&fillValue, static_cast<float>(_finishPercent), animationTime)
               .SetTarget(this)
               .OnUpdate([this] { ShowFill(fillValue); });
}

void BarView::ShowFill(float _value) {
    if (engine::Image* image = bar.Get()) image->fillAmount = _value / 100.0f;
    if (engine::RectTransform* line = currentPercentLine.Get()) line->SetAnchoredPosition({MarkerX(barWidth, _value), 0.0f});
    if (engine::Text* label = currentPercentText.Get()) label->text = PercentText(static_cast<int>(_value));
    // A score below the pass mark never gets here, so its marker stays visible after the fill
    // ends.
    if (_value >= static_cast<float>(PassMark())) {
        SetActiveOf(targetPercentLine.Get(), false);
        SetActiveOf(targetPercentText.Get(), false);
    }
}
