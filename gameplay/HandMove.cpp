/*
 * Start builds one endless two-stroke tween loop on the element's anchored y, and the enable and
 * disable callbacks only resume or pause it. If a check in Start fails, no loop is built and those
 * callbacks have nothing to move.
 */
#include "gameplay/HandMove.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

void HandMove::Start() {
    engine::RectTransform* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!rect) {
        engine::Log::Warning("HandMove on '{}': not an interface element; nothing moves", gameObject().Name());
        return;
    }
    // The negated comparison also refuses a NaN moveTime, which `moveTime <= 0.0f` would let
    // through.
    if (!(moveTime > 0.0f)) {
        engine::Log::Warning("HandMove on '{}': moveTime {} is not positive; nothing moves", gameObject().Name(), moveTime);
        return;
    }
    engine::Ref<engine::RectTransform> target(rect);
    auto stroke = [target](float _y, float _time) {
        return engine::Tweens::To<float>(
            [target] {
                engine::RectTransform* r = target.Get();
                return r ? r->anchoredPosition().y : 0.0f;
            },
            [target](float _value) {
                // x is read back at every write, so a sideways move made elsewhere survives.
                if (engine::RectTransform* r = target.Get()) r->SetAnchoredPosition({r->anchoredPosition().x, _value});
            },
            _y, _time);
    };
    sequence = engine::Tweens::Sequence()
                   .Append(stroke(upY, moveTime))
                   .Append(stroke(downY, moveTime))
                   .SetLoops(-1)
                   .SetTarget(this);
}

void HandMove::OnEnable() {
    sequence.Play();  // nothing before the first Start
}

void HandMove::OnDisable() {
    sequence.Pause();
}
