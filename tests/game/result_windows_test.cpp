// The win and lose windows: the reward and its payment on each path, the double reward after an
// advert, the next level or the menu, the skip after an advert and the way back to the menu.
#include "AdvertTrace.h"
#include "ResultFixture.h"

#include "screens/FinishWindowAnimation.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"

#include "framework/save/SaveManager.h"
#include "progression/localisation/Localizations.h"

#include "engine/ui/Text.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using result_test::ResultScene;

// Works by differences: Won() opens the window and then notes the money and the number of
// "cup-start" entries in the trace, so Earned() and CupsStarted() tell what has happened since
// that call. Calling Won() again moves both baselines, which lets one scene play several wins in a
// row. A test that only calls Init on the window leaves the baselines at 0 and reads neither
// helper.
class WinScene : public ResultScene {
protected:
    // The level just won, the round controller already on the next one, and the win window up.
    void Won(int _nextLevel, std::vector<GameManager::TotalLevelData> _results) {
        // The index names the level to be played next, so a test that passes 2 stands for level 1
        // just won.
        gm->SetIndexCurrentLevel(_nextLevel);
        gm->completedLevelsData = std::move(_results);
        // `_results` has been moved from by now, so card and window both read the controller's
        // list. Both are filled before Show, so the window comes up with its numbers in place.
        parts.winAnimation->Init(gm->completedLevelsData);
        parts.winWindow->Init(gm->completedLevelsData);
        Show(parts.winObject);
        // The currency may have been taken away by the test (a scene without money).
        startMoney = Brelk::Currency::CurrencyManager::Money() ? money->CurrentValue() : 0;
        cupStarts = trace.Of("cup-start").size();
    }
    // Reads the currency object directly, so a test that destroys it can't call this afterwards.
    int Earned() const { return money->CurrentValue() - startMoney; }
    size_t CupsStarted() const { return trace.Of("cup-start").size() - cupStarts; }

    int startMoney = 0;
    size_t cupStarts = 0;
};

// ---------------------------------------------------------------- the reward

struct RewardCase {
    const char* name;
    // One percent per cup in playing order; -1 marks a cup that was not played. It adds nothing
    // rather than being summed as a number: 95, 90, -1 pays 185, not 184.
    int percents[3];
    int reward;
};

class WinReward : public WinScene, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(WinReward, IsTheSumOfThePlayedCupsAndItsDouble) {
    const RewardCase& c = GetParam();
    Won(3, Results(c.percents[0], c.percents[1], c.percents[2]));
    EXPECT_EQ(parts.winWindow->RewardMoney(), c.reward);
    EXPECT_EQ(parts.winWindow->rewardView->text, std::to_string(c.reward));
    EXPECT_EQ(parts.winWindow->rewardX2View->text, std::to_string(2 * c.reward));
    // The window's reward and both labels are checked straight after Won(), but the card's total
    // only after two seconds of steps, which give its animation time to run.
    StepSeconds(2.0f);
    EXPECT_EQ(parts.winAnimation->TotalMoney(), c.reward) << "the card's total is the reward";
}

