// The run of a game session: scripted or bot input fed before each frame, the statistics of play,
// and the one-line JSON summary at the end. Used by the headless loop and by the window's loop.
#pragma once

#include "app/runner/InputScript.h"
#include "app/runner/Invariants.h"
#include "engine/core/Object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}
class GameManager;

namespace cafe {

class Bot;
class InputDriver;
class Monkey;

struct RunOptions {
    float dt = 1.0f / 60.0f;
    std::optional<long> frames;      // stop after this many frames
    std::optional<double> seconds;   // or after this much simulated time
    std::vector<ScriptAction> script;
    std::string recordPath;
    int autoplayLevels = 0;
    float botSkill = 1.0f;
    // The bot's days (above 0: the run ends after that many levels played, won or lost, in place of
    // `autoplayLevels` won) and how much above a price its money must be before it buys.
    int botDays = 0;
    float botSpendFactor = 1.0f;
    // The seeded monkey: this many random events (0: none), drawn from a stream seeded with `seed`.
    long monkeyEvents = 0;
    std::uint64_t seed = 1;
    // Checks the invariants after every frame (always with the monkey); the first broken one ends the run.
    bool checkInvariants = false;
    // Checks added to the invariants' (tests).
    std::vector<std::pair<std::string, InvariantChecker::Check>> extraChecks;
};

// What a headless run leaves beside its summary.
struct RunOutcome {
    bool recordingWritten = true;
    std::optional<InvariantFailure> failure;  // the first broken invariant, when checked
    std::vector<ScriptAction> fed;            // every action fed, stamped with its run time (invariants checked)
    long monkeyEvents = 0;                    // events the monkey fed
};

// Watches the round controller for the summary: the levels won and every cup's score, in order.
class RunStats {
public:
    void Observe(engine::Engine& engine);
    nlohmann::json Summary(engine::Engine& engine) const;
    const std::vector<int>& cupsScored() const { return cups_; }
    int levelsWon() const { return levelsWon_; }

private:
    std::vector<int> cups_;
    std::vector<int> last_;
    const GameManager* watched_ = nullptr;
    mutable engine::Ref<GameManager> gm_;
    int levelsWon_ = 0;
};

// RunSession: owns the input driver, the bot and the recording of one run. Borrows the engine.
class RunSession {
public:
    RunSession(engine::Engine& engine, const RunOptions& options);
    ~RunSession();

    // Feeds the input due before frame `frame` (from 0): script actions whose time has come, and the bot's.
    void BeforeFrame(long frame);
    // After the frame; `stepSeconds` is the wall-clock time its Step took.
    void AfterFrame(double stepSeconds = 0);
    // A loop turn in which the engine was not stepped (the focus is away): run time still passes, one
    // frame time or `seconds`.
    void SkipFrame();
    void SkipFrame(double seconds);
    // Run time: the real time the engine has been stepped, plus the time spent without the focus.
    double Now() const;
    const std::optional<InvariantFailure>& failure() const;
    // Every action fed, when the invariants are checked.
    const std::vector<ScriptAction>& fed() const { return fed_; }
    long monkeyEvents() const;
    // Whether the run has reached its limit (frames, seconds, the script's end, the bot's last level).
    bool Finished(long framesRun) const;
    nlohmann::json Summary() const { return stats_.Summary(engine_); }
    bool botDone() const;
    // Flushes and closes the recording. False, with a log line, when it could not be opened or a
    // write to it failed (a full disk); true with no recording.
    bool FinishRecording();

private:
    engine::Engine& engine_;
    RunOptions options_;
    std::unique_ptr<InputDriver> input_;
    std::unique_ptr<Bot> bot_;
    std::unique_ptr<Monkey> monkey_;
    std::unique_ptr<InvariantChecker> checker_;
    std::vector<ScriptAction> fed_;
    double pausedTime_ = 0;
    double monkeyDoneAt_ = -1;
    std::ofstream record_;
    RunStats stats_;
    long limit_ = -1;
    long botLimit_ = -1;
    bool recordOpened_ = true;
    bool recordLive_ = false;   // recording a person's input (no script, no bot)
    double frameStart_ = 0;
};

// A frame count worked out in floating point, as a long: below 0 (or NaN) is 0, and it is held
// within what a long can count (the conversion is never out of range).
long ToFrameCount(double frames);

// Runs the loaded engine headless until the session is finished. Returns the summary line's JSON;
// `recordingWritten`, when given, is set to whether the recording was written in full.
nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options, bool* recordingWritten = nullptr);
nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options, RunOutcome& outcome);

}  // namespace cafe
