/*
 * Plays each player's days as a chain of forked sessions and turns each session into one line of
 * figures. PlayPlayer holds the stored settings in the parent; for each day it asks ComesBack,
 * forks, and the child runs PlayDay on its inherited copy. The child sends one JSON message
 * through a pipe, holding the line and the settings writes. The parent must apply those writes
 * before the next fork, since that is the only way one day's progress reaches the next. PlayDay
 * works out its line from the stored progress read before and after the run, the run's summary and
 * the captured event trace.
 */
#include "app/lab/Study.h"

#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "scene/MainAds.h"
#include "scene/MainImprovements.h"
#include "scene/MainSceneData.h"
#include "scene/Scenes.h"
#include "scene/StoredProgress.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace lab {

namespace {

// 2027-01-01 00:00 UTC: a player's first day; each later day starts a calendar day after it.
constexpr double kEpoch = 1798761600.0;
constexpr double kDay = 24 * 60 * 60;

// The names of what was bought between two readings of the stored progress.
nlohmann::json Purchases(const scenes::StoredProgress& _before, const scenes::StoredProgress& _after) {
    nlohmann::json bought = nlohmann::json::array();
    const scenes::ImprovementContent content = scenes::MainImprovementContent();
    const MainSceneData::MenuTuning& menu = MainSceneData::MainMenuTuning();
    const std::pair<const std::string&, const std::vector<scenes::ImprovementStepInfo>&> lines[] = {
        {menu.furnitureKey, content.furniture}, {menu.stikersKey, content.stikers}};
    // The stored number is how many steps of a line are bought, so it is also the index of the
    // next one: going from 1 to 3 names steps[1] and steps[2]. A key not yet stored counts as 0,
    // and a count beyond the content's list is cut at its end.
    for (const auto& [key, steps] : lines) {
        const auto was = _before.improvements.find(key);
        const auto is = _after.improvements.find(key);
        const int from = was == _before.improvements.end() ? 0 : was->second;
        const int to = is == _after.improvements.end() ? 0 : is->second;
        for (int i = from; i < to && i < static_cast<int>(steps.size()); ++i) bought.push_back(steps[static_cast<std::size_t>(i)].name);
    }
    // Designs are numbered from 1, so going from 2 opened to 4 gives cup_design_3 and
    // cup_design_4.
    for (int k = _before.cupsOpened + 1; k <= _after.cupsOpened; ++k) bought.push_back(fmt::format("cup_design_{}", k));
    return bought;
}

}  // namespace

// The draw depends on the player's seed and the day alone, so the answer is the same however often
// it is asked. The constant keeps it apart from the seed PlayDay makes from the same pair. With
// churn 0.05 and churnAfterLoss 0.10, a draw of 0.12 comes back after a win but not after a loss.
bool ComesBack(const Player& _player, int _day, bool _wonYesterday) {
    Draws d(Mix(_player.seed ^ 0xC0FFEEull, static_cast<std::uint64_t>(_day)));
    const double leave = _player.churn + (_wonYesterday ? 0.0 : _player.churnAfterLoss);
    return d.Uniform() >= leave;
}

