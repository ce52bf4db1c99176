/*
 * Turns a recorded input script that broke an invariant into a shorter one that still breaks it,
 * and writes it out as text. Reproduce replays the whole recording first and, only if the same
 * invariant breaks again, lets ShrinkScript cut lines, with a fresh replay judging each candidate.
 * Replays share process-wide state (random generator, screen size, settings store, ads and save
 * managers), so ReplayScript sets or resets it around each run, and replays must not overlap.
 */
#include "app/runner/Replay.h"

#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFiles.h"
#include "engine/platform/Screen.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"
#include "services/ads/AdsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <chrono>

namespace cafe {

// Returns the first broken invariant, or nothing when the script runs to its end without one.
std::optional<InvariantFailure> ReplayScript(const ReplaySetup& setup, const std::vector<ScriptAction>& script) {
    engine::Random::Seed(setup.seed);
    // A script can hold resizes, so without this a replay would start at the size the last one
    // ended with.
    engine::Screen::SetSize(1080, 1920);
    // The store factory is called anew for each replay, before the engine exists and the start
    // scene loads.
    engine::PlayerPrefs::Install(setup.store ? setup.store() : nullptr);
    // The process-wide state a game leaves behind goes with it: each replay is a first game.
    AdsManager::ResetForTests();
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    RunOptions options;
    options.dt = setup.dt;
    options.seed = setup.seed;
    options.script = script;
    options.checkInvariants = true;
    options.extraChecks = setup.extraChecks;
    // Two seconds past the last action leave time for its effects to break something. This takes
    // the last line as the latest, so the script must be in time order.
    if (!script.empty()) options.seconds = script.back().seconds + 2.0;
    else options.seconds = 2.0;
    RunOutcome outcome;
    {
        // The inner scope destroys the engine before the managers' shared state is reset below.
        engine::Engine engine;
        if (setup.configure) setup.configure(engine);
        engine.LoadScene(scenes::kStartScene);
        RunHeadless(engine, options, outcome);
        engine.Quit();
    }
    AdsManager::ResetForTests();
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    return outcome.failure;
}

// Expects a script already known to fail, since the input itself is not tested here. Each cut is
// kept only if `fails` still holds, so the result fails too, and lines keep their order. At most
// maxReplays candidates are tried; when they run out, the shortest script so far is returned.
std::vector<ScriptAction> ShrinkScript(std::vector<ScriptAction> script,
                                       const std::function<bool(const std::vector<ScriptAction>&)>& fails,
                                       int maxReplays, int* replays) {
    int calls = 0;
    auto test = [&](const std::vector<ScriptAction>& candidate) {
        ++calls;
        return fails(candidate);
    };
    // First whole kinds of lines at once (a fault seldom needs every kind): moves, point touches,
    // keys, resizes, focus changes, named touches.
    const std::vector<std::vector<ScriptVerb>> kinds = {
        {ScriptVerb::TouchMove},
        {ScriptVerb::TouchDown, ScriptVerb::TouchMove, ScriptVerb::TouchUp},
        {ScriptVerb::KeyDown, ScriptVerb::KeyUp},
        {ScriptVerb::PadDown, ScriptVerb::PadUp, ScriptVerb::PadAxis},
        {ScriptVerb::Resize},
        {ScriptVerb::Focus},
        {ScriptVerb::Down, ScriptVerb::Up, ScriptVerb::Click},
    };
    auto without = [&](const std::function<bool(const ScriptAction&)>& drop) {
        if (calls >= maxReplays) return;
        std::vector<ScriptAction> rest;
        for (const ScriptAction& a : script)
            if (!drop(a)) rest.push_back(a);
        // A kind the script lacks drops nothing, and the size test then saves a replay.
        if (rest.size() < script.size() && test(rest)) script = std::move(rest);
    };
    for (const auto& kind : kinds)
        without([&](const ScriptAction& a) { return std::find(kind.begin(), kind.end(), a.verb) != kind.end(); });
    // The keys the game has no use for (it pours with 1 2 3 and J K L).
    without([](const ScriptAction& a) {
        // Down and up are judged by the same key name, so a press and its release go together.
        if (a.verb != ScriptVerb::KeyDown && a.verb != ScriptVerb::KeyUp) return false;
        for (const char* used : {"1", "2", "3", "J", "K", "L", "j", "k", "l"})
            if (a.argument == used) return false;
        return true;
    });
    // Cuts ever finer pieces: 12 lines are tried as 2 chunks of 6, then, if neither can go, as 4
    // of 3.
    size_t chunks = 2;
    while (script.size() >= 2 && calls < maxReplays) {
        const size_t size = (script.size() + chunks - 1) / chunks;
        bool removed = false;
        // The complement of each chunk: the script without it.
        for (size_t start = 0; start < script.size() && calls < maxReplays; start += size) {
            std::vector<ScriptAction> rest(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(), script.begin() + static_cast<std::ptrdiff_t>(std::min(script.size(), start + size)),
                        script.end());
            if (test(rest)) {
                script = std::move(rest);
                // One chunk fewer keeps the chunk size about the same: 12 lines in 4 chunks of 3
                // become 9 lines in 3 chunks of 3.
                chunks = std::max<size_t>(chunks - 1, 2);
                removed = true;
                break;
            }
        }
        if (removed) continue;
        if (chunks >= script.size()) break;  // single lines tried: nothing more goes
        chunks = std::min(script.size(), chunks * 2);
    }
    // The loop above needs two lines, so whether the failure needs any input at all is asked here.
    if (script.size() == 1 && calls < maxReplays && test({})) script.clear();
    if (replays) *replays = calls;
    return script;
}

Reproduction Reproduce(const ReplaySetup& setup, const InvariantFailure& failure, const std::vector<ScriptAction>& fed,
                       double budgetSeconds, int maxReplays) {
    const auto began = std::chrono::steady_clock::now();
    auto fails = [&](const std::vector<ScriptAction>& script) {
        // Once the time is spent every candidate counts as not failing, so shrinking ends quickly
        // with what it has. A replay under way is not cut short.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > budgetSeconds) return false;
        const auto again = ReplayScript(setup, script);
        // Only the invariant's name has to match; the detail, frame and time may differ in a
        // shorter script.
        return again && again->invariant == failure.invariant;
    };
    // The replays say again what the run said: their log lines are dropped.
    struct Quiet {
        engine::LogSink kept = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        ~Quiet() { engine::Log::SetSink(std::move(kept)); }
    } quiet;
    Reproduction r;
    r.script = fed;
    r.reproduced = fails(fed);
    // The confirming replay is counted apart from maxReplays, so the total can reach maxReplays +
    // 1.
    r.replays = 1;
    if (!r.reproduced) return r;
    int replays = 0;
    r.script = ShrinkScript(fed, fails, maxReplays, &replays);
    r.replays += replays;
    return r;
}

std::string ReproductionText(std::uint64_t seed, const InvariantFailure& failure, const std::vector<ScriptAction>& script,
                             const std::string& dataDirName) {
    std::string text = fmt::format("# cafe monkey, seed {}: invariant {} broken: {}\n", seed, failure.invariant, failure.detail);
    text += fmt::format("# replay it from the stored settings in {} (a replay changes them)\n", dataDirName);
    for (const ScriptAction& a : script) text += FormatAction(a) + "\n";
    return text;
}

bool WriteReproduction(const std::filesystem::path& path, const std::string& text, bool inDataFolder) {
    if (inDataFolder) {
        // A bare file name has an empty parent path, which stands for the current folder.
        const engine::UniqueFd dir = engine::DataFiles::OpenDataFolder(path.has_parent_path() ? path.parent_path().string() : ".");
        return dir && engine::DataFiles::ReplaceFile(dir.get(), path.filename().string(), text.data(), text.size(), "monkey");
    }
    std::ofstream out(path, std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the result.
    out.close();
    return !out.fail();
}

std::filesystem::path ReproductionPath(const std::string& repro, const std::string& dataDir, std::uint64_t seed) {
    if (!repro.empty()) return repro;
    return std::filesystem::path(dataDir) / fmt::format("cafe-monkey-{}.txt", seed);
}

}  // namespace cafe