INSTANTIATE_TEST_SUITE_P(Cases, WinReward,
                         ::testing::Values(RewardCase{"ThreeCups", {100, 92, 90}, 282},
                                           RewardCase{"UnplayedCountsNothing", {95, 90, -1}, 185},
                                           RewardCase{"Nothing", {-1, -1, -1}, 0}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(WinScene, OnlyTheLevelsThreeCupsArePaid) {
    // Four results for three cups: 95 + 90 + 100 = 285 is paid and the fourth, 80, is left out;
    // counting it would give 365. The double label follows the same sum, 570.
    parts.winWindow->Init({{nullptr, 95}, {nullptr, 90}, {nullptr, 100}, {nullptr, 80}});
    EXPECT_EQ(parts.winWindow->RewardMoney(), 285);
    EXPECT_EQ(parts.winWindow->rewardX2View->text, "570");
}

TEST_F(WinScene, ShortResultListWarnsAndCountsWhatIsThere) {
    engine::LogCapture log;
    parts.winWindow->Init({{nullptr, 95}});
    EXPECT_EQ(parts.winWindow->RewardMoney(), 95);
    EXPECT_TRUE(log.Contains("WinWindow"));
}

// ---------------------------------------------------------------- the plain reward, by level

struct PathCase {
    const char* name;
    int nextLevel;
    bool tutorial;
    bool interstitial;  // requested, without force
    bool immediate;     // paid at once rather than by the coins' flight
    bool menu;          // back to the menu rather than straight into the next level
};

class WinPath : public WinScene, public ::testing::WithParamInterface<PathCase> {};

TEST_P(WinPath, PlainRewardPaysAndLeadsOn) {
    const PathCase& c = GetParam();
    // Set before the window opens and the button is tapped, as the way on depends on it together
    // with the level index.
    tutorial->enableTutorial = c.tutorial;
    Won(c.nextLevel, Results(100, 92, 90));
    // Guards the check further down that the drink is gone: with no layers to begin with, that
    // check would pass without anything having been cleared.
    ASSERT_FALSE(level->target->CoffeeLayers().empty()) << "the drink of the level just won";
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));

    EXPECT_EQ(AnalyticsEvents(), std::vector<std::string>{"GetMoney"});
    const auto ads = game_test::InterstitialRequests();
    ASSERT_EQ(ads.size(), c.interstitial ? 1u : 0u);
    if (c.interstitial) {
        EXPECT_EQ(ads[0]["instant"], false);
    }
    // Read before any further step. A payment made inside the tap already shows 100 + 92 + 90 =
    // 282, while one carried by the coins still shows 0.
    EXPECT_EQ(Earned(), c.immediate ? 282 : 0) << "right after the tap";
    if (!c.immediate) {
        ExpectCoinsFrom(parts.winWindow->spawnPoint.Get());
    }

    // Long enough for the coins to land, the window to close and the next screen or cup to start.
    // Reading 282 again afterwards shows that the immediate path isn't paid a second time and that
    // the flying coins do pay in the end.
    StepSeconds(3.0f);
    EXPECT_EQ(Earned(), 282) << "paid once, whichever way";
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_FALSE(parts.winObject->activeSelf());
    if (c.menu) {
        EXPECT_EQ(CurrentScreen(), menuScreen);
        EXPECT_TRUE(CameraAtMenu());
        EXPECT_EQ(CupsStarted(), 0u);
        EXPECT_TRUE(level->target->CoffeeLayers().empty()) << "the won drink is cleared away";
        EXPECT_EQ(level->target->parentView->childCount(), 0);
    } else {
        EXPECT_EQ(CurrentScreen(), gameScreen) << "no detour through the menu";
        EXPECT_FALSE(CameraAtMenu());
        EXPECT_EQ(CupsStarted(), 1u) << "the next level's first cup";
        EXPECT_EQ(gm->indexCurrentSublevel, 0);
        // The results just paid must be reset to -1, unplayed, before the new level's first cup,
        // or they would count towards its reward.
        for (const auto& d : gm->completedLevelsData) EXPECT_EQ(d.percent, -1);
    }
}

