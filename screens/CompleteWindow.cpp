/*
 * Slides a window in from the right while turning it upright, and closes it through the UI manager
 * after a set time. Each enabling starts both the slide and the closing timer; the score bar is
 * started separately, through Init.
 */
#include "screens/CompleteWindow.h"

#include "framework/ui/UIManager.h"
#include "screens/BarView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

void CompleteWindow::Init(int _percent) {
    if (BarView* bar = barView.Get()) bar->StartAnimationBar(_percent);
}

void CompleteWindow::OnEnable() {
    engine::Transform& turn = gameObject().transform();
    if (engine::RectTransform* rect = gameObject().GetComponent<engine::RectTransform>()) {
        // Only x is replaced, so the y laid out in the scene survives. Each showing restarts from
        // x = 100, wherever the last slide stopped.
        rect->SetAnchoredPosition({kStartOffsetX, rect->anchoredPosition().y});
        turn.SetLocalEulerAngles({0.0f, 0.0f, kStartAngle});
        engine::Ref<engine::RectTransform> rectRef(rect);
        engine::Tween slide = engine::Tweens::To<float>(
                                  [rectRef] {
                                      const engine::RectTransform* r = rectRef.Get();
                                      return r ? r->anchoredPosition().x : 0.0f;
                                  },
                                  [rectRef](float _x) {
                                      if (engine::RectTransform* r = rectRef.Get())
                                          r->SetAnchoredPosition({_x, r->anchoredPosition().y});
                                  },
                                  0.0f, kSlideTime)
                                  .SetTarget(this);
        engine::Tweens::Sequence()
            .Append(slide)
            .Join(engine::Tweens::RotateLocal(turn, {0.0f, 0.0f, 0.0f}, kSlideTime))
            .SetTarget(this);
    }

    // The interval runs from the enabling, not from the end of the slide: with 2.0 seconds and a
    // 0.2 second slide, the window rests in place for about 1.8.
    closing = engine::Tweens::Sequence().AppendInterval(timeShowing).AppendCallback([] {
        Brelk::UI::UIManager::HideWindow();
    });
    closing.SetTarget(this);
}

void CompleteWindow::OnDisable() { closing.Kill(); }
