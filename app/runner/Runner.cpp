#include "app/runner/Runner.h"

#include "app/runner/Bot.h"
#include "app/runner/InputDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/currency/CurrencyManager.h"
#include "gameplay/GameManager.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace cafe {

void RunStats::Observe(engine::Engine& engine) {
    GameManager* gm = engine.FindFirstActive<GameManager>();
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
        gm->OnLevelChange().Subscribe(gm->weak_from_this(), [this, first = true](int) mutable {
            if (!first) ++levelsWon_;
            first = false;
        });
    }
}

nlohmann::json RunStats::Summary(engine::Engine& engine, int levelsWon) const {
    nlohmann::json j;
    j["frames"] = engine.time().frameCount;
    GameManager* gm = engine.FindFirstActive<GameManager>();
    j["level"] = gm ? gm->IndexCurrentLevel() : 0;
    j["sublevel"] = gm ? gm->indexCurrentSublevel : 0;
    j["levelsWon"] = std::max(levelsWon, levelsWon_);
    j["cupsScored"] = cups_;
    if (auto* money = Brelk::Currency::CurrencyManager::Money()) j["money"] = money->Value();
    return j;
}

nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options) {
    InputDriver input(engine);
    input.Load(options.script);
    std::ofstream record;
    if (!options.recordPath.empty()) {
        record.open(options.recordPath, std::ios::trunc);
        if (record)
            input.RecordTo(&record);
        else
            engine::Log::Error("cannot write the recording to {}", options.recordPath);
    }
    std::unique_ptr<Bot> bot;
    if (options.autoplayLevels > 0) bot = std::make_unique<Bot>(engine, input, BotOptions{options.autoplayLevels, options.botSkill});

    long limit = -1;
    if (options.frames) limit = *options.frames;
    else if (options.seconds) limit = static_cast<long>(std::ceil(*options.seconds / options.dt - 1e-9));
    else if (!bot) {
        // A script alone runs until its last action and two seconds after; nothing at all, one minute.
        double end = options.script.empty() ? 60.0 : options.script.back().seconds + 2.0;
        limit = static_cast<long>(std::ceil(end / options.dt));
    }
    // The bot gets a generous bound: twenty minutes of play per level.
    const long botLimit = static_cast<long>(std::ceil(1200.0 * std::max(1, options.autoplayLevels) / options.dt));

    RunStats stats;
    for (long frame = 0; !engine.quitRequested(); ++frame) {
        if (limit >= 0 && frame >= limit) break;
        if (bot && bot->Done() && limit < 0) break;
        if (bot && limit < 0 && frame >= botLimit) {
            engine::Log::Error("autoplay: {} of {} levels won before the time bound", bot->levelsWon(), options.autoplayLevels);
            break;
        }
        const double now = static_cast<double>(frame) * options.dt;
        input.FeedDue(now);
        if (bot) bot->BeforeFrame();
        engine.Step(options.dt);
        stats.Observe(engine);
    }
    return stats.Summary(engine, bot ? bot->levelsWon() : 0);
}

}  // namespace cafe
