// The seeded monkey of `cafe --monkey N`: random input, in the input-script format, as a restless
// person (or a phone in a pocket) would give it.
//
// The mix follows Android Monkey's default event mix, each of its kinds mapped to what this game has
// (percentages of the gestures started; see kMix in Monkey.cpp):
//   touch 15       a tap or a press at a random point (down, up after 0.02 to 1.5 s)
//   motion 10      a drag: down, 2 to 8 moves, up
//   pinch 2        two or three fingers at once, each moving
//   trackball 15   a press on a button on the screen, by its name (the ball's click on what has focus)
//   nav 25         the game's keys and the arrows, held 0.02 to 1.5 s
//   major nav 15   back, enter, space, tab, backspace and the screenshot and overlay keys
//   system keys 2  a click on a name nothing on the screen has
//   app switch 2   the focus lost and, 0 to 3 s later, back
//   flip 1         the screen changes size (a phone's shape, or any size)
//   anything 13    any key of the keyboard, pressed and released
// Every line fed counts as one event (a tap is two: down and up).
//
// The monkey draws from a generator of its own, seeded from the run's seed, so the game's own draws
// from engine::Random are the same in a monkey run and in the replay of its recorded script.
#pragma once

#include "app/runner/InputScript.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace cafe {

class InputDriver;

// Monkey: one per run. Feeds through the run's InputDriver, so its input is recorded like any other.
class Monkey {
public:
    Monkey(std::uint64_t seed, long events);

    // Feeds the events due at `now` (run time in seconds). Call once before each Engine::Step, after
    // the script's actions.
    void BeforeFrame(double now, engine::Engine& engine, InputDriver& input);
    // Every event has been fed, and every finger and key it put down has come up.
    bool Done() const { return fed_ >= events_ && pending_.empty(); }
    long fed() const { return fed_; }

private:
    struct Pending {
        double at;
        ScriptAction action;
    };
    enum class Kind { Touch, Motion, Pinch, Trackball, Nav, MajorNav, SysKeys, AppSwitch, Flip, Anything };
    Kind DrawKind();
    void Start(Kind kind, double now, engine::Engine& engine, InputDriver& input);
    void Gesture(double now, int fingers, int moves, const InputDriver& input);
    void Key(double now, const std::string& key);
    void Later(double at, ScriptAction action);
    void Feed(const ScriptAction& action, double now, InputDriver& input);
    double Uniform(double lo, double hi);
    int Whole(int lo, int hi);  // [lo, hi]

    std::mt19937_64 generator_;
    long events_;
    long fed_ = 0;
    double nextAt_ = 0;
    std::vector<Pending> pending_;  // in the order made; fed when due
    // Takes the follow-ups due by `now` out of pending_, in the order they were made.
    std::vector<Pending> TakeDue(double now);
    std::vector<bool> fingerBusy_;  // point fingers a pending gesture holds
    std::vector<int> freed_;        // point fingers that came up this frame
};

}  // namespace cafe
