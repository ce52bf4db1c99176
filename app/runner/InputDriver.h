// Feeds named input actions into the engine's input, exactly as fingers and keys would, and can
// record them in the input-script format.
#pragma once

#include "app/runner/InputScript.h"
#include "engine/core/Math.h"
#include "engine/platform/AdLayout.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace cafe {

// InputDriver: one per run. Names are scene objects' names: an interface element is touched at the
// centre of the part of its rectangle on the screen, any other object at the screen position of its
// transform through the main camera, and only when a finger there would reach it (framework/ui/FingerReach.h):
// a name off the screen, under an advert or covered by another element is not pressed (a warning
// says why). Point touches go to the adverts on the screen first, as the window's fingers do. Each
// "down" takes a new finger; the matching "up" lifts it. Actions take effect in the next
// Engine::Step, like real input.
class InputDriver {
public:
    explicit InputDriver(engine::Engine& engine) : engine_(engine) {}

    // Queue a script; FeedDue feeds the actions whose time has come.
    void Load(std::vector<ScriptAction> actions) { script_ = std::move(actions); next_ = 0; }
    // Feeds every action with a time at or before `now` (seconds since the run began), and the
    // second half of clicks started in the previous call. Call once before each Step.
    void FeedDue(double now);
    bool ScriptDone() const { return next_ >= script_.size() && pendingUps_.empty(); }

    // Direct actions (the bot). Return false, with a log line, when the name cannot be resolved.
    bool Down(const std::string& name);
    bool Up(const std::string& name);
    bool Click(const std::string& name);
    // Whether a finger could press the active object of that name now (as Down would), with no log line:
    // the bot waits for a button to come free instead of pressing a covered one.
    bool CanPress(const std::string& name) const;
    bool KeyDown(const std::string& key);
    bool KeyUp(const std::string& key);
    bool IsDown(const std::string& name) const { return fingers_.contains(name); }
    // Any action of the script format, as a script line would feed it (the monkey).
    bool Feed(const ScriptAction& action) { return Apply(action); }
    // Point-touch fingers (0 to kMaxScriptFinger) that are down.
    bool IsPointDown(int finger) const { return pointDown_.contains(finger); }
    // The engine's finger id of a script's point-touch finger (clear of the named fingers' ids).
    static constexpr int kPointFingerBase = 1000;

    // Records every action fed from here on, stamped with the run time of the frame it enters.
    void RecordTo(std::ostream* out) { record_ = out; }
    // Also keeps every action fed from here on in `log` (nullptr: stops).
    void LogTo(std::vector<ScriptAction>* log) { log_ = log; }
    void SetTime(double now) { now_ = now; }

    // Records the input that reached the engine in the frame just stepped (a person's fingers, mouse and
    // keys in the window), by the names of the objects touched: the topmost interface element under a
    // finger, else the object a ray from the main camera hits. `frameStart` is the run time at which
    // that frame began. Call after each Step when recording live input.
    void ObserveLive(double frameStart);

    // Where a name would be touched, in pixels (origin bottom-left), if it is on the screen.
    std::optional<engine::Vec2> ScreenPositionOf(const std::string& name) const;

private:
    bool Apply(const ScriptAction& a);
    void Record(ScriptVerb verb, const std::string& arg);
    void Record(ScriptAction action);
    bool PointTouch(const ScriptAction& a);
    bool Focus(bool in);

    engine::Engine& engine_;
    std::vector<ScriptAction> script_;
    size_t next_ = 0;
    std::map<std::string, int> fingers_;
    std::vector<std::string> pendingUps_;
    int nextFinger_ = 1;
    std::ostream* record_ = nullptr;
    std::vector<ScriptAction>* log_ = nullptr;
    std::map<int, engine::Vec2> pointDown_;  // point-touch finger -> its last position
    engine::AdTouches adverts_;              // the point-touch fingers an advert took
    std::map<int, std::string> liveFingers_;  // finger id -> the name its touch went down on
    double now_ = 0;
};

}  // namespace cafe