DayLine PlayDay(const Player& _player, int _day, nlohmann::json* _writes) {
    // Seeded from player and day before anything runs, so a session's draws do not depend on the
    // sessions played earlier.
    engine::Random::Seed(Mix(_player.seed, static_cast<std::uint64_t>(_day)));
    engine::Application::SetOpeningEnabled(false);
    engine::Screen::SetSize(1080, 1920);
    scenes::SetAdPacing(true);
    scenes::SetAskConsent(true, AdConsent::Answer::Personalised);
    // Must be read before the run: the level, the win and the purchases in the line are all
    // measured against this reading.
    const scenes::StoredProgress before = scenes::ReadStoredProgress();

    cafe::RunOptions run;
    // The offset gives the run a seed of its own, different in input from the one given to
    // engine::Random above.
    run.seed = Mix(_player.seed, static_cast<std::uint64_t>(_day) + 1000003u);
    run.autoplayLevels = 1;
    run.botDays = 1;
    run.botSkill = _player.skill;
    run.botSpendFactor = _player.saver ? kSaverFactor : 1.0f;
    nlohmann::json summary;
    engine::EventTrace::StartCapture();
    // The session's process ends with its line: the scene is left standing (its teardown would be a
    // good part of the session's time), once the game has quit and its last commit is made.
    static std::optional<engine::Engine> session;
    // Being static, the engine outlives this call, which the clock's captured reference below
    // relies on. A second call in the same process would destroy the first session here.
    engine::Engine& engine = session.emplace();
    scenes::RegisterScenes(engine);
    // Day 1 starts at kEpoch itself and day 3 starts 172800 seconds later; the session's own
    // unscaled time is added on top, so the adverts see simulated time and not the host's.
    const double start = kEpoch + kDay * (_day - 1);
    AdsManager::SetWallClock([&engine, start] { return start + engine.time().unscaledTime; });
    engine::AdNetworkSettings& net = engine.GetOrAddSystem<engine::AdNetwork>().settings;
    using V = engine::AdNetworkSettings::Viewer;
    net.viewer = _player.viewer == Viewer::Watch ? V::Watch : _player.viewer == Viewer::Close ? V::Close : V::Person;
    engine.LoadScene(scenes::kStartScene);
    summary = cafe::RunHeadless(engine, run);
    engine.Quit();
    // Read only after Quit, so that what the game commits on its way out is counted.
    const scenes::StoredProgress after = scenes::ReadStoredProgress();

    int offered = 0, shown = 0, watched = 0;
    double revenue = 0;
    if (_writes) *_writes = nlohmann::json::array();
    for (const nlohmann::json& r : engine::EventTrace::Records()) {
        if (_writes && r.value("type", "") == "setting") {
            // What stays is what ApplyWrites reads: op, key, valueType and value.
            nlohmann::json w = r;
            w.erase("type");
            w.erase("frame");
            w.erase("time");
            _writes->push_back(std::move(w));
        }
        if (r.value("type", "") != "advert") continue;
        const std::string format = r.value("format", "");
        const std::string what = r.value("what", "");
        // Requests count whatever their format, while a banner that is shown adds to no counter;
        // its impressions still add to the revenue.
        if (what == "request") ++offered;
        else if (what == "shown" && format != "banner") ++shown;
        else if (what == "paid") ++watched;
        else if (what == "impression") revenue += r.value("revenue", 0.0);
    }
    engine::EventTrace::Close();
    const int passMark = MainSceneData::MainTuning().percentForComplete;
    int passed = 0, failed = 0;
    // A score equal to the pass mark passes. A summary without cupsScored leaves both counts at 0.
    for (const auto& score : summary.value("cupsScored", nlohmann::json::array())) (score.get<int>() >= passMark ? passed : failed) += 1;

    DayLine line;
    line["player"] = _player.index;
    line["day"] = _day;
    // Rounded to three decimals in the line only, 0.73456 becoming 0.735; the bot played with the
    // full value.
    line["skill"] = std::round(_player.skill * 1000.0) / 1000.0;
    line["viewer"] = ViewerName(_player.viewer);
    line["habit"] = _player.saver ? "saver" : "spender";
    line["level"] = before.level;
    // A win is seen as a rise in the stored level; PlayPlayer reads this key back for the next
    // day's ComesBack.
    line["won"] = after.level > before.level;
    line["money"] = after.money;
    line["purchases"] = Purchases(before, after);
    line["improvements"] = after.improvements;
    line["cupsOpened"] = after.cupsOpened;
    line["cupsPassed"] = passed;
    line["cupsFailed"] = failed;
    line["advertsOffered"] = offered;
    line["advertsShown"] = shown;
    line["advertsWatched"] = watched;
    // Rounded to a millionth of a dollar, so the sum over a day's impressions reads the same however
    // the figures are later added up.
    line["revenue"] = std::round(revenue * 1e6) / 1e6;
    return line;
}

