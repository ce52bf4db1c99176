/*
 * Passes each facade call on to the current engine's TweenSystem, adding at most the channel that
 * says which part of the transform to animate. The class keeps no state of its own: System() finds
 * the target system, and its result goes back to the caller unchanged. Durations and targets are
 * forwarded without checks here.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"

namespace engine {

// Looked up afresh on every call and added on first use, so no reference goes stale when the
// current engine changes.
TweenSystem& Tweens::System() { return Engine::Get().GetOrAddSystem<TweenSystem>(); }

Tween Tweens::Move(Transform& transform, const Vec3& to, float duration) {
    return System().To(transform, TransformChannel::Position, to, duration);
}

Tween Tweens::MoveLocal(Transform& transform, const Vec3& to, float duration) {
    return System().To(transform, TransformChannel::LocalPosition, to, duration);
}

Tween Tweens::Rotate(Transform& transform, const Vec3& euler, float duration, RotateMode mode) {
    return System().To(transform, TransformChannel::Rotation, euler, duration, mode);
}

Tween Tweens::RotateLocal(Transform& transform, const Vec3& euler, float duration, RotateMode mode) {
    return System().To(transform, TransformChannel::LocalRotation, euler, duration, mode);
}

Tween Tweens::Scale(Transform& transform, const Vec3& to, float duration) {
    return System().To(transform, TransformChannel::LocalScale, to, duration);
}

Tween Tweens::Scale(Transform& transform, float to, float duration) {
    // One factor for all three axes: 2 becomes (2, 2, 2).
    return System().To(transform, TransformChannel::LocalScale, Vec3(to), duration);
}

Tween Tweens::To(float* target, float end, float duration) { return System().To(target, end, duration); }

Tween Tweens::ShakeRotation(Transform& transform, float duration, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
    return System().Shake(transform, ShakeChannel::Rotation, duration, strength, vibrato, randomness, fadeOut);
}

Tween Tweens::ShakeScale(Transform& transform, float duration, const Vec3& strength, int vibrato, float randomness,
                         bool fadeOut) {
    return System().Shake(transform, ShakeChannel::Scale, duration, strength, vibrato, randomness, fadeOut);
}

// The return type needs its namespace, since inside the class the plain name Sequence means this
// function.
engine::Sequence Tweens::Sequence() { return System().NewSequence(); }

int Tweens::Kill(const Object* target, bool complete) { return System().Kill(target, complete); }

int Tweens::KillAll(bool complete) { return System().KillAll(complete); }

}  // namespace engine
