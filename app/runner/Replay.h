// Replaying a script in a fresh game with the invariants checked, and shrinking a script that breaks
// one to the fewest lines that still break it (the monkey's report).
#pragma once

#include "app/runner/InputScript.h"
#include "app/runner/Invariants.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Engine;
class SettingsStore;
}

namespace cafe {

// How to make the game afresh, as the run to reproduce began.
struct ReplaySetup {
    std::uint64_t seed = 1;
    float dt = 1.0f / 60.0f;
    // Called on each new engine before the start scene loads (scenes, advert flags, notch).
    std::function<void(engine::Engine&)> configure;
    // The stored settings as the run began; each replay gets its own.
    std::function<std::shared_ptr<engine::SettingsStore>()> store;
    std::vector<std::pair<std::string, InvariantChecker::Check>> extraChecks;
};

// Plays `script` headless in a new engine (the random source seeded, the screen 1080x1920, the store
// installed, the game's shared state reset) until two seconds after its last line, checking the
// invariants. The first broken one, or nothing. The store stays installed.
std::optional<InvariantFailure> ReplayScript(const ReplaySetup& setup, const std::vector<ScriptAction>& script);

// Delta debugging over the lines: removes ever smaller chunks while `fails` still holds, then single
// lines, within `maxReplays` calls of `fails`. `script` itself must fail. Returns the smallest failing
// script found; `replays`, when given, is set to the calls made.
std::vector<ScriptAction> ShrinkScript(std::vector<ScriptAction> script,
                                       const std::function<bool(const std::vector<ScriptAction>&)>& fails,
                                       int maxReplays, int* replays = nullptr);

// A broken invariant's shortest reproduction: `fed` replayed, then shrunk while the same invariant
// breaks again, within `budgetSeconds` of wall clock and `maxReplays` replays.
struct Reproduction {
    bool reproduced = false;            // `fed` broke the invariant again (else `script` is `fed`)
    std::vector<ScriptAction> script;
    int replays = 0;
};
Reproduction Reproduce(const ReplaySetup& setup, const InvariantFailure& failure, const std::vector<ScriptAction>& fed,
                       double budgetSeconds, int maxReplays);
// The script file's text: two comment lines (seed, invariant, where the stored settings are), then a line
// per action.
std::string ReproductionText(std::uint64_t seed, const InvariantFailure& failure, const std::vector<ScriptAction>& script,
                             const std::string& dataDirName);
// Where the script file goes: `repro` when given, else "cafe-monkey-SEED.txt" in the run's data folder
// (never the working folder, which may be a source tree).
std::filesystem::path ReproductionPath(const std::string& repro, const std::string& dataDir, std::uint64_t seed);

// Writes a reproduction's script at `path`. Without --repro (`inDataFolder`) it is one of the game's
// files: written inside its folder through a temporary file and a rename, so a link or anything else
// in its place is replaced, never followed; a path given with --repro is written where it leads.
// False when it could not be written.
bool WriteReproduction(const std::filesystem::path& path, const std::string& text, bool inDataFolder);

}  // namespace cafe
