/*
 * Turns a seeded random stream into timed input actions and feeds them to the InputDriver frame by
 * frame. BeforeFrame first sends the follow-ups that have come due, then starts new gestures at
 * random intervals until the event budget is used up. Start builds a gesture by queueing its
 * actions in pending_ with due times, and sends on at once those due in the current frame. Fingers
 * are tracked apart: a gesture holds one in fingerBusy_ from the moment it is queued, and freed_
 * gives it back one frame after its release.
 */
#include "app/runner/Monkey.h"

#include "app/runner/InputDriver.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

namespace cafe {
namespace {

// Android Monkey's default mix (touch 15, motion 10, pinch zoom 2, trackball 15, nav 25, major nav 15,
// system keys 2, app switch 2, flip 1, any event 13; rotation and permissions 0), in percent.
constexpr std::array<int, 10> kMix = {15, 10, 2, 15, 25, 15, 2, 2, 1, 13};
// DrawKind needs the shares to add up to 100, and their order must be that of the Kind enum, since
// the index is cast to it.
static_assert(kMix[0] + kMix[1] + kMix[2] + kMix[3] + kMix[4] + kMix[5] + kMix[6] + kMix[7] + kMix[8] + kMix[9] == 100);

// Mean seconds between two gestures' starts: a little more than one a frame at 60 frames a second.
constexpr double kMeanGap = 0.012;

constexpr const char* kNavKeys[] = {"1", "2", "3", "J", "K", "L", "UpArrow", "DownArrow", "LeftArrow", "RightArrow"};
constexpr const char* kMajorKeys[] = {"Escape", "Return", "Space", "Tab", "Backspace", "X", "F3"};
constexpr const char* kMissingNames[] = {"button_nothing", "window_gone", "Canvas/none", "button_coffee_old", "?"};
constexpr std::pair<int, int> kPhoneSizes[] = {{1080, 1920}, {720, 1280}, {540, 960}, {1440, 2560},
                                               {1080, 2340}, {1920, 1080}, {1280, 720}, {800, 1280}};

// Fills in only the verb and the argument; finger, position and size are left for the caller. The
// due time is kept in Pending, not in the action.
ScriptAction Make(ScriptVerb verb, std::string argument) {
    ScriptAction a;
    a.verb = verb;
    a.argument = std::move(argument);
    return a;
}

}  // namespace

// fingerBusy_ has one slot more than kMaxScriptFinger because finger numbers run from 0 up to and
// including it.
Monkey::Monkey(std::uint64_t seed, long events)
    : generator_(seed ^ 0x6d6f6e6b65792121ULL), events_(events), fingerBusy_(kMaxScriptFinger + 1, false) {}

double Monkey::Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(generator_); }

int Monkey::Whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(generator_); }

// Walks the shares, taking each off the roll until the rest fits. A roll of 26 becomes 11 after
// touch and 1 after motion, which is below 2, so it gives Pinch.
Monkey::Kind Monkey::DrawKind() {
    int roll = Whole(0, 99);
    for (size_t i = 0; i < kMix.size(); ++i) {
        if (roll < kMix[i]) return static_cast<Kind>(i);
        roll -= kMix[i];
    }
    return Kind::Anything;
}

void Monkey::Later(double at, ScriptAction action) { pending_.push_back({at, std::move(action)}); }

