#include "app/runner/Runner.h"

#include "app/runner/Bot.h"
#include "app/runner/GameLookup.h"
#include "app/runner/InputDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/currency/CurrencyManager.h"
#include "gameplay/GameManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "progression/shop/ShopManager.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace cafe {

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
        gm->OnLevelChange().Subscribe(*gm, [this, first = true](int) mutable {
            if (!first) ++levelsWon_;
            first = false;
        });
    }
}

nlohmann::json RunStats::Summary(engine::Engine& engine) const {
    nlohmann::json j;
    j["frames"] = engine.time().frameCount;
    GameManager* gm = FindGameManager(engine, gm_);
    j["level"] = gm ? gm->IndexCurrentLevel() : 0;
    j["sublevel"] = gm ? gm->indexCurrentSublevel : 0;
    j["levelsWon"] = levelsWon_;
    j["cupsScored"] = cups_;
    if (auto* money = Brelk::Currency::CurrencyManager::Money()) j["money"] = money->Value();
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
            recordLive_ = options.script.empty() && options.autoplayLevels <= 0;
        }
        else {
            recordOpened_ = false;
            engine::Log::Error("cannot write the recording to {}", options.recordPath);
        }
    }
    if (options.autoplayLevels > 0)
        bot_ = std::make_unique<Bot>(engine, *input_, BotOptions{options.autoplayLevels, options.botSkill});

    if (options.frames) {
        limit_ = *options.frames;
    } else if (options.seconds) {
        limit_ = ToFrameCount(std::ceil(*options.seconds / options.dt - 1e-9));
    } else if (!bot_ && !options.script.empty()) {
        // A script alone runs until two seconds after its last action.
        limit_ = ToFrameCount(std::ceil((options.script.back().seconds + 2.0) / options.dt));
    }
    // The bot gets a generous bound: twenty minutes of play per level.
    if (bot_) botLimit_ = ToFrameCount(std::ceil(1200.0 * options.autoplayLevels / options.dt));
}

RunSession::~RunSession() = default;

void RunSession::BeforeFrame(long /*frame*/) {
    // Script times are run time: the real time the engine has been stepped so far.
    frameStart_ = engine_.time().unscaledTime;
    input_->FeedDue(frameStart_);
    if (bot_) bot_->BeforeFrame();
}

void RunSession::AfterFrame() {
    if (recordLive_) input_->ObserveLive(frameStart_);
    stats_.Observe(engine_);
}

bool RunSession::FinishRecording() {
    if (options_.recordPath.empty()) return true;
    if (!recordOpened_) return false;
    if (!record_.is_open()) return true;  // finished before
    input_->RecordTo(nullptr);
    errno = 0;
    record_.flush();
    bool ok = record_.good();
    record_.close();
    ok = ok && !record_.fail();
    if (!ok)
        engine::Log::Error("recording: writing {} failed{}", options_.recordPath,
                           errno ? std::string(": ") + std::strerror(errno) : std::string());
    recordOpened_ = ok;
    return ok;
}

long ToFrameCount(double frames) {
    if (!(frames > 0)) return 0;  // also NaN
    constexpr double kMost = 4.0e18;  // below LONG_MAX, exactly representable
    return frames >= kMost ? static_cast<long>(kMost) : static_cast<long>(frames);
}

bool RunSession::botDone() const { return bot_ && bot_->Done(); }

bool RunSession::Finished(long framesRun) const {
    if (limit_ >= 0) return framesRun >= limit_;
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
    RunSession session(engine, options);
    // With nothing to end it, a headless run lasts one simulated minute.
    const bool unbounded = !options.frames && !options.seconds && options.script.empty() && options.autoplayLevels <= 0;
    const long fallback = ToFrameCount(std::ceil(60.0 / options.dt));
    for (long frame = 0; !engine.quitRequested(); ++frame) {
        if (unbounded ? frame >= fallback : session.Finished(frame)) break;
        session.BeforeFrame(frame);
        engine.Step(options.dt);
        session.AfterFrame();
    }
    const bool written = session.FinishRecording();
    if (recordingWritten) *recordingWritten = written;
    return session.Summary();
}

}  // namespace cafe
