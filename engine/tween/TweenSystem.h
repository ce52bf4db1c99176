// The engine module that owns and advances every tween and sequence.
//
// Timing contract:
//   - A tween created during frame F (or between frames, after frame F) is first advanced in the
//     tween tick of frame F+1 (FramePhase::AfterUpdate). Each tick adds the frame time to its
//     elapsed time: Time::deltaTime, or Time::unscaledDeltaTime for real-time tweens (SetUpdate(true)),
//     which a time scale of 0 does not stop.
//   - The start value is read on the first tick where elapsed >= delay. The tween completes on the
//     first tick where elapsed >= delay + duration * loops (within 1e-6 s, to absorb float sums): it
//     takes its exact end value there, fires OnComplete once and then OnKill, and is inactive
//     afterwards. So a 0.2 s tween stepped at dt = 0.05 ends on its 4th advancing frame.
//   - Kill() fires OnKill but not OnComplete; Kill(true) first sets the end value and fires OnComplete.
//   - Callbacks may create and kill tweens (including their own) and destroy objects. A tween created
//     during the tick starts at the next frame; a killed one is only marked, and its slot is reused
//     after the tick.
//   - Loops: Restart carries the overshoot of a frame into the next cycle; Yoyo plays every other
//     cycle backwards. Infinite loops (-1) never complete on their own.
//   - Two free-standing transform tweens never write the same channel of one transform at once
//     (position and local position count as one channel, so do the two rotations): when one starts
//     while another writes that channel, the one created last goes on and the other is killed
//     (OnKill, no OnComplete). Tweens inside sequences and shakes take no part.
//   - A tween bound to an object (SetTarget, or the GameObject of a transform tween) is killed
//     without completing as soon as that object is destroyed, and never touches it again.
//   - Sequences run their own timeline linearly; each child finishes with t = 1 even when one frame
//     skips past it, children and callbacks are visited in time order (insertion order on ties), and
//     each callback fires exactly once per forward pass over it (not while a Yoyo plays backwards).
//
// Memory: tweens live in pooled slots; stepping allocates nothing. Memory grows only when tweens are
// created beyond the pool's size, and is kept for reuse.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>

namespace engine {

class Object;
class Transform;

// Value types a getter/setter tween can animate, carried as up to four floats (x, y, z, w).
enum class TweenValueType : std::uint8_t { Float, Int, Vec2, Vec3, Color };

// Any property reached through a getter and a setter. The setter is called with the interpolated
// value every frame the tween plays; Int values are rounded to the nearest integer.
struct TweenProperty {
    TweenValueType type = TweenValueType::Float;
    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
};

// The transform properties with a built-in tween.
enum class TransformChannel : std::uint8_t { Position, LocalPosition, Rotation, LocalRotation, LocalScale };

// What a shake moves: the local rotation (strength in degrees) or the local scale.
enum class ShakeChannel : std::uint8_t { Rotation, Scale };

// Where a sequence places a new tween.
enum class SequencePlace : std::uint8_t { Append, Join, Insert };

// TweenSystem: owns every tween and sequence of one engine and advances them in its AfterUpdate tick.
// Ownership: owned by the engine (engine.GetOrAddSystem<TweenSystem>()). Pointers handed to it (float
// targets, transforms) are borrowed: a transform tween is bound to its GameObject and dies with it;
// a float pointer must outlive its tween (bind the tween to the owner with SetTarget). Destroying the
// system fires no callbacks. Game code usually goes through the Tweens facade.
class TweenSystem final : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void Tick(FramePhase phase, const Time& time) override;
    void OnObjectDestroyed(const Object& object) override;

    // --- creation (an invalid argument logs a warning and yields an inert handle) ---
    // The fast path: *target from its value at start to `end`.
    Tween To(float* target, float end, float duration);
    Tween To(TweenProperty property, const Vec4& end, float duration);
    // Position and scale channels take the end value as a Vec3; rotations take Euler degrees.
    Tween To(Transform& transform, TransformChannel channel, const Vec3& end, float duration,
             RotateMode mode = RotateMode::Shortest);
    // Shakes around the value at start and returns exactly to it. vibrato: shakes per second;
    // randomness: degrees by which each shake may turn away from the opposite of the previous one.
    Tween Shake(Transform& transform, ShakeChannel channel, float duration, const Vec3& strength, int vibrato,
                float randomness, bool fadeOut);
    engine::Sequence NewSequence();

    // Kills every tween bound to `target`; returns how many.
    int Kill(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    // Tweens and sequences not yet finished nor killed (children of sequences included).
    int ActiveCount() const;

    // --- handle operations: no-ops for an id that names no live tween ---
    bool IsActive(TweenId id) const;
    bool IsPlaying(TweenId id) const;
    float Elapsed(TweenId id) const;
    float Duration(TweenId id) const;
    void SetEase(TweenId id, Ease ease);
    void SetDelay(TweenId id, float seconds);
    void SetLoops(TweenId id, int count, LoopType type);
    void SetRealTime(TweenId id, bool realTime);
    void SetOnUpdate(TweenId id, std::function<void()> callback);
    void SetOnComplete(TweenId id, std::function<void()> callback);
    void SetOnKill(TweenId id, std::function<void()> callback);
    void SetTarget(TweenId id, const Object* target);
    void SetFrom(TweenId id);
    void Kill(TweenId id, bool complete);
    void Pause(TweenId id);
    void Play(TweenId id);

    // --- sequence building ---
    void SequenceAdd(TweenId sequence, SequencePlace place, float atTime, TweenId child);
    void SequenceAddInterval(TweenId sequence, float seconds);
    void SequenceAddCallback(TweenId sequence, SequencePlace place, float atTime, std::function<void()> callback);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
