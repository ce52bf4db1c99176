#include "app/runner/Bot.h"

#include "app/runner/GameLookup.h"
#include "app/runner/InputDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "framework/ui/UIManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"
#include "framework/currency/CurrencyManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "progression/shop/ShopManager.h"
#include "screens/LoseWindow.h"
#include "screens/MenuScreen.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace cafe {

Bot::Bot(engine::Engine& engine, InputDriver& input, BotOptions options)
    : engine_(engine), input_(input), options_(options) {
    options_.skill = std::clamp(options_.skill, 0.0f, 1.0f);
}

const char* Bot::ButtonName(int kind) {
    static const char* names[] = {"button_milk", "button_coffee", "button_syrup"};
    return names[kind];
}

int Bot::KindOf(const GameManager& gm, int id) const {
    if (id == GameManager::kCoffeeId) return Coffee;
    const GameManager::LayerView* view = gm.FindLayer(id);
    if (view && view->typeDrink == GameManager::EnTypeDrink::SYRUP) return Syrup;
    if (view && view->typeDrink == GameManager::EnTypeDrink::COFFEE) return Coffee;
    return Milk;
}

void Bot::Hold(int kind, bool held) {
    if (held_[kind] == held) return;
    bool ok = held ? input_.Down(ButtonName(kind)) : input_.Up(ButtonName(kind));
    if (ok) held_[kind] = held;
}

void Bot::ReleaseAll() {
    for (int k = 0; k < 3; ++k) Hold(k, false);
}

float Bot::ErrorPercent() {
    if (options_.skill >= 1.0f) return 0.0f;
    return (1.0f - options_.skill) * 12.0f * engine::Random::Range(-1.0f, 1.0f);
}

bool Bot::QuotaReached() const {
    return options_.days > 0 ? daysPlayed_ >= options_.days : levelsWon_ >= options_.levels;
}

bool Bot::Done() const {
    return QuotaReached() && shoppingSince_ < 0 && doneAt_ >= 0 && engine_.time().time >= doneAt_;
}

void Bot::EndDay(bool won, double now) {
    if (won) {
        ++levelsWon_;
        plannedBoundary_ = -1;
    }
    ++daysPlayed_;
    // The coins fly for about a second and a half before the counter has them all.
    if (QuotaReached()) doneAt_ = now + 2.0;
    if (QuotaReached() && options_.days > 0) shoppingSince_ = now;
}

bool Bot::Affordable(int cost, int money) const {
    return cost >= 0 && static_cast<double>(cost) * options_.spendFactor <= static_cast<double>(money);
}

void Bot::BeforeFrame() {
    if (Done()) {
        ReleaseAll();
        return;
    }
    GameManager* gm = FindGameManager(engine_, gm_);
    if (!gm) return;
    if (WatchAdvert()) {
        ReleaseAll();
        return;
    }
    // The window the advert was asked on has gone: it paid (or skipped the cup) and went on.
    if (adStep_ != AdStep::None) {
        engine::GameObject* win = gm->winWindow.Get();
        LoseWindow* lose = gm->loseWindow.Get();
        const bool stillShown = adWindow_ == kWinWindow ? win && win->activeInHierarchy()
                                                        : lose && lose->gameObject().activeInHierarchy();
        if (!stillShown) {
            if (adWindow_ == kWinWindow && adStep_ != AdStep::Asked) EndDay(true, engine_.time().time);
            ForgetAdvert();
            idleSince_ = -1;
        }
    }
    // A window over the game (the complete window) takes the touches: wait for it, as a player would.
    const bool windowOpen = Brelk::UI::UIManager::Instance()->GetCountWindowInStack() > 0;
    const bool onGame = Brelk::UI::UIManager::Instance()->CurrentScreen() == gm->gameScreen.Get();
    if (gm->isGame && !windowOpen && onGame && !QuotaReached()) {
        idleSince_ = -1;
        if (gm->IsTutorialCup()) PourTutorial(*gm);
        else Pour(*gm);
    } else {
        ReleaseAll();
        HandleIdle(*gm);
    }
}

