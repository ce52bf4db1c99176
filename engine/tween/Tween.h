// Handles to running tweens and sequences: small values (slot + serial) that the tween system resolves.
#pragma once

#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace engine {

class Object;

// How a looping tween starts its next cycle: Restart jumps back to the start value, Yoyo plays the
// cycle backwards (ease included).
enum class LoopType : std::uint8_t { Restart, Yoyo };

// How a rotation tween reaches its Euler target: Shortest takes the shortest way between the two
// orientations; Beyond360 interpolates the Euler angles literally, so 0 -> 360 about an axis spins once.
enum class RotateMode : std::uint8_t { Shortest, Beyond360 };

// Identity of a tween inside the tween system. serial 0 never names a tween.
struct TweenId {
    std::uint32_t slot = 0;
    std::uint32_t serial = 0;
    bool operator==(const TweenId&) const = default;
};

// Controls shared by tweens and sequences. Every call resolves the handle through the current
// engine's TweenSystem; once the tween has finished or was killed (or there is no engine) every call
// is a no-op and the queries answer false / 0. Setters return the handle for chaining.
template <typename Self>
class TweenControl {
public:
    // Curve of the tween's progress (sequences always run their timeline linearly).
    Self& SetEase(Ease ease);
    // Seconds of waiting before the tween starts; the start value is read when the wait is over.
    Self& SetDelay(float seconds);
    // Number of cycles (-1: forever; 0 is read as 1) and how a cycle follows the previous one.
    Self& SetLoops(int count, LoopType type = LoopType::Restart);
    // true: advance with real (unscaled) frame time, so a time scale of 0 does not stop it.
    Self& SetUpdate(bool realTime);
    // Called after every frame in which the tween changed its value.
    Self& OnUpdate(std::function<void()> callback);
    // Called once when the tween reaches its end (or by Kill(true) / Complete()).
    Self& OnComplete(std::function<void()> callback);
    // Called once when the tween ends for any reason, after OnComplete when it completed.
    Self& OnKill(std::function<void()> callback);
    // Binds the tween to an object: Tweens::Kill(object) kills it and so does destroying the object.
    // Transform tweens stay bound to their GameObject as well.
    Self& SetTarget(const Object* target);

    // Ends the tween. complete: first jumps to the end value and fires OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end value, fires OnComplete and ends the tween (the same as Kill(true)).
    void Complete();
    void Pause();
    void Play();

    // Not yet finished nor killed.
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    // Seconds played since creation (delay and completed cycles included).
    float Elapsed() const;
    // Length of one cycle in seconds (without delay and loops); for a sequence, its timeline.
    float Duration() const;

    const TweenId& id() const { return id_; }

protected:
    TweenControl() = default;
    explicit TweenControl(TweenId id) : id_(id) {}
    Self& self() { return static_cast<Self&>(*this); }

    TweenId id_;
};

// Tween: a handle to one animated value. Copying is fine; the tween system owns the tween itself.
class Tween : public TweenControl<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenControl(id) {}

    // Plays from the given end value to the value the property has when the tween starts.
    Tween& From();
};

// Sequence: a handle to a timeline of tweens, intervals and callbacks. Tweens added to a sequence
// are owned and driven by it from then on (they no longer run on their own). Build it completely
// before it first advances (the next frame); later additions are refused with a warning. Set a
// tween's delay, duration and loops before adding it: its place on the timeline is fixed then.
class Sequence : public TweenControl<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenControl(id) {}

    // At the end of the timeline.
    Sequence& Append(const Tween& tween);
    // At the start time of the previous Append / Insert / Join.
    Sequence& Join(const Tween& tween);
    // At `atTime` seconds from the start of the timeline.
    Sequence& Insert(float atTime, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    // A sequence can be put inside another one as a plain tween.
    operator Tween() const { return Tween(id_); }
};

extern template class TweenControl<Tween>;
extern template class TweenControl<Sequence>;

}  // namespace engine
