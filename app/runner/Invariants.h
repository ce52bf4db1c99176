// What must hold after every frame of the game, whatever the input: the monkey's judge, and what
// `cafe --invariants` checks in any headless run.
//
//   money-range         the money is within [0, INT32_MAX]
//   money-currency      the money changes only through Currency: the stored amount is Currency's, and a
//                       new Currency (a reloaded scene) starts at the amount the last one had
//   level-by-win        the level never falls, and rises only by a won day (every cup of it passed),
//                       by one; a new round controller starts at the level the last one had
//   stored-values       after the frame's commit nothing is left pending (unless the store reports
//                       failing commits), and the stored money, level, room lines, sound and music
//                       equal the game's
//   windows             the window stack holds live windows, each once; the current screen lives; once
//                       no fade has run for a second of stepped time, the current screen and the top
//                       window are active
//   time-volume         no hold without an advert on the screen: with no full-screen advert on the screen
//                       for over a second, the time scale and the global volume are 1 (the advert opens
//                       a frame after its show is asked for; the game is let go once it has gone)
//   frame-time          no frame (one Engine::Step, wall clock) takes over 5 s
// and what the picture shows (read from the scene, not the trace):
//   cup-shown           while a cup is poured (on the game screen, no window open), once its grow has had
//                       time, the cup's object is active and at full scale; with the camera at rest in
//                       the game view, the foot and rim of the player's cup and of the target show
//                       inside the screen
//   window-shown        once no fade has run for a second, the top window is opaque, at least partly on
//                       the screen, and drawn over the dim layer behind windows
//   buttons-pressable   then too, every enabled button of the top window is at least partly on the screen,
//                       and a finger at the centre of that part reaches it: no advert (the banner), other
//                       window or element covers it (framework/ui/FingerReach.h), and no part of it
//                       lies under the banner; with no window open, the same of the current
//                       screen's buttons on the screen (one may be parked off it); these two on
//                       every shape from 9:24 up, upright or sideways (the window and the browser
//                       fill any screen), not on screens under 240 pixels a side; on a phone held
//                       sideways (TurnPhonePrompt), instead, the picture asking to turn it is over
//                       the screen and takes a finger at its middle
#pragma once

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}
class GameManager;
namespace Brelk::Currency {
class Currency;
}

namespace cafe {

struct InvariantFailure {
    std::string invariant;  // one of the names above
    std::string detail;     // what was seen
    std::uint64_t frame = 0;
    double time = 0;        // run time, seconds
};

class InvariantChecker {
public:
    static constexpr double kMaxFrameSeconds = 5.0;
    static constexpr double kHoldSlack = 1.0;  // seconds held with no advert on the screen

    // Checks the frame just stepped. `stepSeconds` is the wall-clock time Step took; `now` the run
    // time. After the first failure, nothing more is checked.
    void AfterFrame(engine::Engine& engine, double stepSeconds, double now);
    const std::optional<InvariantFailure>& failure() const { return failure_; }

    // An extra check, run after the others each frame: it returns what it saw when broken.
    using Check = std::function<std::optional<std::string>(engine::Engine&)>;
    void Add(std::string name, Check check) { extra_.push_back({std::move(name), std::move(check)}); }

private:
    void Fail(const std::string& invariant, std::string detail);
    void CheckMoney(engine::Engine& engine);
    void CheckLevel(engine::Engine& engine);
    void CheckStored(engine::Engine& engine);
    void CheckWindows(engine::Engine& engine, double now);
    void CheckTimeAndVolume(engine::Engine& engine);
    void CheckCupShown(engine::Engine& engine);
    void CheckTurnPhoneShown(engine::Engine& engine);
    void CheckWindowShown(engine::Engine& engine, const engine::GameObject& top, const engine::GameObject* blackout);
    void CheckButtonsPressable(engine::Engine& engine, const engine::GameObject& holder, bool window);
    // A stored integer against the game's value: equal, or both as they were when first seen (a
    // stored value the game read as a sound stand-in is left until the game changes it).
    void Compare(const std::string& what, const std::string& storedKey, int game);

    std::optional<InvariantFailure> failure_;
    std::uint64_t frame_ = 0;
    double now_ = 0;
    std::vector<std::pair<std::string, Check>> extra_;

    engine::Ref<Brelk::Currency::Currency> currency_;
    std::optional<int> lastMoney_;
    engine::Ref<GameManager> gm_;
    std::optional<int> lastLevel_;
    struct FirstSeen {
        std::optional<std::int32_t> stored;
        int game = 0;
    };
    std::map<std::string, FirstSeen> first_;
    std::vector<engine::Ref<engine::GameObject>> lastStack_;
    engine::Ref<engine::GameObject> lastScreen_;
    double quietSince_ = 0;
    // Since when (unscaled time) the game has been held (time scale or volume not 1) with no advert shown.
    std::optional<double> heldBareSince_;
    std::optional<double> pouringSince_;  // game time the cup in play has been poured since
    int pouringCup_ = -1;                 // which cup of which day (level x 100 + cup)
};

}  // namespace cafe