void Bot::PourTutorial(GameManager& gm) {
    const long frame = static_cast<long>(engine_.time().frameCount);
    const size_t remaining = gm.RemainingLayers().size();
    if (held_[0] || held_[1] || held_[2]) {
        // Hold what the hands showed until that layer is poured; then look at the hands again.
        if (remaining != tutorialLayers_) {
            ReleaseAll();
            waitUntilFrame_ = frame + 2;
            return;
        }
        // A press the game did not take (the screen was still fading in): lift and look again.
        const bool taken[3] = {gm.IsTapMilk(), gm.IsTapCoffee(), gm.IsTapSyrup()};
        for (int k = 0; k < 3; ++k) {
            if (held_[k] && !taken[k]) {
                if (++unanswered_[k] > latencyFrames_ + 4) {
                    ReleaseAll();
                    unanswered_[0] = unanswered_[1] = unanswered_[2] = 0;
                    waitUntilFrame_ = frame + 2;
                    return;
                }
            } else {
                unanswered_[k] = 0;
            }
        }
        return;
    }
    if (frame < waitUntilFrame_) return;
    // The hands show only while nothing is held: press what each one points at.
    engine::EventSystem* events = engine::EventSystem::Current();
    bool want[3] = {false, false, false};
    bool any = false;
    for (const auto& hand : TutorialManager::Instance()->hands) {
        engine::RectTransform* rect = hand.Get();
        if (!rect || !rect->gameObject().activeInHierarchy() || !events) continue;
        engine::GameObject* under = events->RaycastUI(rect->PixelRect().center());
        if (!under) continue;
        const std::string& name = under->Name();
        if (name.rfind("shelf_", 0) == 0) {
            if (!input_.CanPress(name)) return;  // the last window still fading over the shelf
            if (!input_.Click(name)) engine::Log::Warning("bot: cannot tap {}", name);
            waitUntilFrame_ = frame + 45;  // the bottles change places
            return;
        }
        for (int k = 0; k < 3; ++k)
            if (name == std::string("ui_") + ButtonName(k)) want[k] = any = true;
    }
    if (!any) return;
    for (int k = 0; k < 3; ++k) Hold(k, want[k]);
    tutorialLayers_ = remaining;
}

void Bot::Pour(GameManager& gm) {
    CoffeeController* target = gm.targetCoffee.Get();
    BottleManager* rack = gm.bottleManager.Get();
    if (!target || !rack) return;
    const auto& layers = target->CoffeeLayers();
    // No target (the level was left for the menu under the bot, the next cup not made yet): lift
    // every finger and wait; the menu, or the next cup, is picked up from there.
    if (layers.empty()) {
        ReleaseAll();
        plannedBoundary_ = -1;
        pressFrame_ = -1;
        return;
    }
    const long frame = static_cast<long>(engine_.time().frameCount);
    if (frame < waitUntilFrame_) return;

    const float perFrame = gm.bottlingSpeed * engine_.time().unscaledDeltaTime * engine_.time().timeScale;
    const float poured = gm.inputPercent;
    // Measure how many frames the game takes to respond to a press.
    // The shortest response seen counts: a longer one means something (a bottle on the move) was in
    // the way, not that the game is slower.
    if (pressFrame_ >= 0 && poured > 0.0f) {
        latencyFrames_ = std::min(latencyFrames_, static_cast<int>(std::clamp<long>(frame - pressFrame_ - 1, 0, 3)));
        pressFrame_ = -1;
    }
    // Where the pour will be when input fed now takes effect.
    const float ahead = poured + perFrame * static_cast<float>(latencyFrames_ + 1);

    const CoffeeController::CoffeeLayer* now = nullptr;
    const CoffeeController::CoffeeLayer* next = nullptr;
    for (size_t i = 0; i < layers.size(); ++i) {
        const auto& l = layers[i];
        if (ahead < static_cast<float>(l.endPercent) + (plannedBoundary_ == l.endPercent ? plannedError_ : 0.0f)) {
            now = &l;
            if (i + 1 < layers.size()) next = &layers[i + 1];
            break;
        }
    }
    if (!now) now = &layers.back();
    if (plannedBoundary_ != now->endPercent) {
        plannedBoundary_ = now->endPercent;
        plannedError_ = ErrorPercent();
    }

    bool want[3] = {false, false, false};
    int wantMilk = -1, wantSyrup = -1;
    for (int id : now->Ids()) {
        int kind = KindOf(gm, id);
        want[kind] = true;
        if (kind == Milk) wantMilk = id;
        if (kind == Syrup) wantSyrup = id;
    }

    // A shelf drink must be in pouring position first: lift every finger, then tap its shelf button.
    auto swapTo = [&](int kind, int id) -> bool {
        const bool isMilk = kind == Milk;
        int current = isMilk ? rack->MilkId() : rack->SyrupId();
        if (id < 0 || current == id) return false;
        if (isMilk ? rack->BlockSelectMilk() : rack->BlockSelectSyrup()) return true;
        const IdList& shelf = isMilk ? gm.MilkLevelIds() : gm.SyrupLevelIds();
        auto it = std::find(shelf.begin(), shelf.end(), id);
        if (it == shelf.end()) return false;
        if (held_[kind]) {
            Hold(kind, false);
            return true;
        }
        std::string button = std::string(isMilk ? "shelf_milk_" : "shelf_syrup_") + std::to_string(it - shelf.begin());
        if (!input_.CanPress(button)) return true;  // covered for now (a window fading out): try next frame
        if (!input_.Click(button)) engine::Log::Warning("bot: cannot tap {}", button);
        waitUntilFrame_ = frame + 2;
        pressFrame_ = -1;
        return true;
    };
    if (swapTo(Milk, wantMilk) || swapTo(Syrup, wantSyrup)) {
        for (int k = 0; k < 3; ++k)
            if (!want[k]) Hold(k, false);
        return;
    }
    // Get the next layer's shelf bottle ready while this layer does not use that kind.
    if (next) {
        for (int id : next->Ids()) {
            int kind = KindOf(gm, id);
            if (kind != Coffee && !want[kind] && !held_[kind]) swapTo(kind, id);
        }
    }

    // A press the game did not take (the finger landed while something covered the button): lift the
    // finger and press again.
    const bool taken[3] = {gm.IsTapMilk(), gm.IsTapCoffee(), gm.IsTapSyrup()};
    for (int k = 0; k < 3; ++k) {
        if (held_[k] && !taken[k]) {
            if (++unanswered_[k] > latencyFrames_ + 4) {
                Hold(k, false);
                unanswered_[k] = 0;
                return;
            }
        } else {
            unanswered_[k] = 0;
        }
    }
    const bool wasIdle = !held_[0] && !held_[1] && !held_[2];
    for (int k = 0; k < 3; ++k) Hold(k, want[k]);
    if (wasIdle && (held_[0] || held_[1] || held_[2]) && pressFrame_ < 0 && poured <= 0.0f) pressFrame_ = frame;
}