// Replays the writes in their order, which matters: a set before a delete_all must be lost and one
// after it kept. Entries with an unknown op, or a set without a value, are passed over. A value
// that is neither marked int nor float is stored only if it is a JSON string.
void ApplyWrites(const nlohmann::json& _writes, engine::SettingsStore& _store) {
    for (const nlohmann::json& w : _writes) {
        const std::string op = w.value("op", "");
        const std::string key = w.value("key", "");
        if (op == "delete_all") _store.DeleteAll();
        else if (op == "delete") _store.DeleteKey(key);
        else if (op != "set" || !w.contains("value")) continue;
        else if (w.value("valueType", "") == "int") _store.SetInt(key, w["value"].get<std::int32_t>());
        else if (w.value("valueType", "") == "float") _store.SetFloat(key, w["value"].get<float>());
        else if (w["value"].is_string()) _store.SetString(key, w["value"].get<std::string>());
    }
    (void)_store.Commit();
}

bool PlayPlayer(const Player& _player, int _days, std::vector<DayLine>& _lines, std::string& _error) {
    // The player's stored settings live in this process: each session's process starts with a copy
    // (the fork's) and sends back what it wrote, which is written here for the next day.
    const auto store = std::make_shared<engine::MemorySettingsStore>();
    engine::PlayerPrefs::Install(store);
    bool won = true;
    for (int day = 1; day <= _days; ++day) {
        // Leaving is a normal end, not a failure: the call still returns true with the days
        // played. Day 1 is played without asking, so the starting value of won is never used.
        if (day > 1 && !ComesBack(_player, day, won)) break;
        int fds[2];
        if (::pipe(fds) != 0) {
            _error = "cannot make a pipe: " + engine::ErrnoText(errno);
            return false;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            _error = "cannot start a session: " + engine::ErrnoText(errno);
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            ::close(fds[0]);
            int code = 0;
            try {
                nlohmann::json writes;
                nlohmann::ordered_json message;
                message["line"] = PlayDay(_player, day, &writes);
                message["writes"] = std::move(writes);
                const std::string text = message.dump() + "\n";
                std::size_t done = 0;
                while (done < text.size()) {
                    // A write may take only part of the text, so the loop goes on from what was
                    // accepted.
                    const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        code = 3;
                        break;
                    }
                    done += static_cast<std::size_t>(n);
                }
            } catch (const std::exception& e) {
                (void)std::fprintf(stderr, "cafe-lab: player %ld, day %d: %.200s\n", _player.index, day, e.what());
                code = 6;
            }
            ::close(fds[1]);
            // Leaves without running static destructors or flushing stdio buffers copied from the
            // parent, so the standing engine is not torn down and the parent's pending output is
            // not printed twice.
            std::_Exit(code);
        }
        ::close(fds[1]);
        std::string text;
        char buf[4096];
        // Reads to the end of the pipe, which comes only once every write end is closed, the
        // parent's own included. This has to precede waitpid: a child with more text than the pipe
        // holds would block in write and never exit.
        for (;;) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        // With exceptions off, cut or empty text gives a discarded value, which the check below
        // turns into an error.
        const nlohmann::ordered_json message = nlohmann::ordered_json::parse(text, nullptr, false);
        const bool whole = !message.is_discarded() && message.is_object() && message.contains("line") && message["line"].is_object() &&
                           message.contains("writes") && message["writes"].is_array();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !whole) {
            _error = fmt::format("player {}, day {}: the session ended without its line ({})", _player.index, day,
                                 WIFEXITED(status) ? fmt::format("exit code {}", WEXITSTATUS(status))
                                                   : fmt::format("signal {}", WTERMSIG(status)));
            // Lines of the days before the failed one stay in _lines.
            return false;
        }
        ApplyWrites(nlohmann::json(message["writes"]), *store);
        won = message["line"].value("won", false);
        _lines.push_back(message["line"]);
    }
    return true;
}

}  // namespace lab
