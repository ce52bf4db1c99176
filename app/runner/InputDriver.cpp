/*
 * Turns script lines and direct calls into touches, keys, pad input, focus changes and resizes for
 * the engine, and can write what took effect back out as script lines. FeedDue walks the script,
 * which must be sorted by time, and passes due actions to Apply, which picks the handler. A
 * handler acts on the engine first and records last, so a refused action leaves no line.
 * ObserveLive works the other way: after a step it reads what reached the engine and records it by
 * object name. Both directions stamp their lines with now_.
 */
#include "app/runner/InputDriver.h"

#include "framework/ui/FingerReach.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace cafe {

// Gives the place alone: WhyAFingerCannotPress is not asked here, so a point returned does not
// mean that Down would succeed.
std::optional<engine::Vec2> InputDriver::ScreenPositionOf(const std::string& name) const {
    engine::GameObject* go = engine_.Find(name);
    if (!go) return std::nullopt;
    return PressPoint(*go);
}

void InputDriver::FeedDue(double now) {
    now_ = now;
    std::vector<std::string> ups;
    // Swapping empties the queue before any new action runs, so a click fed further down waits for
    // the next call and its touch lasts one step. Lifting the old clicks first also frees their
    // names, which Down would otherwise refuse as already down.
    ups.swap(pendingUps_);
    for (const auto& name : ups) Up(name);
    // The margin absorbs rounding in a clock built up from frame steps: ten steps of 0.1 add up to
    // 0.9999999999999999, and an action at 1.0 must still enter on that frame.
    while (next_ < script_.size() && script_[next_].seconds <= now + 1e-9) {
        // The index moves on before the action is tried, so a refused one is reported once and not
        // tried again.
        const ScriptAction& a = script_[next_++];
        if (!Apply(a)) engine::Log::Warning("input script line {}: \"{}\" skipped", a.line, FormatAction(a));
    }
}

bool InputDriver::Apply(const ScriptAction& a) {
    switch (a.verb) {
        case ScriptVerb::Down: return Down(a.argument);
        case ScriptVerb::Up: return Up(a.argument);
        case ScriptVerb::Click: return Click(a.argument);
        case ScriptVerb::KeyDown: return KeyDown(a.argument);
        case ScriptVerb::KeyUp: return KeyUp(a.argument);
        case ScriptVerb::TouchDown:
        case ScriptVerb::TouchMove:
        case ScriptVerb::TouchUp: return PointTouch(a);
        case ScriptVerb::Focus: return Focus(a.argument == "in");
        case ScriptVerb::Resize:
            engine::Screen::SetSize(a.width, a.height);
            Record(a);
            return true;
        case ScriptVerb::PadDown:
        case ScriptVerb::PadUp: {
            const engine::KeyCode k = engine::PadKeyFromName(a.argument);
            if (k == engine::KeyCode::None) return false;
            if (a.verb == ScriptVerb::PadDown)
                engine::Input::PressKey(k);
            else
                engine::Input::ReleaseKey(k);
            Record(a.verb, a.argument);
            return true;
        }
        case ScriptVerb::PadAxis: {
            const std::optional<int> axis = PadAxisFromName(a.argument);
            if (!axis) return false;
            engine::Input::SetPadAxis(static_cast<engine::PadAxis>(*axis), static_cast<float>(a.x));
            Record(a);
            return true;
        }
    }
    return false;
}

void InputDriver::Record(ScriptVerb verb, const std::string& arg) { Record(ScriptAction{now_, verb, arg, 0}); }

// Takes a copy because the time and line of the source script are replaced: the line written
// carries the time at which the action took effect, not the time it was asked for. The log and the
// stream are independent, and either may be unset.
void InputDriver::Record(ScriptAction action) {
    action.seconds = now_;
    action.line = 0;
    if (log_) log_->push_back(action);
    if (!record_) return;
    (*record_) << FormatAction(action) << '\n';
    // Flushed line by line, so a run that ends abruptly still leaves its input up to that point.
    record_->flush();
}

bool InputDriver::PointTouch(const ScriptAction& a) {
    const engine::Vec2 p(static_cast<float>(a.x), static_cast<float>(a.y));
    // Script finger 3 becomes engine finger 1003.
    const int id = kPointFingerBase + a.finger;
    const bool down = pointDown_.contains(a.finger);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // The adverts on the screen see the finger first, as in the window: what they take the game never sees.
    switch (a.verb) {
        case ScriptVerb::TouchDown:
            if (down) return false;
            // The finger is noted as down whether an advert or the game took it, so a second
            // touch-down is refused and the later move and up are accepted in both cases.
            if (!adverts_.Press(engine_, id, p, w, h)) engine::Input::BeginTouch(id, p);
            pointDown_[a.finger] = p;
            break;
        case ScriptVerb::TouchMove:
            if (!down) return false;
            // What counts is whether an advert holds this finger, not whether one lies under the
            // new point.
            if (!adverts_.Holds(id)) engine::Input::MoveTouch(id, p);
            pointDown_[a.finger] = p;
            break;
        default:
            if (!down) return false;
            if (!adverts_.Release(engine_, id, p, w, h)) engine::Input::EndTouch(id, p);
            pointDown_.erase(a.finger);
            break;
    }
    Record(a);
    return true;
}

