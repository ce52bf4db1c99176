/*
 * Flies a burst of coin icons from a start object to the counter and runs the caller's callback
 * once per burst. Play files the callback in `pending` under a fresh id and starts the Fly
 * routine, which spawns the icons one by one and then calls Finish with that id. Each icon runs
 * its own tween and ends in Arrive, which parks it for reuse by TakeIcon. Payment hangs on the
 * routine and not on the icons, and disabling or destroying the component pays whatever is still
 * pending.
 */
#include "framework/currency/CurrencyAnimation.h"

#include "framework/access/Options.h"
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

#include <utility>

namespace Brelk::Currency {
namespace {

// Half of the counter icon's pulse: up to finishScale, then back to 1.
constexpr float kPulseHalfTime = 0.05f;

}  // namespace

void CurrencyAnimation::Play(std::function<void()> _func, engine::GameObject* _startPosition) {
    engine::GameObject* start = _startPosition ? _startPosition : defaultStartTransform.Get();
    const std::uint64_t id = ++nextId;
    // Filed before the routine starts, so Finish can find the entry whichever way it is reached,
    // including the branch below where no routine runs.
    pending.push_back({id, std::move(_func)});
    if (StartRoutine(Fly(id, engine::Ref<engine::GameObject>(start))) == 0) {
        engine::Log::Warning("CurrencyAnimation: \"{}\" is inactive; the earning is paid without its coins",
                             gameObject().Name());
        Finish(id);
    }
}

engine::Routine CurrencyAnimation::Fly(std::uint64_t _id, engine::Ref<engine::GameObject> _startPosition) {
    OnSpawnViewCurrency.Raise();
    for (int i = 0; i < countSpawnedIcons; ++i) {
        // A start that has gone since the burst began gives way to the default one, then to this object.
        engine::GameObject* start = _startPosition.Get();
        if (!start) start = defaultStartTransform.Get();
        SpawnIcon(start ? *start : gameObject());
        // The wait follows the last icon too, so 5 icons spaced 0.1 s apart pay after about 0.5 s,
        // whether or not the coins have landed by then.
        co_await engine::WaitForSeconds{timeBetweenSpawn};
    }
    Finish(_id);
}

void CurrencyAnimation::SpawnIcon(const engine::GameObject& _start) {
    engine::GameObject* prefab = iconPrefab.Get();
    if (!prefab) {
        // Only the coin is skipped: Fly keeps its timing and still reaches Finish, so the earning
        // is paid.
        engine::Log::Warning("CurrencyAnimation: no icon template (iconPrefab); no coin flies");
        return;
    }
    engine::GameObject* icon = TakeIcon(*prefab);
    engine::Transform& t = icon->transform();
    t.SetPosition(transform().position());
    t.SetRotation(transform().rotation());
    engine::RectTransform* finish = finishTransform.Get();
    if (finish) {
        if (auto* rect = icon->GetComponent<engine::RectTransform>())
            rect->SetAnchors(finish->anchorMin(), finish->anchorMax());
    }
    const engine::Vec3 from = _start.transform().position();
    // Set after the anchors, so the icon begins exactly at the start object whatever the anchor
    // change did to its position.
    t.SetPosition(from);
    t.SetLocalScale(engine::Vec3(0.0f));

    // Each icon draws its own times, which spreads the coins: a spawnTime of 0.3 with a
    // deviationTime of 0.1 gives 0.2 to 0.4 s.
    const float d1 = engine::Random::Range(spawnTime - deviationTime, spawnTime + deviationTime);
    const float d2 = engine::Random::Range(flyTime - deviationTime, flyTime + deviationTime);
    // Reduced motion: shorter flights (drawn as usual, so the random sequence stays the same).
    const float shorten = Access::Options::ReduceMotion() ? kReducedMotionShare : 1.0f;
    const engine::Vec2 p = engine::Random::InsideUnitCircle();
    const engine::Vec3 burst{from.x + p.x * circleRadius, from.y + p.y * circleRadius, 0.0f};
    const engine::Vec3 to = finish ? finish->transform().position() : from;

    const engine::Ref<CurrencyAnimation> self(this);
    const engine::Ref<engine::GameObject> iconRef(icon);
    // The icon grows from nothing while it moves out to the burst point, then flies to the
    // counter, taking (d1 + d2) * shorten in all. The completion holds only weak references, as
    // the component or the icon may be gone by then.
    engine::Tweens::Sequence()
        .Append(engine::Tweens::Move(t, burst, d1 * shorten))
        .Join(engine::Tweens::Scale(t, 1.0f, d1 * shorten))
        .Append(engine::Tweens::Move(t, to, d2 * shorten))
        .SetTarget(icon)
        .OnComplete([self, iconRef] {
            CurrencyAnimation* animation = self.Get();
            engine::GameObject* arrived = iconRef.Get();
            if (animation && arrived) animation->Arrive(*arrived);
        });
}

engine::GameObject* CurrencyAnimation::TakeIcon(const engine::GameObject& _prefab) {
    while (!spareIcons.empty()) {
        engine::GameObject* icon = spareIcons.back().Get();
        // Popped before the check, so an icon that was destroyed or moved to another parent leaves
        // the list for good and the loop ends.
        spareIcons.pop_back();
        if (!icon || icon->parent() != &gameObject()) continue;
        // Drawn over the icons already flying, as a new copy would be.
        icon->SetSiblingIndex(gameObject().childCount() - 1);
        icon->SetActive(true);
        return icon;
    }
    engine::GameObject* icon = engine().Instantiate(_prefab, &gameObject());
    icon->SetActive(true);
    return icon;
}

void CurrencyAnimation::Arrive(engine::GameObject& _icon) {
    // Kept for the next coin: a burst makes no objects once the first has flown.
    _icon.SetActive(false);
    spareIcons.emplace_back(&_icon);
    OnFinishFlyViewCurrency.Raise();
    Brelk::Vibrate::VibrateManager::VibratePop();
    if (engine::GameObject* pulse = finishIcon.Get()) {
        engine::Transform& t = pulse->transform();
        engine::Tweens::Sequence()
            .Append(engine::Tweens::Scale(t, finishScale, kPulseHalfTime))
            .Append(engine::Tweens::Scale(t, 1.0f, kPulseHalfTime))
            .SetTarget(pulse);
    }
}

// An id that is no longer pending is ignored, which keeps a burst already paid by FinishAll from
// paying twice.
void CurrencyAnimation::Finish(std::uint64_t _id) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->id != _id) continue;
        std::function<void()> func = std::move(it->func);
        // The callback is moved out and its entry erased before the call, because it may start
        // another burst: a push into `pending` could invalidate the iterator.
        pending.erase(it);
        if (func) func();
        return;
    }
}

void CurrencyAnimation::FinishAll() {
    // The callbacks run from a local list, so one that calls Play does not disturb the loop. It
    // also makes a second call harmless: when OnDestroy follows OnDisable, the bursts paid by the
    // first are no longer in `pending`.
    std::vector<Pending> cut = std::move(pending);
    pending.clear();
    if (!cut.empty())
        engine::Log::Warning("CurrencyAnimation: {} burst(s) cut short on \"{}\"; their earnings are paid now",
                             cut.size(), gameObject().Name());
    for (Pending& p : cut)
        if (p.func) p.func();
}

void CurrencyAnimation::OnDisable() {
    FinishAll();
}

void CurrencyAnimation::OnDestroy() {
    FinishAll();
}

}  // namespace Brelk::Currency
