/*
 * Runs two independent animations on a result window. OnEnable plays the opening of the card,
 * stamp and buttons, while Init, given the cup results, resets the card and starts the counters
 * one after another. Every counter step rewrites its own label and the shared total, which is the
 * sum of the three counters. Counter tweens are bound to the component and the opening sequence to
 * its game object, so the Kill in Init stops the counters without stopping the opening. With
 * reduced motion, the counters, card and buttons take their final values directly.
 */
#include "screens/FinishWindowAnimation.h"

#include "framework/access/Options.h"
#include "framework/audio/AudioManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "progression/localisation/LocalizationBase.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace {

// A tween of one anchored coordinate (0: x, 1: y) of a rectangle, bound to its object.
engine::Tween AnchoredTo(engine::RectTransform& _rect, int _axis, float _end, float _duration) {
    engine::Ref<engine::RectTransform> ref(&_rect);
    return engine::Tweens::To<float>(
               [ref, _axis] {
                   const engine::RectTransform* r = ref.Get();
                   return r ? r->anchoredPosition()[_axis] : 0.0f;
               },
               [ref, _axis](float _v) {
                   if (engine::RectTransform* r = ref.Get()) {
                       // The position is read afresh and only one coordinate replaced, so an x and
                       // a y tween can run on the same rectangle without undoing each other.
                       engine::Vec2 p = r->anchoredPosition();
                       p[_axis] = _v;
                       r->SetAnchoredPosition(p);
                   }
               },
               _end, _duration)
        .SetTarget(&_rect.gameObject());
}

}  // namespace

engine::Text* FinishWindowAnimation::PercentLabel(size_t _cup) const {
    return _cup < percentCups.size() ? percentCups[_cup].Get() : nullptr;
}

void FinishWindowAnimation::SetTotalMoney(int _value) {
    totalMoney = _value;
    if (engine::Text* t = totalView.Get()) t->text = std::to_string(_value);
}

void FinishWindowAnimation::Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData) {
    // The smaller size bounds both loops below, so extra results never index past the counters.
    const size_t cups = std::min(_completedLevelsData.size(), counters.size());
    if (_completedLevelsData.size() != counters.size())
        engine::Log::Warning("FinishWindowAnimation on {}: {} cup results instead of {}; {} shown", gameObject().Path(),
                             _completedLevelsData.size(), counters.size(), cups);
    if (percentCups.size() < cups || contentCups.size() < cups || emptyCups.size() < cups)
        engine::Log::Warning("FinishWindowAnimation on {}: the card has {} labels, {} icons and {} placeholders for {} cups; "
                             "the missing ones are skipped",
                             gameObject().Path(), percentCups.size(), contentCups.size(), emptyCups.size(), cups);

    // A second Init while the first still counts would let both write the same labels.
    engine::Tweens::Kill(this);
    // The reset must come after the kill and before any counter starts: the total adds up all
    // three counters, including those still waiting their turn.
    counters.fill(0);
    SetTotalMoney(0);

    for (size_t i = 0; i < cups; ++i) {
        const GameManager::TotalLevelData& data = _completedLevelsData[i];
        // A negative percent marks a cup that was not played; 0 is a played cup with the lowest
        // score and still gets its icon and counter.
        const bool played = data.percent >= 0;
        if (engine::Text* label = PercentLabel(i)) {
            label->text.clear();
            label->color = defaultColor;
        }
        if (i < emptyCups.size())
            if (engine::GameObject* empty = emptyCups[i].Get()) empty->SetActive(!played);
        if (i < contentCups.size())
            if (engine::Image* icon = contentCups[i].Get()) {
                // The icon and the placeholder are switched in opposite ways, so a card reused
                // from an earlier result shows just one of them per cup.
                icon->gameObject().SetActive(played);
                if (played) icon->sprite = data.icon;
            }
    }

    for (size_t i = 0; i < cups; ++i) {
        const int percent = _completedLevelsData[i].percent;
        // At 0.5 s per counter the cups start at 0, 0.5 and 1 s, each as the one before it ends.
        const float start = animationTimePercent * static_cast<float>(i);
        if (percent >= 0 && Brelk::Access::Options::ReduceMotion()) {
            // Reduced motion: the counters stand at their values at once, in their final colours.
            counters[i] = percent;
            if (engine::Text* label = PercentLabel(i)) {
                label->text = std::to_string(percent) + "%";
                // The threshold itself wins: with 70 required, 69 takes the lose colour and 70 the
                // win colour.
                label->color = percent < GameManager::Instance()->percentForComplete ? loseColor : winColor;
            }
            // Unplayed cups add the 0 they were reset to: results of 80, 60 and not played end at
            // a total of 140.
            SetTotalMoney(counters[0] + counters[1] + counters[2]);
        } else if (percent >= 0) {
            StartCounter(i, percent, start);
        } else if (i > 0 && Brelk::Access::Options::ReduceMotion()) {
            ShowClose(i);
        } else if (i > 0) {
            // The first cup is always played; a record saying otherwise leaves its label empty.
            engine::Tweens::Sequence().AppendInterval(start).AppendCallback([this, i] { ShowClose(i); }).SetTarget(this);
        }
    }
}