// With next level 2 the reward is paid at once and no interstitial is requested, tutorial or not;
// with 3 or 6 the coins carry it and an interstitial is requested. The menu is passed over in just
// one row, where the tutorial is on and the next level is 2.
INSTANTIATE_TEST_SUITE_P(Cases, WinPath,
                         ::testing::Values(PathCase{"FirstTutorialDay", 2, true, false, true, false},
                                           PathCase{"SecondTutorialDay", 3, true, true, false, true},
                                           PathCase{"Later", 6, true, true, false, true},
                                           PathCase{"NoTutorialFirstDay", 2, false, false, true, true},
                                           PathCase{"NoTutorialLater", 3, false, true, false, true}),
                         [](const auto& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- the double reward

TEST_F(WinScene, DoubleRewardPaysOnlyOnceTheAdvertIsWatched) {
    Won(3, Results(100, 92, 90));
    // The advert is requested but reports no reward, so the press must leave money and window as
    // they were.
    rewardEarned = false;
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoneyX2));
    StepSeconds(2.0f);
    EXPECT_EQ(rewardedRequests, 1);
    EXPECT_EQ(Earned(), 0);
    EXPECT_EQ(OpenWindows(), 1) << "the window stays";
    EXPECT_TRUE(parts.winObject->activeSelf());

    rewardEarned = true;
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoneyX2)) << "the button can be tried again";
    ExpectCoinsFrom(parts.winWindow->spawnPointX2.Get());
    StepSeconds(3.0f);
    EXPECT_EQ(Earned(), 564);
    // Each press is recorded, the one without a reward too, hence two events for a single payment
    // of 2 * 282 = 564.
    EXPECT_EQ(AnalyticsEvents(), (std::vector<std::string>{"GetMoneyX2", "GetMoneyX2"}));
    EXPECT_EQ(game_test::InterstitialRequests().size(), 0u) << "no interstitial after a rewarded advert";
    EXPECT_EQ(CurrentScreen(), menuScreen);
    EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(WinScene, DoubleRewardOnTheFirstTutorialDayIsPaidAtOnce) {
    tutorial->enableTutorial = true;
    Won(2, Results(95, 90, 100));
    rewardEarned = true;
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoneyX2));
    // 95 + 90 + 100 = 285, doubled to 570 within the tap itself. The same figure after two seconds
    // rules out a second payment by coins.
    EXPECT_EQ(Earned(), 570);
    StepSeconds(2.0f);
    EXPECT_EQ(Earned(), 570);
    EXPECT_EQ(CupsStarted(), 1u);
}

// A nothing-reward pays nothing on either button, and still leads on.
TEST_F(WinScene, ZeroRewardPaysNothingOnEitherPath) {
    for (const char* button : {MainLayout::kButtonGetMoney, MainLayout::kButtonGetMoneyX2}) {
        // Level 2 takes the pay-at-once way and level 3 the way of the flying coins, so with the
        // two buttons four combinations run in one scene, each with fresh baselines from Won().
        for (int nextLevel : {2, 3}) {
            SCOPED_TRACE(std::string(button) + " to level " + std::to_string(nextLevel));
            Won(nextLevel, Results(-1, -1, -1));
            rewardEarned = true;
            // CoinsFlown() is compared with its value before the tap, so each pass judges only its
            // own tap.
            const size_t coins = CoinsFlown();
            ASSERT_TRUE(Click(button));
            StepSeconds(3.0f);
            EXPECT_EQ(Earned(), 0);
            EXPECT_EQ(CoinsFlown(), coins) << "no coins fly";
            EXPECT_EQ(OpenWindows(), 0);
        }
    }
}

// An advert reward reported after the plain reward was taken pays nothing more.
TEST_F(WinScene, LateAdvertRewardAfterThePlainRewardIsIgnored) {
    std::function<void()> held;
    // Keeps the reward callback instead of running it, so the test decides when the advert pays.
    // `held` is captured by reference and filled during the tap on the double button.
    AdsManager::SetRewardedHookForTests([&](std::function<void()> _reward) { held = std::move(_reward); });
    Won(3, Results(100, 92, 90));
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoneyX2));
    ASSERT_TRUE(held);
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));
    StepSeconds(3.0f);
    ASSERT_EQ(Earned(), 282);
    // Log, window changes and coin bursts are noted only once the plain reward has run its course,
    // so any difference afterwards comes from the late callback.
    engine::LogCapture log;
    const size_t windowChanges = trace.Of("window").size();
    const size_t coinBursts = CoinsFlown();
    held();
    StepSeconds(3.0f);
    EXPECT_EQ(Earned(), 282);
    EXPECT_EQ(CoinsFlown(), coinBursts);
    EXPECT_EQ(trace.Of("window").size(), windowChanges) << "no second Continue";
    EXPECT_EQ(CurrentScreen(), menuScreen);
    EXPECT_TRUE(log.Contains("after the reward was taken"));
}