bool Bot::SpendOnTheRoom() {
    MenuScreen* menu = engine_.FindFirstActive<MenuScreen>();
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    if (!menu || !money) return false;
    // The price a player reads on the button, against the money in the counter.
    const std::pair<engine::Ref<SpawnerImprovementObjects>, const char*> lines[] = {
        {menu->improveFurniture, "button_improve_furniture"}, {menu->improveStikers, "button_improve_stikers"}};
    for (const auto& [line, button] : lines) {
        SpawnerImprovementObjects* l = line.Get();
        if (!l || l->IsComplete() || !Affordable(l->NextCost(), money->Value())) continue;
        if (Tap(button)) return true;
    }
    return false;
}

bool Bot::SpendInTheShop(bool onMenu, bool inShop) {
    ShopManager* shop = engine_.FindFirstActive<ShopManager>();
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    if (!shop || !money) return false;
    const int cost = shop->NextCost();  // -1 once every design is open
    const bool affordable = Affordable(cost, money->Value());
    if (onMenu) return affordable && Tap("button_cup_shop");
    if (!inShop) return false;
    if (shop->IsAnimating()) return true;  // the roulette picks the design; watch it
    if (affordable && Tap("button_buy_cup")) return true;
    return Tap("button_back_cup_shop");
}

bool Bot::WatchAdvert() {
    engine::AdNetwork* network = engine_.FindSystem<engine::AdNetwork>();
    if (!network) return false;
    network->OnScreen(shownAds_);
    for (const engine::PresentedAd& ad : shownAds_) {
        if (ad.format == engine::AdFormat::Banner) continue;
        if (adStep_ == AdStep::Asked) adStep_ = AdStep::Watching;
        if (network->settings.viewer == engine::AdNetworkSettings::Viewer::Person) {
            const bool over = ad.format == engine::AdFormat::Rewarded ? ad.elapsed + 1e-6 >= ad.length : ad.closeAvailable;
            if (over && ad.closeAvailable) network->Close(ad.id);
        }
        return true;
    }
    if (adStep_ == AdStep::Watching) {
        adStep_ = AdStep::Ended;
        adEndedAt_ = engine_.time().time;
    }
    return false;
}

