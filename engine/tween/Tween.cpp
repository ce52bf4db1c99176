/*
 * Forwards handle calls to the TweenSystem of the current engine, passing the stored id and
 * leaving the system to decide whether it still names a tween. Setters return the handle even when
 * there is no system, so a chain can run to its end without effect. The tween state itself stays
 * in the system, which is why copies of a handle control the same tween.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"

namespace engine {
namespace {
// Looked up again on every call instead of being cached, so a handle that outlives its engine
// holds no pointer into it. Null when there is no current engine or FindSystem finds no tween
// system.
TweenSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->FindSystem<TweenSystem>() : nullptr;
}
}  // namespace

template <typename Self>
Self& TweenControl<Self>::SetEase(Ease ease) {
    if (auto* s = System()) s->SetEase(id_, ease);
    return self();
}

template <typename Self>
Self& TweenControl<Self>::SetDelay(float seconds) {
    if (auto* s = System()) s->SetDelay(id_, seconds);
    return self();
}

template <typename Self>
Self& TweenControl<Self>::SetLoops(int count, LoopType type) {
    if (auto* s = System()) s->SetLoops(id_, count, type);
    return self();
}

template <typename Self>
Self& TweenControl<Self>::SetUpdate(bool realTime) {
    if (auto* s = System()) s->SetRealTime(id_, realTime);
    return self();
}

template <typename Self>
Self& TweenControl<Self>::OnUpdate(std::function<void()> callback) {
    if (auto* s = System()) s->SetOnUpdate(id_, std::move(callback));
    return self();
}

template <typename Self>
Self& TweenControl<Self>::OnComplete(std::function<void()> callback) {
    if (auto* s = System()) s->SetOnComplete(id_, std::move(callback));
    return self();
}

template <typename Self>
Self& TweenControl<Self>::OnKill(std::function<void()> callback) {
    if (auto* s = System()) s->SetOnKill(id_, std::move(callback));
    return self();
}

template <typename Self>
Self& TweenControl<Self>::SetTarget(const Object* target) {
    if (auto* s = System()) s->SetTarget(id_, target);
    return self();
}

template <typename Self>
void TweenControl<Self>::Kill(bool complete) {
    if (auto* s = System()) s->Kill(id_, complete);
}

template <typename Self>
void TweenControl<Self>::Complete() {
    Kill(true);
}

template <typename Self>
void TweenControl<Self>::Pause() {
    if (auto* s = System()) s->Pause(id_);
}

template <typename Self>
void TweenControl<Self>::Play() {
    if (auto* s = System()) s->Play(id_);
}

template <typename Self>
bool TweenControl<Self>::IsActive() const {
    auto* s = System();
    return s && s->IsActive(id_);
}

template <typename Self>
bool TweenControl<Self>::IsPlaying() const {
    auto* s = System();
    return s && s->IsPlaying(id_);
}

template <typename Self>
float TweenControl<Self>::Elapsed() const {
    auto* s = System();
    return s ? s->Elapsed(id_) : 0.0f;
}

template <typename Self>
float TweenControl<Self>::Duration() const {
    auto* s = System();
    return s ? s->Duration(id_) : 0.0f;
}

// The member templates are defined in this .cpp, so these instantiations provide the code that
// other translation units link to. Another Self type would need its own line here.
template class TweenControl<Tween>;
template class TweenControl<Sequence>;

// Only marks the tween: the two ends are swapped when it starts, because the current value is not
// read before then.
Tween& Tween::From() {
    if (auto* s = System()) s->SetFrom(id_);
    return *this;
}

// Append and Join pass a time of 0 that the system does not use for them; it works out the start
// from the timeline built so far. The order of these calls therefore decides where each tween
// lands.
Sequence& Sequence::Append(const Tween& tween) {
    if (auto* s = System()) s->SequenceAdd(id_, SequencePlace::Append, 0.0f, tween.id());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* s = System()) s->SequenceAdd(id_, SequencePlace::Join, 0.0f, tween.id());
    return *this;
}

Sequence& Sequence::Insert(float atTime, const Tween& tween) {
    if (auto* s = System()) s->SequenceAdd(id_, SequencePlace::Insert, atTime, tween.id());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = System()) s->SequenceAddInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* s = System()) s->SequenceAddCallback(id_, SequencePlace::Append, 0.0f, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    if (auto* s = System()) s->SequenceAddCallback(id_, SequencePlace::Insert, atTime, std::move(callback));
    return *this;
}

}  // namespace engine
