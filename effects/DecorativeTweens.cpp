/*
 * Builds endless decorative loops once, at Start, from the field values of that moment. Colour and
 * flare loops are built directly there; the turn and the shakes first store their resting pose,
 * then go through WatchMotionChoice to FollowMotionChoice, which calls Run or kills the loop.
 * running_ remembers which side of the choice is in force. Tween callbacks written here hold Refs
 * and look the object up at each call, so one that is gone is skipped.
 */
#include "effects/DecorativeTweens.h"

#include "framework/access/Options.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

#include <algorithm>

namespace {

// A loop must take time, or an endless loop would spin within one frame.
bool Positive(float _seconds, const engine::Component& _who, const char* _what, const char* _field) {
    // Written as a greater-than test so that NaN is refused along with zero and negative times.
    if (_seconds > 0.0f) return true;
    engine::Log::Warning("{} on '{}': {} {} is not positive; nothing moves", _what, _who.gameObject().Name(), _field,
                         _seconds);
    return false;
}

constexpr float kShakeTime = 2.0f;

// Makes _c follow the reduce-motion choice from now on, and once now.
template <typename C>
void WatchMotionChoice(C& _c) {
    // The handler goes through a Ref, so a change that arrives once the component is gone does
    // nothing.
    engine::Ref<C> self(&_c);
    Brelk::Access::Options::changed().Subscribe(_c, [self] {
        if (C* c = self.Get()) c->FollowMotionChoice();
    });
    // This may start the loop at once, so callers must have stored their resting pose before they
    // get here.
    _c.FollowMotionChoice();
}

}  // namespace

void ColorChange::Start() {
    auto* image = gameObject().GetComponent<engine::Image>();
    if (!image) {
        engine::Log::Warning("ColorChange on '{}': no image to colour", gameObject().Name());
        return;
    }
    // Set ahead of the time check, so a bad animationTime still leaves the image in color0.
    image->color = color0;
    if (!Positive(animationTime, *this, "ColorChange", "animationTime")) return;
    engine::Ref<engine::Image> target(image);
    auto to = [&](engine::Color _color) {
        return engine::Tweens::To<engine::Color>(
            [target] {
                engine::Image* i = target.Get();
                return i ? i->color : engine::Color::White();
            },
            [target](engine::Color _value) {
                if (engine::Image* i = target.Get()) i->color = _value;
            },
            _color, animationTime);
    };
    // The last leg ends on color0, so the next cycle begins without a jump; at 10 seconds a leg, a
    // cycle lasts 40.
    sequence = engine::Tweens::Sequence().Append(to(color1)).Append(to(color2)).Append(to(color3)).Append(to(color0));
    sequence.SetLoops(-1).SetTarget(this);
}

void FlareMove::Start() {
    if (!flare) {
        engine::Log::Warning("FlareMove on '{}': no flare to move", gameObject().Name());
        return;
    }
    // The sum is tested because either part alone can carry the loop: moveTime 0 with interval 2
    // jumps to maxX, then waits. A negative part is clamped to 0 below.
    if (!Positive(moveTime + std::max(interval, 0.0f), *this, "FlareMove", "moveTime + interval")) return;
    engine::Ref<engine::RectTransform> target = flare;
    const float from = minX;
    sequence = engine::Tweens::Sequence()
                   .AppendCallback([target, from] {
                       if (engine::RectTransform* r = target.Get()) r->SetAnchoredPosition({from, 0.0f});
                   })
                   .Append(engine::Tweens::To<float>(
                       [target, from] {
                           engine::RectTransform* r = target.Get();
                           return r ? r->anchoredPosition().x : from;
                       },
                       [target](float _x) {
                           if (engine::RectTransform* r = target.Get())
                               r->SetAnchoredPosition({_x, r->anchoredPosition().y});
                       },
                       maxX, std::max(moveTime, 0.0f)))
                   .AppendInterval(std::max(interval, 0.0f));
    sequence.SetLoops(-1).SetTarget(this);
}

void LightRotate::Start() {
    if (!Positive(timeOneCircle, *this, "LightRotate", "timeOneCircle")) return;
    start_ = transform().localEulerAngles();
    WatchMotionChoice(*this);
}

// Acts only when the choice differs from running_, so a repeated notice neither stacks a second
// tween nor resets the pose.
void LightRotate::FollowMotionChoice() {
    const bool still = Brelk::Access::Options::ReduceMotion();
    if (still && running_) {
        tween.Kill();
        // Run's tween reads its start from angle_ and ends at a fixed 360. Left at 90, the next
        // run would cover only 270 degrees.
        angle_ = 0.0f;
        transform().SetLocalEulerAngles(start_);
    } else if (!still && !running_) {
        Run();
    }
    running_ = !still;
}

void LightRotate::Run() {
    // The turn is an angle added to the pose the object starts with, so it always makes one whole
    // turn, whatever Euler angles that pose reads as.
    const engine::Vec3 start = start_;
    engine::Ref<LightRotate> self(this);
    tween = engine::Tweens::To<float>(
        [self] {
            LightRotate* s = self.Get();
            return s ? s->angle_ : 0.0f;
        },
        [self, start](float _angle) {
            if (LightRotate* s = self.Get()) {
                s->angle_ = _angle;
                s->transform().SetLocalEulerAngles({start.x, start.y, start.z + _angle});
            }
        },
        _isLeftToward ? -360.0f : 360.0f, timeOneCircle);
    // Restarting from 0 doesn't show, since a whole turn ends in the pose it began with.
    tween.SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart).SetTarget(this);
}

void ShakeRotate::Start() {
    rest_ = transform().localEulerAngles();
    WatchMotionChoice(*this);
}

void ShakeRotate::FollowMotionChoice() {
    const bool still = Brelk::Access::Options::ReduceMotion();
    if (still && running_) {
        sequence.Kill();
        // A killed shake can stop at an offset, so the stored pose is put back after the kill.
        transform().SetLocalEulerAngles(rest_);
    } else if (!still && !running_) {
        Run();
    }
    running_ = !still;
}

void ShakeRotate::Run() {
    // No time check is needed: the shake alone takes 2 seconds, so a cycle has length even when
    // interval is clamped to 0.
    sequence = engine::Tweens::Sequence()
                   .Append(engine::Tweens::ShakeRotation(transform(), kShakeTime, {0, 0, 10}, 10, 90.0f, false))
                   .AppendInterval(std::max(interval, 0.0f));
    sequence.SetLoops(-1).SetTarget(this);
}

void ShakeScale::Start() {
    rest_ = transform().localScale();
    WatchMotionChoice(*this);
}

void ShakeScale::FollowMotionChoice() {
    const bool still = Brelk::Access::Options::ReduceMotion();
    if (still && running_) {
        sequence.Kill();
        // Restoring the scale also keeps the next Run from shaking around a half-distorted size.
        transform().SetLocalScale(rest_);
    } else if (!still && !running_) {
        Run();
    }
    running_ = !still;
}

void ShakeScale::Run() {
    sequence = engine::Tweens::Sequence()
                   .Append(engine::Tweens::ShakeScale(transform(), kShakeTime, {0.05f, 0.2f, 0}, 5, 0.0f, true))
                   .AppendInterval(std::max(interval, 0.0f));
    sequence.SetLoops(-1).SetTarget(this);
}