bool Bot::AdvertGaveUp(const char* adButton, int window, double now) {
    if (adStep_ == AdStep::None || adWindow_ != window) {
        ForgetAdvert();
        if (!Tap(adButton)) return true;  // no such button here: the plain way
        adStep_ = AdStep::Asked;
        adWindow_ = window;
        adAskedAt_ = now;
        return false;
    }
    if (adStep_ == AdStep::Asked) return now - adAskedAt_ >= kAdPatience;
    if (adStep_ == AdStep::Ended) return now - adEndedAt_ >= kAfterAdvert;
    return false;
}

void Bot::ForgetAdvert() {
    adStep_ = AdStep::None;
    adWindow_ = kNoWindow;
    adAskedAt_ = adEndedAt_ = -1;
}

engine::GameObject* Bot::ConsentWindow() {
    if (engine::GameObject* known = consent_.Get()) return known;
    for (const auto& shown : Brelk::UI::UIManager::Instance()->WindowStack())
        if (engine::GameObject* window = shown.Get(); window && window->Name() == "window_consent") {
            consent_ = engine::Ref<engine::GameObject>(window);
            return window;
        }
    return nullptr;
}

bool Bot::Tap(const char* name) {
    engine::GameObject* go = engine_.Find(name);
    if (!go || !go->activeInHierarchy() || !input_.CanPress(name)) return false;
    return input_.Click(name);
}

void Bot::HandleIdle(GameManager& gm) {
    const double now = engine_.time().time;
    if (idleSince_ < 0) idleSince_ = now;
    const double waited = now - idleSince_;
    engine::GameObject* winWindow = gm.winWindow.Get();
    LoseWindow* loseWindow = gm.loseWindow.Get();
    const bool winShown = winWindow && winWindow->activeInHierarchy();
    const bool loseShown = loseWindow && loseWindow->gameObject().activeInHierarchy();
    engine::GameObject* screen = Brelk::UI::UIManager::Instance()->CurrentScreen();
    const bool onMenu = screen && screen->Name() == "screen_menu";
    const bool inShop = screen && screen->Name() == "screen_cup_shop";
    const bool windowOpen = Brelk::UI::UIManager::Instance()->GetCountWindowInStack() > 0;

    // The consent window of a first start comes before anything else: answered a moment after it is up.
    if (engine::GameObject* consent = ConsentWindow(); consent && consent->activeInHierarchy()) {
        if (waited >= 0.8 && Tap("button_consent_personalised")) idleSince_ = -1;
        return;
    }
    // React like a player: a moment after a window is up, once its counters have run.
    if (winShown && waited >= 2.5) {
        if (!AdvertGaveUp("button_get_money_x2", kWinWindow, now)) return;
        if (Tap("button_get_money")) {
            ForgetAdvert();
            idleSince_ = -1;
            EndDay(true, now);
        }
    } else if (loseShown && waited >= 2.0) {
        if (!AdvertGaveUp("button_skip", kLoseWindow, now)) return;
        if (Tap("button_lose_menu")) {
            ForgetAdvert();
            idleSince_ = -1;
            EndDay(false, now);
        }
    } else if ((onMenu || inShop) && !windowOpen && waited >= 1.0 && (!QuotaReached() || shoppingSince_ >= 0)) {
        if (now < nextPurchaseAt_) return;
        if (onMenu && SpendOnTheRoom()) {
            nextPurchaseAt_ = now + 0.5;
            return;
        }
        if (SpendInTheShop(onMenu, inShop)) {
            nextPurchaseAt_ = now + 0.5;
            return;
        }
        if (!onMenu) return;
        if (shoppingSince_ >= 0) {
            // Nothing more to buy: the player closes the game.
            shoppingSince_ = -1;
            doneAt_ = std::max(doneAt_, now + 0.5);
            return;
        }
        if (Tap("button_start")) {
            idleSince_ = -1;
            plannedBoundary_ = -1;
        }
    } else if (shoppingSince_ >= 0 && !onMenu && !inShop && now - shoppingSince_ > kShoppingWait) {
        shoppingSince_ = -1;  // the next level began at once (the tutorial's days): no menu to buy on
    } else if (waited >= 30.0 && stuckReported_ < idleSince_) {
        stuckReported_ = now;
        engine::Log::Warning("bot: nothing to press for 30 s (screen {}, {} windows open)",
                             screen ? screen->Name() : std::string("none"),
                             Brelk::UI::UIManager::Instance()->GetCountWindowInStack());
    }
}

}  // namespace cafe