void FinishWindowAnimation::StartCounter(size_t _cup, int _percent, float _delay) {
    // The tween writes straight into the counters array, a member whose address stays fixed for
    // the component's life. Its target is this component, which is how a later Init finds and
    // kills it.
    engine::Tween counter = engine::Tweens::To(&counters[_cup], _percent, animationTimePercent)
                                .SetEase(engine::Ease::Linear)
                                .SetTarget(this)
                                .OnUpdate([this, _cup] {
                                    if (engine::Text* label = PercentLabel(_cup))
                                        label->text = std::to_string(counters[_cup]) + "%";
                                    SetTotalMoney(counters[0] + counters[1] + counters[2]);
                                })
                                .OnComplete([this, _cup, _percent] {
                                    // The colour is chosen from the final percent, and only once
                                    // the count has ended; until then the label keeps the default
                                    // colour set by Init.
                                    if (engine::Text* label = PercentLabel(_cup))
                                        label->color = _percent < GameManager::Instance()->percentForComplete ? loseColor
                                                                                                               : winColor;
                                });
    if (_delay > 0.0f) counter.SetDelay(_delay);
}

void FinishWindowAnimation::ShowClose(size_t _cup) {
    // Without a translation for the key, the fixed fallback text is shown.
    if (engine::Text* label = PercentLabel(_cup))
        label->text = LocalizationBase::GetTranslate(kCloseKey).value_or(kCloseFallback);
}

void FinishWindowAnimation::OnEnable() {
    if (engine::RectTransform* stamp = seal.Get()) {
        engine::Transform& t = stamp->gameObject().transform();
        t.SetLocalScale(engine::Vec3(kSealStartScale));
        // The stamp runs outside the opening sequence and takes 0.3 s against its 0.2 s, so the
        // sound and vibration come after the card has settled.
        engine::Tweens::Scale(t, 1.0f, kSealTime).SetEase(engine::Ease::Linear).OnComplete([] {
            Brelk::Vibrate::VibrateManager::VibratePeek();
            Brelk::Audio::AudioManager::Play("Seal");
        });
    }

    engine::Sequence open = engine::Tweens::Sequence();
    bool first = true;
    auto add = [&](const engine::Tween& _tween) {
        // The first tween is appended and the others join it, so all play together. The flag,
        // rather than a fixed first tween, keeps this working when the card or a button is
        // missing.
        if (first) open.Append(_tween);
        else open.Join(_tween);
        first = false;
    };
    if (Brelk::Access::Options::ReduceMotion()) {
        // Reduced motion: the card and the buttons stand where the drop-in would leave them.
        if (engine::RectTransform* card = background.Get()) {
            // These must match the end values of the tweens below: anchored position zero, the
            // tilt, and the buttons at their resting height.
            card->SetAnchoredPosition({0.0f, 0.0f});
            card->gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, kCardTilt});
        }
        for (engine::RectTransform* button : {buttonLeft.Get(), buttonRight.Get()})
            if (button) button->SetAnchoredPosition({button->anchoredPosition().x, defaultButtonsPosY});
        return;
    }
    if (engine::RectTransform* card = background.Get()) {
        // Start values are set outright on each showing, so the drop begins from the same place
        // wherever the last one left the card.
        card->SetAnchoredPosition({0.0f, kCardDropY});
        engine::Transform& t = card->gameObject().transform();
        t.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        add(AnchoredTo(*card, 1, 0.0f, kOpenTime));
        add(AnchoredTo(*card, 0, 0.0f, kOpenTime));
        add(engine::Tweens::RotateLocal(t, {0.0f, 0.0f, kCardTilt}, kOpenTime));
    }
    for (engine::RectTransform* button : {buttonLeft.Get(), buttonRight.Get()}) {
        if (!button) continue;
        // The start is taken from the resting height, not from the current y, so repeated showings
        // do not drift: a resting y of 120 starts at 70 and rises back to 120. The x is left as
        // laid out.
        button->SetAnchoredPosition({button->anchoredPosition().x, defaultButtonsPosY - kButtonsRise});
        add(AnchoredTo(*button, 1, defaultButtonsPosY, kOpenTime));
    }
    open.SetTarget(&gameObject());
}
