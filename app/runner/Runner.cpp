#include "app/runner/Runner.h"

#include "app/runner/Bot.h"
#include "app/runner/GameLookup.h"
#include "app/runner/InputDriver.h"
#include "app/runner/Monkey.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/currency/CurrencyManager.h"
#include "gameplay/GameManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "progression/shop/ShopManager.h"
#include "scene/StoredProgress.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

namespace cafe {

// A cup counts when its percent goes from negative to zero or more between two calls: -1, 80, 80
// records 80 once, and a return to -1 lets the same slot count again. A change in the number of
// slots restarts them all at -1, so scores present at that moment count as new.
void RunStats::Observe(engine::Engine& engine) {
    GameManager* gm = FindGameManager(engine, gm_);
    if (!gm) return;
    const auto& data = gm->completedLevelsData;
    if (last_.size() != data.size()) last_.assign(data.size(), -1);
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].percent >= 0 && last_[i] < 0) cups_.push_back(data[i].percent);
        last_[i] = data[i].percent;
    }
    // The round controller announces the level once at start and once per won level.
    if (gm != watched_) {
        watched_ = gm;
        // `first` belongs to this one subscription, so a new round controller again gets its
        // opening announcement ignored: three announcements mean two levels won. The lambda holds
        // a bare `this`, so the statistics must not move while it can be called.
        gm->OnLevelChange().Subscribe(*gm, [this, first = true](int) mutable {
            if (!first) ++levelsWon_;
            first = false;
        });
    }
}

nlohmann::json RunStats::Summary(engine::Engine& engine) const {
    nlohmann::json j;
    j["frames"] = engine.time().frameCount;
    j["levelsWon"] = levelsWon_;
    j["cupsScored"] = cups_;
    GameManager* gm = FindGameManager(engine, gm_);
    if (!gm || !gm->LevelRead()) {
        // "Main" is not up yet (a run that ended during the loading): the progress is as it is stored.
        const scenes::StoredProgress stored = scenes::ReadStoredProgress();
        j["level"] = stored.level;
        j["sublevel"] = 0;
        j["money"] = stored.money;
        j["improvements"] = stored.improvements;
        j["cupsOpened"] = stored.cupsOpened;
        return j;
    }
    j["level"] = gm->IndexCurrentLevel();
    j["sublevel"] = gm->indexCurrentSublevel;
    // Coins still flying to the counter are the player's: they land as the game goes on, or as it quits.
    if (const auto* money = Brelk::Currency::CurrencyManager::Money())
        j["money"] = std::min<std::int64_t>(static_cast<std::int64_t>(money->Value()) + money->Arriving(), INT32_MAX);
    // The room's improvement lines by name, with the steps bought.
    nlohmann::json improvements = nlohmann::json::object();
    engine.VisitAll([&](engine::GameObject& _go) {
        for (auto* line : _go.GetComponents<SpawnerImprovementObjects>()) improvements[line->key] = line->Level();
    });
    j["improvements"] = improvements;
    if (const ShopManager* shop = engine.FindFirstActive<ShopManager>()) j["cupsOpened"] = shop->CountOpened();
    return j;
}

RunSession::RunSession(engine::Engine& engine, const RunOptions& options)
    : engine_(engine), options_(options), input_(std::make_unique<InputDriver>(engine)) {
    input_->Load(options.script);
    if (!options.recordPath.empty()) {
        record_.open(options.recordPath, std::ios::trunc);
        if (record_) {
            input_->RecordTo(&record_);
            // What the script, the bot or the monkey feed is recorded as it is fed; observing it again
            // would write each key twice, and a replay of a key let go and pressed in one frame
            // would end with it let go.
            recordLive_ = options.script.empty() && options.autoplayLevels <= 0 && options.monkeyEvents <= 0;
        }
        else {
            recordOpened_ = false;
            engine::Log::Error("cannot write the recording to {}", options.recordPath);
        }
    }
    if (options.autoplayLevels > 0)
        bot_ = std::make_unique<Bot>(engine, *input_,
                                     BotOptions{options.autoplayLevels, options.botSkill, options.botDays, options.botSpendFactor});
    if (options.monkeyEvents > 0) monkey_ = std::make_unique<Monkey>(options.seed, options.monkeyEvents);
    if (options.checkInvariants || monkey_) {
        checker_ = std::make_unique<InvariantChecker>();
        for (const auto& [name, check] : options.extraChecks) checker_->Add(name, check);
        input_->LogTo(&fed_);
    }

    if (options.frames) {
        limit_ = *options.frames;
    } else if (options.seconds) {
        limit_ = ToFrameCount(std::ceil(*options.seconds / options.dt - 1e-9));
    } else if (!bot_ && !monkey_ && !options.script.empty()) {
        // A script alone runs until two seconds after its last action.
        limit_ = ToFrameCount(std::ceil((options.script.back().seconds + 2.0) / options.dt));
    }
    // The bot gets a generous bound: twenty minutes of play per level.
    if (bot_) botLimit_ = ToFrameCount(std::ceil(1200.0 * options.autoplayLevels / options.dt));
}