TEST_F(WinScene, WithoutMoneyTheWindowStillLeadsOn) {
    engine::LogCapture log;
    // Destroyed before Won(), whose own check for the currency then takes 0 as the baseline. The
    // test looks only at the screen and the log, since there is no balance left to compare.
    level->engine.DestroyImmediate(moneyObject);
    Won(3, Results(100, 92, 90));
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));
    StepSeconds(1.0f);
    EXPECT_EQ(CurrentScreen(), menuScreen);
    EXPECT_TRUE(log.Contains("no money currency"));
}

// ---------------------------------------------------------------- the lose window

class LoseScene : public ResultScene {
protected:
    // Fails cup `_cup` by pouring nothing but syrup, the earlier cups counted as passed, and waits for
    // the lose window.
    void Lose(int _cup) {
        for (int i = 0; i < _cup; ++i) gm->completedLevelsData[static_cast<size_t>(i)].percent = 95;
        gm->indexCurrentSublevel = _cup;
        // Waits for the cup to come into play. The frame limits here and on the pour make a round
        // that never starts or never ends fail the assertion after the loop instead of hanging the
        // test.
        for (int frame = 0; frame < 100 && !gm->isGame; ++frame) Step();
        ASSERT_TRUE(gm->isGame);
        gm->SetIsTapSyrup(true);
        for (int frame = 0; frame < 400 && gm->isGame; ++frame) Step();
        gm->SetIsTapSyrup(false);
        ASSERT_FALSE(gm->isGame);
        // The pour must really have missed the pass mark; otherwise the round would lead on and no
        // lose window would open.
        ASSERT_LT(gm->completedLevelsData[static_cast<size_t>(_cup)].percent, gm->percentForComplete);
        StepSeconds(1.5f);
        ASSERT_TRUE(parts.loseObject->activeSelf());
        ASSERT_EQ(OpenWindows(), 1);
        // The percent that syrup alone earns is measured rather than written down, so the tests
        // build their expectations from it. The baselines are taken last, so the lost cup's own
        // start isn't counted.
        lostPercent = gm->completedLevelsData[static_cast<size_t>(_cup)].percent;
        startMoney = money->CurrentValue();
        cupStarts = trace.Of("cup-start").size();
    }
    size_t CupsStarted() const { return trace.Of("cup-start").size() - cupStarts; }

    int lostPercent = 0;
    int startMoney = 0;
    size_t cupStarts = 0;
};

TEST_F(LoseScene, CardShowsTheLostCupAndTheUnplayedOne) {
    Lose(1);
    const FinishWindowAnimation* card = parts.loseAnimation;
    EXPECT_EQ(card->percentCups[0]->text, "95%");
    EXPECT_EQ(card->percentCups[1]->text, std::to_string(lostPercent) + "%");
    EXPECT_EQ(card->percentCups[2]->text, "close");
    EXPECT_TRUE(card->emptyCups[2]->activeSelf());
    // The unplayed third cup adds nothing: a lost cup of, say, 20 percent would give 95 + 20 =
    // 115.
    EXPECT_EQ(card->TotalMoney(), 95 + lostPercent);
}

TEST_F(LoseScene, SkipWithoutTheRewardChangesNothing) {
    Lose(0);
    rewardEarned = false;
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    StepSeconds(3.0f);
    EXPECT_EQ(AnalyticsEvents().back(), "Skip");
    EXPECT_EQ(rewardedRequests, 1);
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(gm->completedLevelsData[0].percent, lostPercent);
    EXPECT_EQ(CupsStarted(), 0u);
}

TEST_F(LoseScene, SkipAfterTheRewardCountsTheCupAndPlaysOn) {
    Lose(0);
    rewardEarned = true;
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    // The cup is raised to 100 and the window closed within the tap, before any step; only hiding
    // the object and starting the next cup need the time that follows.
    EXPECT_EQ(gm->completedLevelsData[0].percent, 100);
    EXPECT_EQ(OpenWindows(), 0);
    StepSeconds(3.0f);
    EXPECT_FALSE(parts.loseObject->activeSelf());
    EXPECT_EQ(CupsStarted(), 1u) << "the next cup";
    EXPECT_TRUE(gm->isGame);
    EXPECT_EQ(gm->indexCurrentSublevel, 1);
    EXPECT_FALSE(parts.winObject->activeSelf());
}

