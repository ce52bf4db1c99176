// The earning animation of a currency: coin icons burst out around a start point, fly to the
// counter and pulse its icon on arrival; the earning is paid when the burst is over.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

namespace Brelk::Currency {

// CurrencyAnimation: a scene component on an interface object that stays active (the icons are
// made as its children). Each Play runs one burst in a routine of this component: OnSpawnViewCurrency
// once, then countSpawnedIcons copies of iconPrefab, one every timeBetweenSpawn seconds, each moving
// out to a random point within circleRadius while growing from 0 to 1, then flying to finishTransform;
// on arrival an icon is put away (made inactive, to fly again in a later burst),
// OnFinishFlyViewCurrency is raised, a pop vibration made and finishIcon pulsed to finishScale. After
// the last wait the burst's callback runs (1.0 s after the start with the defaults, while the last
// icons still fly). The icons are owned by this object and their tweens bound to them. A burst cut
// short (the object deactivated, the component disabled or destroyed) or one that cannot start (the
// object inactive) runs its callback at once, so an earning is never lost. The transforms and the
// template are borrowed scene references.
class CurrencyAnimation : public engine::Component {
public:
    // --- scene data (construction defaults) ---
    // Where icons start when the caller gives no start.
    engine::Ref<engine::GameObject> defaultStartTransform;
    // The counter the icons fly to; its anchors are copied to each icon.
    engine::Ref<engine::RectTransform> finishTransform;
    int countSpawnedIcons = 10;
    // The icon: an interface object with a RectTransform (usually kept inactive as a template).
    engine::Ref<engine::GameObject> iconPrefab;
    // Radius of the burst, in interface world units (pixels).
    float circleRadius = 300.0f;
    // The counter's icon that pulses when an icon arrives.
    engine::Ref<engine::GameObject> finishIcon;
    float finishScale = 0.0f;
    float timeBetweenSpawn = 0.1f;
    // Mean durations of the burst move and of the flight; each is drawn within ± deviationTime.
    float spawnTime = 0.5f;
    float flyTime = 0.5f;
    float deviationTime = 0.1f;
    // The share of both durations a flight takes while the player asks for reduced motion.
    static constexpr float kReducedMotionShare = 0.4f;

    // Raised once when a burst starts.
    engine::Signal<> OnSpawnViewCurrency;
    // Raised when each icon arrives.
    engine::Signal<> OnFinishFlyViewCurrency;

    // Starts a burst from `_startPosition` (nullptr: defaultStartTransform) that calls `_func` at
    // its end.
    void Play(std::function<void()> _func, engine::GameObject* _startPosition);

    // Bursts under way (tests and diagnostics).
    int RunningBursts() const { return static_cast<int>(pending.size()); }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Pending {
        std::uint64_t id = 0;
        std::function<void()> func;
    };

    engine::Routine Fly(std::uint64_t _id, engine::Ref<engine::GameObject> _startPosition);
    void SpawnIcon(const engine::GameObject& _start);
    // An icon that has arrived (made inactive) back in flight, else a new copy of the template.
    engine::GameObject* TakeIcon(const engine::GameObject& _prefab);
    void Arrive(engine::GameObject& _icon);
    // Runs and forgets the callback of burst `_id`; nothing when it has already run.
    void Finish(std::uint64_t _id);
    // Runs every callback still waiting (a burst cut short).
    void FinishAll();

    std::vector<Pending> pending;
    std::vector<engine::Ref<engine::GameObject>> spareIcons;  // arrived icons, inactive children of this object
    std::uint64_t nextId = 0;
};

}  // namespace Brelk::Currency