// As the window does: losing the focus pauses the game, and the paused input drops every finger and key.
bool InputDriver::Focus(bool in) {
    // Refuses a change to the state the engine is already in: "in" while running, or "out" while
    // paused.
    if (in == !engine_.paused()) return false;
    if (!in) {
        // The input forgets its fingers on pausing, so these records must go too. A name left here
        // would make the next Down refuse it, and a click's pending up would try to lift a touch
        // that is gone.
        fingers_.clear();
        pendingUps_.clear();
        pointDown_.clear();
        adverts_.ReleaseAll();
    }
    engine_.SetPaused(!in);
    Record(ScriptVerb::Focus, in ? "in" : "out");
    return true;
}

bool InputDriver::Down(const std::string& name) {
    if (fingers_.contains(name)) {
        engine::Log::Warning("input: {} is already down", name);
        return false;
    }
    engine::GameObject* go = engine_.Find(name);
    if (!go) {
        engine::Log::Warning("input: no active object named {} on the screen", name);
        return false;
    }
    // Pressed where a finger would press it, and only if a finger there would reach it.
    engine::Vec2 pos;
    if (const std::string why = WhyAFingerCannotPress(engine_, *go, &pos); !why.empty()) {
        engine::Log::Warning("input: {} cannot be pressed: {}", name, why);
        return false;
    }
    // Ids count up and are not handed out again, so a new press cannot be mistaken for an earlier
    // finger.
    int finger = nextFinger_++;
    fingers_[name] = finger;
    engine::Input::BeginTouch(finger, pos);
    Record(ScriptVerb::Down, name);
    return true;
}

// Finds the finger by the name it went down on and does not look the object up, so the finger can
// be lifted even after the object is hidden or destroyed.
bool InputDriver::Up(const std::string& name) {
    auto it = fingers_.find(name);
    if (it == fingers_.end()) {
        engine::Log::Warning("input: {} is not down", name);
        return false;
    }
    engine::Input::EndTouch(it->second);
    fingers_.erase(it);
    Record(ScriptVerb::Up, name);
    return true;
}

bool InputDriver::CanPress(const std::string& name) const {
    const engine::GameObject* go = engine_.Find(name);
    return go && WhyAFingerCannotPress(engine_, *go).empty();
}

// Down and Up do the recording, so a click is written as a down line and, one FeedDue later, an up
// line. A refused Down queues no up.
bool InputDriver::Click(const std::string& name) {
    if (!Down(name)) return false;
    pendingUps_.push_back(name);
    return true;
}

bool InputDriver::KeyDown(const std::string& key) {
    engine::KeyCode k = engine::KeyFromName(key);
    // Controller buttons share the KeyCode type but have their own verbs, so they are refused here
    // as the script parser refuses them.
    if (k == engine::KeyCode::None || engine::IsPadKey(k)) return false;
    engine::Input::PressKey(k);
    Record(ScriptVerb::KeyDown, key);
    return true;
}

bool InputDriver::KeyUp(const std::string& key) {
    engine::KeyCode k = engine::KeyFromName(key);
    if (k == engine::KeyCode::None || engine::IsPadKey(k)) return false;
    engine::Input::ReleaseKey(k);
    Record(ScriptVerb::KeyUp, key);
    return true;
}

}  // namespace cafe

namespace cafe {

void InputDriver::ObserveLive(double frameStart) {
    const double saved = now_;
    // Lines are stamped with the start of the frame just stepped: for a step from 2.00 to 2.05
    // they carry 2.00, so a replay feeds them before the matching step. The caller's time is put
    // back at the end.
    now_ = frameStart;
    for (const engine::Touch& t : engine::Input::touches()) {
        if (t.phase == engine::TouchPhase::Began) {
            std::string name;
            if (auto* es = engine::EventSystem::Current())
                if (engine::GameObject* ui = es->RaycastUI(t.position)) name = ui->Name();
            if (name.empty()) {
                engine::RaycastHit hit;
                if (engine::Camera* cam = engine::Camera::main();
                    cam && engine::Physics::Raycast(cam->ScreenPointToRay(t.position), hit) && hit.gameObject)
                    name = hit.gameObject->Name();
            }
            if (name.empty()) {
                engine::Log::Info("recording: a touch at {:.0f},{:.0f} is over nothing with a name; not recorded",
                                  t.position.x, t.position.y);
                // Nothing is kept for this finger, so its lift finds no entry below and the script
                // gets no up without a down.
                continue;
            }
            liveFingers_[t.fingerId] = name;
            Record(ScriptVerb::Down, name);
        } else if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) {
            auto it = liveFingers_.find(t.fingerId);
            if (it == liveFingers_.end()) continue;
            // Uses the name the touch began on, even if the finger has slid elsewhere, because Up
            // finds its finger by that name.
            Record(ScriptVerb::Up, it->second);
            liveFingers_.erase(it);
        }
    }
    for (int code = 1; code < 512; ++code) {
        const auto key = static_cast<engine::KeyCode>(code);
        // A controller's buttons as pad lines, by their names without "Pad" (the stick and triggers
        // as the buttons they make, which replay the same).
        const bool pad = engine::IsPadKey(key);
        const std::string name = pad ? engine::KeyName(key).substr(3) : engine::KeyName(key);
        if (engine::Input::GetKeyDown(key)) Record(pad ? ScriptVerb::PadDown : ScriptVerb::KeyDown, name);
        if (engine::Input::GetKeyUp(key)) Record(pad ? ScriptVerb::PadUp : ScriptVerb::KeyUp, name);
    }
    now_ = saved;
}

}  // namespace cafe