TEST_F(LoseScene, SkipOfTheThirdCupWinsWithItCountedAsHundred) {
    // Read before the round is lost, because the skip turns the loss into a win and moves the
    // index on.
    const int level = gm->IndexCurrentLevel();
    Lose(2);
    rewardEarned = true;
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    StepSeconds(1.5f);
    EXPECT_TRUE(parts.winObject->activeSelf()) << "the win window follows";
    EXPECT_EQ(gm->IndexCurrentLevel(), level + 1);
    EXPECT_EQ(parts.winWindow->RewardMoney(), 95 + 95 + 100);
    EXPECT_EQ(parts.winWindow->rewardView->text, "290");
    EXPECT_EQ(parts.winAnimation->percentCups[2]->text, "100%");
    EXPECT_EQ(parts.winAnimation->TotalMoney(), 290);
}

TEST_F(LoseScene, MenuGivesTheLevelUpWithoutPay) {
    const int level = gm->IndexCurrentLevel();
    Lose(1);
    // An advert would pay if asked for, so the zero rewarded requests below show that the menu
    // button never asks.
    rewardEarned = true;
    ASSERT_TRUE(Click(MainLayout::kButtonLoseMenu));
    EXPECT_EQ(AnalyticsEvents().back(), "LoseReward");
    const auto ads = game_test::InterstitialRequests();
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]["instant"], false);
    EXPECT_EQ(rewardedRequests, 0);
    StepSeconds(2.0f);
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(CurrentScreen(), menuScreen);
    EXPECT_TRUE(CameraAtMenu());
    EXPECT_EQ(money->CurrentValue(), startMoney);
    EXPECT_EQ(gm->IndexCurrentLevel(), level);
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("CurrentLevel", 1), level);
    EXPECT_EQ(gm->indexCurrentSublevel, 0) << "replayed from its first cup";
    EXPECT_EQ(CupsStarted(), 0u);
}

// A skip reward reported after the window was answered changes nothing: after the menu, or after
// the reward of an earlier skip press (both adverts paying in one frame).
struct LateSkipCase {
    const char* name;
    bool menuFirst;  // else a first skip reward answers the window
    int cup;         // the lost cup
};
std::ostream& operator<<(std::ostream& _os, const LateSkipCase& _c) { return _os << _c.name; }

class LateSkip : public LoseScene, public ::testing::WithParamInterface<LateSkipCase> {};

