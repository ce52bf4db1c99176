// The built-in player of `cafe --autoplay N`: looks at the target cup, swaps bottles with the shelf
// buttons, holds the drink buttons through touches for as long as each layer needs, follows the
// tutorial's hands on its first days, and goes on after a won or lost level through the result
// windows' buttons and the menu's start button. It likes money: it asks for the rewarded advert on
// the result windows (double money, skip the cup) and takes the plain way only when none comes.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/AdNetwork.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}
class GameManager;

namespace cafe {

class InputDriver;

struct BotOptions {
    int levels = 1;      // levels to win before the run ends
    float skill = 1.0f;  // 1: releases on time; lower: a random error of up to (1 - skill) x 12 percent
    // When above 0: the run ends after this many days played, won or lost (`levels` then unused),
    // once the bot has bought what it buys on the menu after the last one (as a player does before
    // closing the game).
    int days = 0;
    // Buys a room piece or a cup design once the money is at least this many times its price (1: as
    // soon as it can; more: it saves first).
    float spendFactor = 1.0f;
};

// Bot: drives the game only through InputDriver (fingers on named objects), as a player would. A
// level counts as won when the bot takes its reward; the run is done once the last reward has landed
// in the money counter.
class Bot {
public:
    Bot(engine::Engine& engine, InputDriver& input, BotOptions options);

    // Looks at the game and feeds this frame's input. Call once before each Engine::Step.
    void BeforeFrame();
    bool Done() const;
    int levelsWon() const { return levelsWon_; }
    int daysPlayed() const { return daysPlayed_; }

private:
    enum Kind { Milk = 0, Coffee = 1, Syrup = 2 };
    static const char* ButtonName(int kind);
    int KindOf(const GameManager& gm, int id) const;
    void Pour(GameManager& gm);
    void Hold(int kind, bool held);
    void ReleaseAll();
    void PourTutorial(GameManager& gm);
    void HandleIdle(GameManager& gm);
    // Taps a named button once it is on the screen; false while it is not.
    bool Tap(const char* name);
    // On the menu: buys the next room improvement the money covers, as a player saving nothing
    // would. True when it tapped something.
    bool SpendOnTheRoom();
    // On the menu and in the cup shop: buys new cup designs while the money covers the next one,
    // then goes back to the menu. True while it is busy there.
    bool SpendInTheShop(bool onMenu, bool inShop);
    float ErrorPercent();
    // While a full-screen advert is on the screen the game gets no touches: watches it, closing it
    // only as a person may (an interstitial once its close control shows, a video once it has run to
    // its end) and only when nobody else closes it (the network's viewer is a person). True while one
    // is up.
    bool WatchAdvert();
    // On a result window: true once the rewarded advert asked for has clearly not come (nothing on
    // the screen within kAdPatience seconds, or it ended and the window stayed), so the plain button
    // is the way on. Asks for it first with `adButton`.
    bool AdvertGaveUp(const char* adButton, int window, double now);
    void ForgetAdvert();
    // A level has ended (won: its reward taken; lost: left for the menu) at `now`.
    void EndDay(bool won, double now);
    // Whether the run's levels (or days) are all played.
    bool QuotaReached() const;
    bool Affordable(int cost, int money) const;
    // The consent window once seen: it is shown as one of the interface manager's windows, so it is
    // looked for in their stack rather than by a search of the scene at every idle frame; nullptr
    // until it has been in the stack.
    engine::GameObject* ConsentWindow();

    engine::Engine& engine_;
    InputDriver& input_;
    engine::Ref<GameManager> gm_;
    engine::Ref<engine::GameObject> consent_;
    BotOptions options_;
    bool held_[3] = {false, false, false};
    int levelsWon_ = 0;
    int daysPlayed_ = 0;   // levels ended, won or lost
    double shoppingSince_ = -1;  // the days are played: buying on the menu before the run ends
    static constexpr double kShoppingWait = 8.0;  // seconds for the menu to come after the last day
    double idleSince_ = -1;
    int latencyFrames_ = 2;   // frames between a touch and the pour responding (measured)
    long pressFrame_ = -1;    // frame of the last press from idle, for measuring the latency
    float plannedError_ = 0;  // error (in percent) of the current layer boundary
    int plannedBoundary_ = -1;
    long waitUntilFrame_ = 0; // after a shelf swap, let the bottles settle
    int unanswered_[3] = {0, 0, 0};  // frames a held button has gone without the game taking it
    size_t tutorialLayers_ = 0;      // remaining tutorial layers when the held buttons were pressed
    double doneAt_ = -1;             // when the last reward has landed
    double stuckReported_ = -1;
    double nextPurchaseAt_ = 0;      // purchases are a moment apart, as taps are
    // The rewarded advert asked for on a result window.
    enum class AdStep { None, Asked, Watching, Ended };
    enum { kNoWindow = 0, kWinWindow = 1, kLoseWindow = 2 };
    AdStep adStep_ = AdStep::None;
    std::vector<engine::PresentedAd> shownAds_;  // the adverts on the screen, read every frame
    int adWindow_ = kNoWindow;
    double adAskedAt_ = -1;
    double adEndedAt_ = -1;
    static constexpr double kAdPatience = 3.0;    // seconds to wait for an advert that was asked for
    static constexpr double kAfterAdvert = 1.5;   // seconds for the window to pay once it has ended
};

}  // namespace cafe