// Moves the due actions out before any is fed, so feeding never works on pending_ itself. The scan
// keeps the order made, not the order of due times; a finger's down, moves and up are queued in
// rising time, so they stay in order even when one frame takes them all.
std::vector<Monkey::Pending> Monkey::TakeDue(double now) {
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->at <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

void Monkey::Feed(const ScriptAction& action, double now, InputDriver& input) {
    (void)now;
    ++fed_;
    input.Feed(action);
}

void Monkey::BeforeFrame(double now, engine::Engine& engine, InputDriver& input) {
    // A finger that came up in the last frame may go down again (not in the frame it came up in).
    for (int finger : freed_) fingerBusy_[static_cast<size_t>(finger)] = false;
    // Releases fed below are collected afresh and take effect at the next call, which keeps a
    // finger from going up and down within one frame.
    freed_.clear();
    // Follow-ups first, in the order they were made.
    std::vector<Pending> due = TakeDue(now);
    for (const Pending& p : due) {
        if (p.action.verb == ScriptVerb::TouchUp) freed_.push_back(p.action.finger);
        Feed(p.action, now, input);
    }
    // In the background nothing reaches the game but the focus coming back.
    if (engine.paused()) {
        // Moves the start time along with the pause; otherwise all the gestures missed in the
        // background would start in one frame on return.
        nextAt_ = std::max(nextAt_, now);
        return;
    }
    // The budget is checked per gesture, and follow-ups are still fed after it is spent, so fed_
    // can end above events_.
    while (nextAt_ <= now && fed_ < events_) {
        Start(DrawKind(), now, engine, input);
        // Exponentially distributed gaps, as for independent random arrivals. Capping the draw at
        // 0.999999 keeps the logarithm finite: the longest gap is about 13.8 * 0.012 = 0.17 s.
        nextAt_ += -std::log(1.0 - Uniform(0.0, 0.999999)) * kMeanGap;
        if (engine.paused()) break;
    }
    if (fed_ >= events_) nextAt_ = now;
}

// Queues the whole life of each finger up front. Fingers are marked busy as they are picked, so a
// pinch gets different ones; when none is left, the gesture goes on with those it already has.
void Monkey::Gesture(double now, int fingers, int moves, const InputDriver& input) {
    // At least 1, so that the range 0 to w - 1 passed to Whole is never reversed.
    const int w = std::max(1, engine::Screen::width());
    const int h = std::max(1, engine::Screen::height());
    for (int f = 0; f < fingers; ++f) {
        int finger = -1;
        // A finger can be down without the monkey holding it, so the driver is asked as well as
        // fingerBusy_.
        for (int i = 0; i <= kMaxScriptFinger; ++i)
            if (!fingerBusy_[static_cast<size_t>(i)] && !input.IsPointDown(i)) {
                finger = i;
                break;
            }
        if (finger < 0) return;
        fingerBusy_[static_cast<size_t>(finger)] = true;
        double x = Whole(0, w - 1), y = Whole(0, h - 1);
        ScriptAction a = Make(ScriptVerb::TouchDown, std::to_string(finger));
        a.finger = finger;
        a.x = x;
        a.y = y;
        // The first finger goes down now, the others within a frame or two.
        double at = f == 0 ? now : now + Uniform(0.0, 0.03);
        Later(at, a);
        for (int m = 0; m < moves; ++m) {
            at += Uniform(0.01, 0.08);
            // A move goes at most a sixth of the screen each way, 180 pixels at a width of 1080,
            // and stops at the edge.
            x = std::clamp(x + Whole(-w / 6, w / 6), 0.0, static_cast<double>(w - 1));
            y = std::clamp(y + Whole(-h / 6, h / 6), 0.0, static_cast<double>(h - 1));
            a.verb = ScriptVerb::TouchMove;
            a.x = x;
            a.y = y;
            Later(at, a);
        }
        a.verb = ScriptVerb::TouchUp;
        // After a drag the finger lifts within 0.3 s; without moves it may rest up to 1.5 s, which
        // covers both taps and long presses.
        Later(at + Uniform(0.02, moves > 0 ? 0.3 : 1.5), a);
    }
}

void Monkey::Key(double now, const std::string& key) {
    Later(now, Make(ScriptVerb::KeyDown, key));
    Later(now + Uniform(0.02, 1.5), Make(ScriptVerb::KeyUp, key));
}

void Monkey::Start(Kind kind, double now, engine::Engine& engine, InputDriver& input) {
    switch (kind) {
        case Kind::Touch: Gesture(now, 1, 0, input); break;
        case Kind::Motion: Gesture(now, 1, Whole(2, 8), input); break;
        case Kind::Pinch: Gesture(now, Whole(2, 3), Whole(1, 5), input); break;
        case Kind::Trackball: {
            std::vector<std::string> names;
            engine.ForEachActive<engine::Button>([&](engine::Button& b) { names.push_back(b.gameObject().Name()); });
            if (names.empty()) break;
            const std::string& name = names[static_cast<size_t>(Whole(0, static_cast<int>(names.size()) - 1))];
            // A button already held by name is left alone, so that its press and release pairs
            // don't overlap. The draw then feeds nothing and doesn't count towards the budget.
            if (input.IsDown(name)) break;
            if (Whole(0, 1) == 0) {
                Later(now, Make(ScriptVerb::Click, name));
            } else {
                Later(now, Make(ScriptVerb::Down, name));
                Later(now + Uniform(0.05, 2.0), Make(ScriptVerb::Up, name));
            }
            break;
        }
        case Kind::Nav: Key(now, kNavKeys[Whole(0, static_cast<int>(std::size(kNavKeys)) - 1)]); break;
        case Kind::MajorNav: Key(now, kMajorKeys[Whole(0, static_cast<int>(std::size(kMajorKeys)) - 1)]); break;
        case Kind::SysKeys:
            Later(now, Make(ScriptVerb::Click, kMissingNames[Whole(0, static_cast<int>(std::size(kMissingNames)) - 1)]));
            break;
        case Kind::AppSwitch: {
            // Whatever was under way is dropped with the focus.
            for (const Pending& p : pending_)
                if (p.action.verb == ScriptVerb::TouchUp) freed_.push_back(p.action.finger);
            // The queued releases go too, so their fingers were put in freed_ just before; without
            // that they would stay busy for the rest of the run.
            pending_.clear();
            Later(now, Make(ScriptVerb::Focus, "out"));
            Later(now + Uniform(0.0, 3.0), Make(ScriptVerb::Focus, "in"));
            break;
        }
        case Kind::Flip: {
            ScriptAction a = Make(ScriptVerb::Resize, "");
            // Seven times in ten a phone's shape, otherwise any width and height from 16 to 2560.
            if (Whole(0, 9) < 7) {
                const auto [w, h] = kPhoneSizes[Whole(0, static_cast<int>(std::size(kPhoneSizes)) - 1)];
                a.width = w;
                a.height = h;
            } else {
                a.width = Whole(16, 2560);
                a.height = Whole(16, 2560);
            }
            a.argument = std::to_string(a.width) + "x" + std::to_string(a.height);
            Later(now, a);
            break;
        }
        case Kind::Anything: {
            // Any key the script format names: the letters, the digits and the named keys.
            static const std::vector<std::string> keys = [] {
                std::vector<std::string> k;
                for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(1, c);
                for (char c = '0'; c <= '9'; ++c) k.emplace_back(1, c);
                for (const char* n : {"Escape", "Return", "Space", "Tab", "Backspace", "Delete", "UpArrow", "DownArrow",
                                      "LeftArrow", "RightArrow", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
                                      "F10", "F11", "F12", "LeftShift", "RightShift", "LeftControl", "RightControl",
                                      "LeftAlt", "RightAlt"})
                    k.emplace_back(n);
                return k;
            }();
            Key(now, keys[static_cast<size_t>(Whole(0, static_cast<int>(keys.size()) - 1))]);
            break;
        }
    }
    // What is due now goes in at once, in the order made.
    std::vector<Pending> due = TakeDue(now);
    // No release can be among these, as Gesture puts it at least 0.02 s after now, so freed_ needs
    // no update here.
    for (const Pending& p : due) Feed(p.action, now, input);
}

}  // namespace cafe