TEST_P(LateSkip, RewardIsIgnored) {
    const LateSkipCase& c = GetParam();
    // A list rather than a single callback, because two skip presses can be waiting for their
    // rewards at the same time.
    std::vector<std::function<void()>> held;
    AdsManager::SetRewardedHookForTests([&](std::function<void()> _reward) { held.push_back(std::move(_reward)); });
    const int level = gm->IndexCurrentLevel();
    Lose(c.cup);
    engine::LogCapture log;
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    if (c.menuFirst) {
        ASSERT_TRUE(Click(MainLayout::kButtonLoseMenu));
        StepSeconds(1.0f);
    } else {
        // The first reward is still held back, so the window is open and takes a second press.
        // Running held[0] then answers the window, which makes held[1] the late one.
        ASSERT_TRUE(Click(MainLayout::kButtonSkip));
        ASSERT_EQ(held.size(), 2u);
        held[0]();
    }
    // The last callback is the late one in both cases: the only one after the menu, the second
    // after two skip presses.
    held.back()();
    StepSeconds(3.0f);
    const bool skipped = !c.menuFirst;
    const bool lastCup = c.cup == 2;
    EXPECT_EQ(gm->completedLevelsData[static_cast<size_t>(c.cup)].percent, skipped ? 100 : lostPercent);
    // Skipping cup 2 wins the level, so the index rises by exactly 1 and no further cup starts;
    // skipping cup 0 leaves the level alone and starts one cup. A late reward that got through
    // would raise one of these counts again.
    EXPECT_EQ(gm->IndexCurrentLevel(), level + (skipped && lastCup ? 1 : 0)) << "a skipped last cup wins once";
    EXPECT_EQ(CupsStarted(), skipped && !lastCup ? 1u : 0u) << "the skip counted once";
    EXPECT_EQ(log.Count("after the window was answered"), 1u) << "the late reward is refused, and said so";
    if (c.menuFirst) {
        EXPECT_EQ(CurrentScreen(), menuScreen);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LateSkip,
                         ::testing::Values(LateSkipCase{"AfterTheMenu", true, 0},
                                           LateSkipCase{"AfterAFirstSkipReward", false, 0},
                                           LateSkipCase{"AfterAFirstSkipRewardOfTheLastCup", false, 2}),
                         [](const ::testing::TestParamInfo<LateSkipCase>& _info) { return std::string(_info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- the built windows

void CollectTexts(engine::GameObject* _go, std::vector<engine::Text*>& _out) {
    // Appends without clearing, so the labels of several windows gather in one list. It walks the
    // children by index and so doesn't depend on their being shown.
    if (auto* t = _go->GetComponent<engine::Text>()) _out.push_back(t);
    for (int i = 0; i < _go->childCount(); ++i) CollectTexts(_go->GetChild(i), _out);
}

// Hidden with their group; the buttons a script taps are there by name; every label with words
// carries both languages, and the labels the windows write themselves carry none (a translation
// applied on the first showing would overwrite the reward written just before).
TEST_F(ResultScene, BuiltWindowsAreHiddenNamedAndTranslated) {
    for (engine::GameObject* w : {parts.completeObject, parts.winObject, parts.loseObject}) {
        EXPECT_FALSE(w->activeSelf()) << w->Name();
        EXPECT_NE(w->GetComponent<engine::CanvasGroup>(), nullptr) << w->Name();
    }
    const std::pair<engine::GameObject*, const char*> buttons[] = {{parts.winObject, MainLayout::kButtonGetMoney},
                                                                   {parts.winObject, MainLayout::kButtonGetMoneyX2},
                                                                   {parts.loseObject, MainLayout::kButtonSkip},
                                                                   {parts.loseObject, MainLayout::kButtonLoseMenu}};
    for (const auto& [window, name] : buttons) {
        engine::GameObject* b = window->FindChild(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_NE(b->GetComponent<engine::Button>(), nullptr) << name;
    }

    // Labels whose text is set by code. The percent labels of the two cards belong with them but
    // are matched separately below, as they sit in a list on each card.
    const std::vector<const engine::Text*> written = {
        parts.winWindow->rewardView.Get(),
        parts.winWindow->rewardX2View.Get(),
        parts.winAnimation->totalView.Get(),
        parts.loseAnimation->totalView.Get(),
        parts.completeWindow->barView->currentPercentText.Get(),
        parts.completeWindow->barView->targetPercentText.Get(),
    };
    std::vector<engine::Text*> texts;
    for (engine::GameObject* w : {parts.completeObject, parts.winObject, parts.loseObject}) CollectTexts(w, texts);
    int translated = 0;
    for (engine::Text* t : texts) {
        const auto* loc = t->gameObject().GetComponent<Localizations>();
        // Compares the component itself, not its text, so a label with the same words elsewhere
        // still needs its translation.
        bool byCode = std::find(written.begin(), written.end(), t) != written.end();
        for (const FinishWindowAnimation* card : {parts.winAnimation, parts.loseAnimation})
            for (const auto& label : card->percentCups) byCode = byCode || label.Get() == t;
        SCOPED_TRACE(t->gameObject().Path());
        if (byCode) {
            EXPECT_EQ(loc, nullptr);
        } else {
            ASSERT_NE(loc, nullptr);
            EXPECT_FALSE(loc->rusText.empty());
            EXPECT_FALSE(loc->engText.empty());
            ++translated;
        }
    }
    // A lower bound, so that the loop can't pass merely because few or no labels were collected.
    EXPECT_GE(translated, 12);
}

}  // namespace
