// The static facade game code uses to start tweens on the current engine.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Object;
class Transform;

// Tweens: shortcuts to the current engine's TweenSystem (Engine::Get(), so an engine must exist).
// Every tween eases with kDefaultEase (OutQuad) unless SetEase names another, and starts in the next
// frame's tween tick (the timing contract is in TweenSystem.h). Transform tweens and shakes are bound
// to the transform's GameObject: destroying it kills them. Ownership: the system owns every tween;
// the returned handles are small values.
//
//   Tweens::Move(transform, to, 0.2f).SetEase(Ease::OutBack);
//   Tweens::Sequence().AppendInterval(1.0f).AppendCallback([this] { ShowWindow(); });
//
// Properties without a built-in tween (anchored positions of UI rectangles, material colours) go
// through the getter/setter form, bound to their owner:
//   Tweens::To<Vec2>([rect] { return rect->anchoredPosition(); },
//                    [rect](Vec2 p) { rect->SetAnchoredPosition(p); }, Vec2(0, 40), 0.3f)
//       .SetTarget(rect);
class Tweens {
public:
    static TweenSystem& System();

    // World / local position.
    static Tween Move(Transform& transform, const Vec3& to, float duration);
    static Tween MoveLocal(Transform& transform, const Vec3& to, float duration);
    // World / local rotation to Euler angles (degrees).
    static Tween Rotate(Transform& transform, const Vec3& euler, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween RotateLocal(Transform& transform, const Vec3& euler, float duration,
                             RotateMode mode = RotateMode::Shortest);
    // Local scale.
    static Tween Scale(Transform& transform, const Vec3& to, float duration);
    static Tween Scale(Transform& transform, float to, float duration);

    // The fast path: a plain float. The float must outlive the tween (bind it with SetTarget).
    static Tween To(float* target, float end, float duration);
    // Any other value behind a pointer: int, Vec2, Vec3 or Color.
    template <typename T>
    static Tween To(T* target, std::type_identity_t<T> end, float duration);
    // Any property of type float, int, Vec2, Vec3 or Color through a getter and a setter.
    template <typename T>
    static Tween To(std::function<std::type_identity_t<T>()> getter, std::function<void(std::type_identity_t<T>)> setter,
                    T end, float duration);

    // Shakes the local rotation (strength in degrees per axis) or the local scale, then puts it back
    // exactly. vibrato: shakes per second; randomness: degrees (0..180).
    static Tween ShakeRotation(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

    // An empty sequence, to fill with Append / Join / Insert / intervals / callbacks.
    static engine::Sequence Sequence();

    // Kills every tween bound to target (its SetTarget, or the GameObject of transform tweens).
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);

private:
    template <typename T>
    static constexpr TweenValueType TypeOf();
    template <typename T>
    static Vec4 Pack(const T& v);
    template <typename T>
    static T Unpack(const Vec4& v);
};

template <typename T>
constexpr TweenValueType Tweens::TypeOf() {
    if constexpr (std::is_same_v<T, float>) return TweenValueType::Float;
    else if constexpr (std::is_same_v<T, int>) return TweenValueType::Int;
    else if constexpr (std::is_same_v<T, Vec2>) return TweenValueType::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return TweenValueType::Vec3;
    else if constexpr (std::is_same_v<T, Color>) return TweenValueType::Color;
    else static_assert(sizeof(T) == 0, "tweens animate float, int, Vec2, Vec3 or Color");
}

template <typename T>
Vec4 Tweens::Pack(const T& v) {
    if constexpr (std::is_same_v<T, float>) return {v, 0, 0, 0};
    else if constexpr (std::is_same_v<T, int>) return {static_cast<float>(v), 0, 0, 0};
    else if constexpr (std::is_same_v<T, Vec2>) return {v.x, v.y, 0, 0};
    else if constexpr (std::is_same_v<T, Vec3>) return {v.x, v.y, v.z, 0};
    else return {v.r, v.g, v.b, v.a};
}

template <typename T>
T Tweens::Unpack(const Vec4& v) {
    if constexpr (std::is_same_v<T, float>) return v.x;
    else if constexpr (std::is_same_v<T, int>) return static_cast<int>(std::lround(v.x));
    else if constexpr (std::is_same_v<T, Vec2>) return {v.x, v.y};
    else if constexpr (std::is_same_v<T, Vec3>) return {v.x, v.y, v.z};
    else return Color{v.x, v.y, v.z, v.w};
}

template <typename T>
Tween Tweens::To(T* target, std::type_identity_t<T> end, float duration) {
    TweenProperty p;
    p.type = TypeOf<T>();
    if (target) {
        p.get = [target] { return Pack(*target); };
        p.set = [target](const Vec4& v) { *target = Unpack<T>(v); };
    }
    return System().To(std::move(p), Pack(end), duration);
}

template <typename T>
Tween Tweens::To(std::function<std::type_identity_t<T>()> getter, std::function<void(std::type_identity_t<T>)> setter,
                 T end, float duration) {
    TweenProperty p;
    p.type = TypeOf<T>();
    if (getter) p.get = [g = std::move(getter)] { return Pack(g()); };
    if (setter) p.set = [s = std::move(setter)](const Vec4& v) { s(Unpack<T>(v)); };
    return System().To(std::move(p), Pack(end), duration);
}

}  // namespace engine