// Defined here because the header only forward-declares the types held by `unique_ptr`, and
// deleting them needs their full definitions.
RunSession::~RunSession() = default;

double RunSession::Now() const { return engine_.time().unscaledTime + pausedTime_; }

const std::optional<InvariantFailure>& RunSession::failure() const {
    static const std::optional<InvariantFailure> none;
    return checker_ ? checker_->failure() : none;
}

long RunSession::monkeyEvents() const { return monkey_ ? monkey_->fed() : 0; }

void RunSession::BeforeFrame(long /*frame*/) {
    // Script times are run time: the real time the engine has been stepped so far (and spent without
    // the focus).
    frameStart_ = Now();
    input_->FeedDue(frameStart_);
    if (monkey_) {
        monkey_->BeforeFrame(frameStart_, engine_, *input_);
        // Only the first turn that finds the monkey done sets the time; later turns must not push
        // the end of the run back.
        if (monkeyDoneAt_ < 0 && monkey_->Done()) monkeyDoneAt_ = frameStart_;
    }
    if (bot_ && !engine_.paused()) bot_->BeforeFrame();
}

void RunSession::SkipFrame() { SkipFrame(options_.dt); }

void RunSession::SkipFrame(double seconds) { pausedTime_ += seconds; }

void RunSession::AfterFrame(double stepSeconds) {
    if (recordLive_) input_->ObserveLive(frameStart_);
    stats_.Observe(engine_);
    if (checker_) checker_->AfterFrame(engine_, stepSeconds, frameStart_);
}

// Safe to repeat: the result is kept in `recordOpened_`, so a call after a failure still returns
// false. The driver is detached before the stream closes, and `errno` is cleared so that an older
// error is not reported as this one.
bool RunSession::FinishRecording() {
    if (options_.recordPath.empty()) return true;
    if (!recordOpened_) return false;
    if (!record_.is_open()) return true;  // finished before
    input_->RecordTo(nullptr);
    errno = 0;
    record_.flush();
    bool ok = record_.good();
    record_.close();
    // Closing can itself fail while writing what is left, so the stream is tested again.
    ok = ok && !record_.fail();
    if (!ok)
        engine::Log::Error("recording: writing {} failed{}", options_.recordPath,
                           errno ? std::string(": ") + engine::ErrnoText(errno) : std::string());
    recordOpened_ = ok;
    return ok;
}

// The fraction is dropped, so callers round up first.
long ToFrameCount(double frames) {
    if (!(frames > 0)) return 0;  // also NaN
    constexpr double kMost = 4.0e18;  // below LONG_MAX, exactly representable
    return frames >= kMost ? static_cast<long>(kMost) : static_cast<long>(frames);
}

bool RunSession::botDone() const { return bot_ && bot_->Done(); }

// A broken invariant ends the run before any limit. A set `limit_` then decides alone, even if the
// bot or monkey is done earlier.
bool RunSession::Finished(long framesRun) const {
    if (checker_ && checker_->failure()) return true;
    if (limit_ >= 0) return framesRun >= limit_;
    // The monkey's run ends two seconds after its last event; a script beside it, after its last line.
    if (monkey_) {
        // With the monkey done at 12 s and a last script line at 20 s, the run ends at 22 s, not
        // 14 s.
        if (monkeyDoneAt_ < 0 || Now() < monkeyDoneAt_ + 2.0) return false;
        return options_.script.empty() || Now() >= options_.script.back().seconds + 2.0;
    }
    if (bot_) {
        if (bot_->Done()) return true;
        if (framesRun >= botLimit_) {
            engine::Log::Error("autoplay: {} of {} levels won before the time bound", bot_->levelsWon(),
                               options_.autoplayLevels);
            return true;
        }
    }
    return false;
}

nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options, bool* recordingWritten) {
    RunOutcome outcome;
    nlohmann::json summary = RunHeadless(engine, options, outcome);
    if (recordingWritten) *recordingWritten = outcome.recordingWritten;
    return summary;
}

nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options, RunOutcome& outcome) {
    RunSession session(engine, options);
    // With nothing to end it, a headless run lasts one simulated minute.
    const bool unbounded = !options.frames && !options.seconds && options.script.empty() &&
                           options.autoplayLevels <= 0 && options.monkeyEvents <= 0;
    const long fallback = ToFrameCount(std::ceil(60.0 / options.dt));
    for (long frame = 0; !engine.quitRequested(); ++frame) {
        if (unbounded ? frame >= fallback : session.Finished(frame)) break;
        // An unbounded run does not ask `Finished`, so a broken invariant has to be tested here.
        if (unbounded && session.failure()) break;
        session.BeforeFrame(frame);
        // Without the focus the window waits for it to come back: the game is not stepped.
        if (engine.paused()) {
            session.SkipFrame();
            // The turn still counts towards the frame limit, since `continue` goes through
            // `++frame`.
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        engine.Step(options.dt);
        session.AfterFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    outcome.recordingWritten = session.FinishRecording();
    outcome.failure = session.failure();
    // Copied, because the session and its list end with this function.
    outcome.fed = session.fed();
    outcome.monkeyEvents = session.monkeyEvents();
    return session.Summary();
}

}  // namespace cafe
