// The headless game: a fixed frame time, scripted or bot input, and a one-line JSON summary at the end.
#pragma once

#include "app/runner/InputScript.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}
class GameManager;

namespace cafe {

struct RunOptions {
    float dt = 1.0f / 60.0f;
    std::optional<long> frames;      // stop after this many frames
    std::optional<double> seconds;   // or after this much simulated time
    std::vector<ScriptAction> script;
    std::string recordPath;
    int autoplayLevels = 0;
    float botSkill = 1.0f;
};

// Watches the round controller for the summary: the levels won and every cup's score, in order.
class RunStats {
public:
    void Observe(engine::Engine& engine);
    nlohmann::json Summary(engine::Engine& engine, int levelsWon) const;
    const std::vector<int>& cupsScored() const { return cups_; }
    int levelsWon() const { return levelsWon_; }

private:
    std::vector<int> cups_;
    std::vector<int> last_;
    const GameManager* watched_ = nullptr;
    int levelsWon_ = 0;
};

// Runs the loaded engine headless until the frame/time limit, the end of the script, or the bot's last
// level. Returns the summary line's JSON.
nlohmann::json RunHeadless(engine::Engine& engine, const RunOptions& options);

}  // namespace cafe
