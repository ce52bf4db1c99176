/*
 * Runs a level of up to three cups: it turns held drink buttons into whole percents of liquid,
 * scores the full cup against the target and moves on to the next cup, a win or a loss. Each frame
 * PourStep adds to a running total and hands whole percents to the player's cup, whose finishGame
 * signal leads to CompleteCup. CreateDrink opens a round by setting isGame, and CompleteCup and
 * ClearLevel close it. Cups are taken away by the NextCupAnimation routine, and cupsLeaving holds
 * back CreateDrink until the old cup is gone. A win also stores the next level and the unpaid
 * reward, which Start pays if the window never did.
 */
#include "gameplay/GameManager.h"

#include "framework/access/Options.h"

#include "framework/audio/AudioManager.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/MachineController.h"
#include "gameplay/TrayController.h"
#include "gameplay/TutorialManager.h"
#include "progression/shop/ShopManager.h"
#include "screens/CompleteWindow.h"
#include "screens/FinishWindowAnimation.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

#if __has_include("engine/audio/AudioSource.h")
#include "engine/audio/AudioSource.h"
// With the header present PourStep keeps the source that Play returns, so StopPouringSound can
// destroy it.
#define CAFE_GM_HAS_AUDIO_SOURCE 1
#else
// Without the header the pouring sound is still started but no reference is kept, so
// StopPouringSound only clears its flag.
#define CAFE_GM_HAS_AUDIO_SOURCE 0
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

engine::TweenSystem& Tweens() { return engine::Engine::Get().GetOrAddSystem<engine::TweenSystem>(); }

nlohmann::json LayersJson(const std::vector<CoffeeController::CoffeeLayer>& _layers) {
    // Starting from array() makes a cup with no layers trace as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& l : _layers) out.push_back({{"ids", l.Ids()}, {"start", l.startPercent}, {"end", l.endPercent}});
    return out;
}

// The result window's animation sits on the window object or below it.
FinishWindowAnimation* FinishAnimationOf(engine::GameObject* _window) {
    return _window ? _window->GetComponentInChildren<FinishWindowAnimation>(true) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- comparison and catalogue

bool GameManager::EqualsLists(const IdList& _first, const IdList& _second) {
    // The order of the ids does not matter: {0, 3} equals {3, 0}. The size test comes first
    // because {0} would otherwise equal {0, 3}.
    if (_first.size() != _second.size()) return false;
    for (int id : _first)
        if (std::find(_second.begin(), _second.end(), id) == _second.end()) return false;
    return true;
}

const GameManager::LayerView* GameManager::FindLayer(int _id) const {
    // A drink id is its index in the catalogue, so the -1 of an empty rack place fails the range
    // test as well.
    if (_id >= 0 && _id < static_cast<int>(layers.size())) return &layers[static_cast<size_t>(_id)];
    engine::Log::Warning("GameManager: drink id {} is outside the catalogue of {} drinks; drawn as none", _id,
                         layers.size());
    return nullptr;
}

engine::Color GameManager::DrinkColor(int _id) const {
    const LayerView* entry = FindLayer(_id);
    return entry ? entry->bottleView.color : engine::Color::White();
}

int GameManager::SublevelCount() const {
    if (countSublevelsInLevel >= 1 && countSublevelsInLevel <= kMaxSublevels) return countSublevelsInLevel;
    // The results list has room for three cups only; more would index past it.
    if (warnedSublevels != countSublevelsInLevel) {
        engine::Log::Warning("GameManager: countSublevelsInLevel {} is outside 1..{}; the level has {} cups",
                             countSublevelsInLevel, kMaxSublevels, countSublevelsInLevel < 1 ? 1 : kMaxSublevels);
        // Remembers the reported value, so repeated calls with the same setting do not fill the
        // log.
        warnedSublevels = countSublevelsInLevel;
    }
    // Clamps to the nearest end: -2 gives 1 cup and 5 gives 3.
    return countSublevelsInLevel < 1 ? 1 : kMaxSublevels;
}

// ---------------------------------------------------------------- start-up and the frame

void GameManager::Start() {
    if (CoffeeController* cup = currentCoffee.Get()) {
        // The cup itself says when it is full; PourStep never checks for that, so without this
        // subscription a full cup would not be scored.
        cup->finishGame.Subscribe(*this, [this] { CompleteCup(); });
    } else {
        engine::Log::Warning("GameManager: no player's cup (currentCoffee); nothing can be poured");
    }
    // Called only for its warning, so a bad cup count shows in the log at start-up and not first
    // when a cup is scored.
    SublevelCount();

    // Levels count from 1; a stored value that is no level reads as the nearest one (or 1).
    indexCurrentLevel = Brelk::Save::SaveManager::GetKeyChecked("CurrentLevel", 1, "GameManager", 1);
    levelRead = true;
    PayUnpaidReward();
    if (onLevelChange.HasSubscribers()) onLevelChange.Raise(indexCurrentLevel);
    // The result entries must exist before the first cup is scored: CompleteCup writes by index
    // and drops a score that has no entry.
    ClearCompletedLevelsData();
    CreateDrink();

    if (CameraController* cam = cameraController.Get()) cam->MoveToGame();
    Brelk::UI::UIManager::ShowScreen(gameScreen.Get());
    if (Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money())
        if (Brelk::Currency::CurrencyAnimation* coins = money->currencyAnimation.Get())
            coins->OnFinishFlyViewCurrency.Subscribe(*this, [] { Brelk::Vibrate::VibrateManager::VibratePop(); });
    Brelk::Audio::AudioManager::PlayLoop("Background");
}

void GameManager::Update() { PourStep(); }

// Reads the top plane, which marks the liquid's surface, and falls back to the cup's own height,
// or to 0 without a cup.
float GameManager::PouringHeight() const {
    CoffeeController* cup = currentCoffee.Get();
    if (!cup) return 0.0f;
    if (engine::GameObject* plane = cup->topPlane.Get()) return plane->transform().position().y;
    return cup->transform().position().y;
}

// Stops the sound by destroying its source component. The flag also tells PourStep that the stream
// is showing, so clearing it makes the next held frame start both again.
void GameManager::StopPouringSound() {
    isPlayingSound = false;
    if (engine::Component* source = pouringSource.Get()) engine().Destroy(source);
    pouringSource = nullptr;
}

// inputPercent is the exact amount poured so far and lastInputPercent the whole percents already
// settled; the difference is still owed to the cup. Both only make sense together.
void GameManager::PourStep() {
    if (!isGame) {
        // Only the sound is stopped here, because CompleteCup and ClearLevel hide the stream
        // themselves when they end the round.
        if (isPlayingSound) StopPouringSound();
        return;
    }
    BottleManager* rack = bottleManager.Get();
    const int milkId = rack ? rack->MilkId() : -1;
    const int coffeeId = rack ? rack->CoffeeId() : kCoffeeId;
    const int syrupId = rack ? rack->SyrupId() : -1;
    MachineController* machine = machineController.Get();

    // Milk and syrup count as held only when the rack has one in place (-1 is none); coffee needs
    // no such test.
    const bool held = (isTapMilk && milkId != -1) || isTapCoffee || (isTapSyrup && syrupId != -1);
    if (held) {
        // The fixed order milk, coffee, syrup decides the colours below: the first held drink
        // gives the main one.
        int held_ids[3];
        int heldCount = 0;
        if (isTapMilk && milkId != -1) held_ids[heldCount++] = milkId;
        if (isTapCoffee) held_ids[heldCount++] = coffeeId;
        if (isTapSyrup && syrupId != -1) held_ids[heldCount++] = syrupId;
        // A new list only when the held drinks change: the cup keeps the lists it is handed, so an
        // unchanged pour shares the previous frame's list instead of allocating one every frame.
        if (!tapIds || !std::equal(tapIds->begin(), tapIds->end(), held_ids, held_ids + heldCount))
            tapIds = std::make_shared<IdList>(held_ids, held_ids + heldCount);

        // The speed is in percents per second and does not depend on how many drinks are held. At
        // 100, a frame of 0.016 s adds 1.6, so two buttons pour no faster than one.
        inputPercent += engine().time().deltaTime * bottlingSpeed;
        if (machine) machine->SetArrowState(true);

        const engine::Color main = DrinkColor((*tapIds)[0]);
        // A single drink has no second colour, so the stream gets a yellower tint of the main one,
        // with red and green raised by 0.2.
        const engine::Color second = tapIds->size() >= 2
                                         ? DrinkColor((*tapIds)[1])
                                         : engine::Color(main.r + 0.2f, main.g + 0.2f, main.b, main.a + 1.0f);
        const int count = static_cast<int>(tapIds->size());
        const float y = PouringHeight();
        // Covers a second button pressed or released in the middle of a pour. The start of a pour
        // sets the stream again below, whatever the count was last time.
        if (count != lastCountLayers) {
            if (machine) SetStream(*machine, *tapIds, main, second);
            lastCountLayers = count;
        }
        if (!isPlayingSound) {
            if (machine) {
                SetStream(*machine, *tapIds, main, second);
                machine->ShowPouring(y);
            }
            isPlayingSound = true;
#if CAFE_GM_HAS_AUDIO_SOURCE
            pouringSource = engine::Ref<engine::Component>(Brelk::Audio::AudioManager::Play("Pouring"));
#else
            Brelk::Audio::AudioManager::Play("Pouring");
            pouringSource = nullptr;
#endif
        }
        // The surface rises as the cup fills, so the end of the stream has to follow it every
        // frame.
        if (machine) machine->UpdatePouringPosition(y);
    } else {
        if (machine) machine->SetArrowState(false);
        if (isPlayingSound) {
            if (machine) machine->HidePouring();
            StopPouringSound();
        }
    }

    TutorialManager::Instance()->UpdateHandShow(isTutorialCup && !isTapMilk && !isTapCoffee && !isTapSyrup);

    // Waits until more than one whole percent is owed. With 10 settled and 12.6 poured, n is 2, 12
    // becomes settled and the 0.6 stays in inputPercent for later frames. This also runs after the
    // buttons are let go, using the last held list.
    if (inputPercent > static_cast<float>(lastInputPercent) + 1.0f) {
        const int whole = static_cast<int>(std::trunc(inputPercent));
        const int n = whole - lastInputPercent;
        CoffeeController* cup = currentCoffee.Get();
        if (!isTutorialCup) {
            if (cup) cup->AddPercents(tapIds, n);
            lastInputPercent = whole;
        } else if (!remainingLayers.empty() && EqualsLists(*tapIds, remainingLayers.front().Ids())) {
            // A tutorial cup accepts only the drinks of the front layer; that layer shrinks as it
            // is poured and is removed when nothing is left.
            CoffeeController::CoffeeLayer& first = remainingLayers.front();
            const int rem = first.GetPercents();
            // A pour must not run over into the next layer. With n = 5 and 3 left, 3 are added and
            // the other 2 stay owed; the next step tests them against the next layer's drinks.
            if (n > rem) {
                if (cup) cup->AddPercents(tapIds, rem);
                lastInputPercent += rem;
                // Leaves the layer with zero percents, which is what the removal below looks for.
                first.startPercent = first.endPercent;
            } else {
                if (cup) cup->AddPercents(tapIds, n);
                // The layer is used up from its start: 20 to 50 with n = 4 becomes 24 to 50.
                first.startPercent += n;
                lastInputPercent = whole;
            }
            if (!remainingLayers.empty() && remainingLayers.front().GetPercents() == 0)
                remainingLayers.erase(remainingLayers.begin());
        } else {
            // The held drinks do not match the layer, or no layer is left: the owed amount is
            // thrown away, so it cannot pour later once the right button is held.
            inputPercent = static_cast<float>(lastInputPercent);
        }
    }
}

// ---------------------------------------------------------------- cups

void GameManager::ClearCompletedLevelsData() {
    completedLevelsData.clear();
    // Always fills all the entries, even for a level with fewer cups; a fresh entry has the score
    // -1, not played.
    for (int i = 0; i < kMaxSublevels; ++i) completedLevelsData.push_back(TotalLevelData{});
}

void GameManager::CreateDrink() {
    // A cup still leaving for the tray would clear and shrink the new one when it has gone: the new
    // cup is made once the old one is out of the way.
    if (cupsLeaving > 0) {
        // The request is kept and carried out at the end of NextCupAnimation, when the last
        // leaving cup has gone.
        createWhenCupGone = true;
        return;
    }
    // Cleared because this call answers the request; otherwise NextCupAnimation would make a
    // second cup right after its callback made one.
    createWhenCupGone = false;
    if (ShopManager* shop = shopManager.Get()) shop->SetCup();
    if (TutorialManager::Instance()->CheckTutorialCup(indexCurrentLevel, indexCurrentSublevel)) {
        // The layers are copied because PourStep eats them up, while the target cup must keep its
        // own for the scoring.
        remainingLayers.clear();
        if (CoffeeController* target = targetCoffee.Get())
            for (const auto& layer : target->CoffeeLayers()) remainingLayers.push_back(CoffeeController::CoffeeLayer(layer));
        isTutorialCup = true;
    } else {
        CreateDefaultDrink(CountMilksForLevel(indexCurrentLevel), CountSyrupsForLevel(indexCurrentLevel));
        isTutorialCup = false;
    }
    // Reset as a pair: with lastInputPercent left at 100, nothing would reach the new cup until
    // inputPercent had passed 101.
    inputPercent = 0;
    lastInputPercent = 0;
    if (MachineController* machine = machineController.Get()) machine->ShowIndicator(indexCurrentSublevel);
    // Opens the round for PourStep, so it comes after the target, the tutorial layers and the
    // counters are ready.
    isGame = true;
    if (isTutorialCup) TutorialManager::Instance()->UpdateHandPosition();

    engine::EventTrace::Emit("cup-start", [&](nlohmann::json& j) {
        j["level"] = indexCurrentLevel;
        j["cup"] = indexCurrentSublevel;
        j["tutorial"] = isTutorialCup;
        CoffeeController* target = targetCoffee.Get();
        j["target"] = target ? LayersJson(target->CoffeeLayers()) : nlohmann::json::array();
        BottleManager* rack = bottleManager.Get();
        j["rack"] = {{"milk", rack ? rack->MilkId() : -1},
                     {"coffee", rack ? rack->CoffeeId() : -1},
                     {"syrup", rack ? rack->SyrupId() : -1}};
        j["milkShelf"] = *milkLevelIds;
        j["syrupShelf"] = *syrupLevelIds;
    });
}

void GameManager::CompleteCup() {
    // Ends pouring before anything is scored. The buttons are released too, so one still held as
    // the cup filled does not pour once CreateDrink opens the next round.
    isGame = false;
    isTapMilk = isTapCoffee = isTapSyrup = false;
    MachineController* machine = machineController.Get();
    if (machine) {
        machine->HidePouring();
        machine->SetArrowState(false);
    }

    CoffeeController* cup = currentCoffee.Get();
    CoffeeController* targetCup = targetCoffee.Get();
    const std::vector<IdListPtr> current = cup ? cup->GetCoffeeValues() : std::vector<IdListPtr>{};
    const std::vector<IdListPtr> target = targetCup ? targetCup->GetCoffeeValues() : std::vector<IdListPtr>{};
    if (current.size() != target.size())
        // A target that does not cover the cup (bad tutorial data) counts its missing entries as misses.
        engine::Log::Warning("GameManager: the cup has {} entries and the target {}; missing ones do not match",
                             current.size(), target.size());
    // The score is the number of positions where cup and target hold the same drinks: 94 matches
    // give 94. A null entry on either side is a miss.
    int percent = 0;
    for (size_t i = 0; i < current.size() && i < target.size(); ++i)
        if (current[i] && target[i] && EqualsLists(*current[i], *target[i])) ++percent;

    if (indexCurrentSublevel >= 0 && indexCurrentSublevel < static_cast<int>(completedLevelsData.size())) {
        TotalLevelData& entry = completedLevelsData[static_cast<size_t>(indexCurrentSublevel)];
        entry.percent = percent;
        entry.icon = CreateFinalIconDrink(current);
    } else {
        engine::Log::Warning("GameManager: cup index {} has no result entry; its score is not kept", indexCurrentSublevel);
    }
    engine::EventTrace::Emit("cup-scored", [&](nlohmann::json& j) {
        j["level"] = indexCurrentLevel;
        j["cup"] = indexCurrentSublevel;
        j["layers"] = cup ? LayersJson(cup->CoffeeLayers()) : nlohmann::json::array();
        j["percent"] = percent;
    });
    // Moved on before the outcome is chosen: after the third cup the index goes from 2 to 3, which
    // equals SublevelCount() and means a win. SkipCup relies on this too and finds the lost cup at
    // index - 1.
    indexCurrentSublevel += 1;

    // A score equal to percentForComplete passes. A lost cup starts no next one here; SkipCup can
    // carry the level on.
    if (percent < percentForComplete) {
        Brelk::Audio::AudioManager::Play("Fail");
        LoseWindow* lose = loseWindow.Get();
        if (FinishWindowAnimation* anim = FinishAnimationOf(lose ? &lose->gameObject() : nullptr))
            anim->Init(completedLevelsData);
        // Captured as a Ref and not as a pointer, since the window may be destroyed during the
        // second before the callback runs.
        engine::Ref<LoseWindow> loseRef = loseWindow;
        DelayedCall(1.0f, [loseRef] {
            LoseWindow* w = loseRef.Get();
            Brelk::UI::UIManager::ShowWindow(w ? &w->gameObject() : nullptr);
        });
    } else if (indexCurrentSublevel == SublevelCount()) {
        Win();
    } else {
        Brelk::Audio::AudioManager::Play("Luck");
        CompleteWindow* complete = completeWindow.Get();
        if (complete) complete->Init(percent);
        Brelk::UI::UIManager::ShowWindow(complete ? &complete->gameObject() : nullptr);
        // The old cup starts to leave while the window is opening, and the routine's callback then
        // makes the next one.
        NextCup(false);
    }
}

void GameManager::SetStream(MachineController& _machine, const IdList& _ids, const engine::Color& _main,
                            const engine::Color& _second) const {
    _machine.SetColorPouring(_main, _second);
    if (!Brelk::Access::Options::ColourHelp() || _ids.empty()) {
        // Null symbols wipe those of an earlier pour, so switching the help off takes effect the
        // next time the stream is set.
        _machine.SetPatternPouring(nullptr, nullptr);
        return;
    }
    const LayerView* first = FindLayer(_ids[0]);
    const LayerView* second = _ids.size() >= 2 ? FindLayer(_ids[1]) : nullptr;
    _machine.SetPatternPouring(first ? first->drinkIcon : nullptr, second ? second->drinkIcon : nullptr);
}

// Paints one row of pixels per entry of the cup, at most 100, so the icon shows the layers as they
// were poured.
std::shared_ptr<engine::Sprite> GameManager::CreateFinalIconDrink(const std::vector<IdListPtr>& _coffeeValues) const {
    constexpr int kSize = 100;
    constexpr size_t kPoolSize = 16;  // the results of a day, and the windows still showing the last ones
    std::shared_ptr<engine::Sprite> sprite;
    // A count of 1 means only the pool holds the sprite. The texture is checked separately because
    // someone may keep it without the sprite, and painting would then change a picture still in
    // use.
    for (const auto& kept : iconPool)
        if (kept.use_count() == 1 && kept->texture && kept->texture.use_count() == 1 && kept->texture->width() == kSize &&
            kept->texture->height() == kSize) {
            sprite = kept;
            break;
        }
    if (!sprite) {
        sprite = engine::Sprite::Create(std::make_shared<engine::Texture>(kSize, kSize, engine::Color::Clear()), "FinalIconDrink");
        // Once the pool is full a new icon is simply not pooled, and it goes when its last holder
        // lets go.
        if (iconPool.size() < kPoolSize) iconPool.push_back(sprite);
    }
    engine::Texture& texture = *sprite->texture;
    // With the colour-blind help each drink's rows carry its symbol, in tiles of this many pixels.
    constexpr int kSymbolTile = 25;
    const bool help = Brelk::Access::Options::ColourHelp();
    // Draws over a pixel already filled, so it must run after FillRun. The position wraps within a
    // tile: x = 30 is pixel 5 of the second tile, so u = 0.2.
    auto ink = [&](int _y, int _x, int _id) {
        const LayerView* entry = FindLayer(_id);
        const float u = static_cast<float>(_x % kSymbolTile) / kSymbolTile;
        const float v = static_cast<float>(_y % kSymbolTile) / kSymbolTile;
        if (entry && DrinkSymbols::Ink(entry->symbol, u, v)) texture.SetPixel(_x, _y, DrinkSymbols::InkFor(DrinkColor(_id)));
    };
    // Shifts the stripes of mixed rows; it grows by one per mixed row, which is what makes the
    // stripes slant.
    int r = 0;
    int painted = 0;
    for (size_t i = 0; i < _coffeeValues.size() && i < static_cast<size_t>(kSize); ++i) {
        const int y = static_cast<int>(i);
        const IdList* ids = _coffeeValues[i].get();
        const size_t count = ids ? ids->size() : 0;
        if (count == 1) {
            texture.FillRun(y, 0, kSize, DrinkColor((*ids)[0]));
            if (help)
                for (int x = 0; x < kSize; ++x) ink(y, x, (*ids)[0]);
        } else if (count == 2) {
            const engine::Color first = DrinkColor((*ids)[0]);
            const engine::Color second = DrinkColor((*ids)[1]);
            // Diagonal stripes 25 pixels wide: pixel x takes the first drink when (98 - x + r) / 25 is even.
            for (int x = 0; x < kSize;) {
                // With r = 0, pixels 0 to 23 are band 3 (second drink), 24 to 48 band 2 (first),
                // 49 to 73 band 1 and 74 to 99 band 0. At x = 99 the sum is -1, which integer
                // division still rounds to 0.
                const int band = (98 - x + r) / 25;
                int end = x + 1;
                while (end < kSize && (98 - end + r) / 25 == band) ++end;
                // Fills the whole run of one band at once instead of working out the colour for
                // each pixel.
                texture.FillRun(y, x, end, band % 2 == 0 ? first : second);
                if (help)
                    for (int k = x; k < end; ++k) ink(y, k, (*ids)[band % 2 == 0 ? 0 : 1]);
                x = end;
            }
            r = r + 1 > 99 ? 0 : r + 1;
        } else {
            // An entry that is null or has no drinks leaves its row transparent.
            texture.FillRun(y, 0, kSize, engine::Color::Clear());
        }
        painted = y + 1;
    }
    // A reused texture still carries its last picture, so the rows above a cup that is not full
    // must be wiped.
    for (int y = painted; y < kSize; ++y) texture.FillRun(y, 0, kSize, engine::Color::Clear());
    texture.Apply();
    // A pooled sprite may have been changed by its last user, so its name, rectangle and pivot are
    // set again.
    sprite->name = "FinalIconDrink";
    sprite->x = 0;
    sprite->y = 0;
    sprite->width = static_cast<float>(texture.width());
    sprite->height = static_cast<float>(texture.height());
    sprite->pivot = {0.5f, 0.5f};
    return sprite;
}

void GameManager::DelayedCall(float _seconds, std::function<void()> _callback) {
    Tweens().NewSequence().AppendInterval(_seconds).AppendCallback(std::move(_callback)).SetTarget(this);
}

void GameManager::Win() {
    // Reports the level just won, so it has to come before the index is raised below.
    Nimb::AnalyticsEventer::AddLog("ComleteLevel", {{"Number", std::to_string(indexCurrentLevel)}});
    Brelk::Audio::AudioManager::Play("Win");
    engine::GameObject* win = winWindow.Get();
    if (FinishWindowAnimation* anim = FinishAnimationOf(win)) anim->Init(completedLevelsData);
    WinWindow* window = win ? win->GetComponentInChildren<WinWindow>(true) : nullptr;
    // The window gets the results before RewardMoney() is read from it below.
    if (window) window->Init(completedLevelsData);
    engine::Ref<engine::GameObject> winRef = winWindow;
    DelayedCall(1.0f, [winRef] { Brelk::UI::UIManager::ShowWindow(winRef.Get()); });

    // Adding 1 to the largest int would overflow, which is undefined behaviour in C++.
    if (indexCurrentLevel < std::numeric_limits<int>::max())
        indexCurrentLevel += 1;
    else
        engine::Log::Warning("GameManager: level {} is the last one; after a win it is played again", indexCurrentLevel);
    indexCurrentSublevel = 0;
    // The next level and the reward the window is to pay are stored in one frame: a game left at
    // the window finds its reward at the next start.
    KeepUnpaidReward(window ? window->RewardMoney() : 0);
    Brelk::Save::SaveManager::SetKey("CurrentLevel", indexCurrentLevel);
    if (onLevelChange.HasSubscribers()) onLevelChange.Raise(indexCurrentLevel);
    // Only takes the cup away: with no callback, no new cup is made unless CreateDrink was asked
    // for meanwhile.
    StartRoutine(NextCupAnimation(false, nullptr));
}

void GameManager::KeepUnpaidReward(int _amount) {
    // Clamped to 0 to 300 (three cups of 100), the same range PayUnpaidReward accepts when it
    // reads the value back.
    Brelk::Save::SaveManager::SetKey(kUnpaidRewardKey, std::clamp(_amount, 0, kMaxDayReward));
}

void GameManager::ForgetUnpaidReward() {
    // Writes only over an existing key, so a save without a kept reward does not gain one.
    if (Brelk::Save::SaveManager::HasKey(kUnpaidRewardKey)) Brelk::Save::SaveManager::SetKey(kUnpaidRewardKey, 0);
}

int GameManager::PayUnpaidReward() {
    if (!Brelk::Save::SaveManager::HasKey(kUnpaidRewardKey)) return 0;
    const int owed = Brelk::Save::SaveManager::GetKeyChecked(kUnpaidRewardKey, 0, "GameManager");
    if (owed < 0 || owed > kMaxDayReward) {
        // Not a reward a day can pay: the game never wrote it.
        engine::Log::Warning("GameManager: the kept reward {} is not a day's reward (0 to {}); nothing is paid", owed,
                             kMaxDayReward);
        ForgetUnpaidReward();
        return 0;
    }
    if (owed == 0) return 0;
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    if (!money) {
        engine::Log::Warning("GameManager: the scene has no money currency; the kept reward of {} waits", owed);
        // The key is left as it is, so the reward is tried again at the next start.
        return 0;
    }
    // The reward is cleared in the same call that pays it, so a later start reads 0 and does not
    // pay again.
    money->AddWithoutAnimation(owed);
    ForgetUnpaidReward();
    engine::Log::Info("GameManager: the reward of {} left at the win window is paid", owed);
    engine::EventTrace::Emit("unpaid-reward", {{"amount", owed}});
    return owed;
}

void GameManager::NextCup(bool _showCake) {
    // The routine runs over many frames, so its callback holds a Ref and does nothing if the
    // manager has gone by then.
    engine::Ref<GameManager> self(this);
    StartRoutine(NextCupAnimation(_showCake, [self] {
        if (GameManager* gm = self.Get()) gm->CreateDrink();
    }));
}

void GameManager::SkipCup() {
    // CompleteCup has already moved the index on, so the lost cup is the one before it; index 0
    // means no cup has been scored.
    const int lost = indexCurrentSublevel - 1;
    if (lost < 0 || lost >= static_cast<int>(completedLevelsData.size())) {
        engine::Log::Warning("GameManager: SkipCup with no cup just lost (cup index {}); ignored", indexCurrentSublevel);
        return;
    }
    completedLevelsData[static_cast<size_t>(lost)].percent = 100;
    // Continues as CompleteCup does after a passed cup: a win after the last one, otherwise the
    // next cup, here with the cake shown.
    if (indexCurrentSublevel == SublevelCount()) Win();
    else NextCup(true);
}

void GameManager::RemoveCup() { StartRoutine(NextCupAnimation(false, nullptr)); }

engine::Routine GameManager::NextCupAnimation(bool _showCake, std::function<void()> _completeFunc) {
    // Counts this cup as leaving for as long as the routine lives (a routine stopped early ends it too).
    struct Leaving {
        engine::Ref<GameManager> gm;
        explicit Leaving(GameManager* _gm) : gm(_gm) { ++_gm->cupsLeaving; }
        ~Leaving() {
            if (GameManager* g = gm.Get()) --g->cupsLeaving;
        }
        // A copy would count the same cup down twice.
        Leaving(const Leaving&) = delete;
        Leaving& operator=(const Leaving&) = delete;
    } leaving(this);
    TrayController* tray = trayController.Get();
    // Without a tray the wait is 0 and the routine still goes on, so the cup is cleared and put
    // back all the same.
    const float trayTime = tray ? tray->animationTime : 0.0f;
    if (BottleManager* rack = bottleManager.Get()) rack->Clear();
    if (CoffeeController* cup = currentCoffee.Get()) {
        cup->ShowHidenSides();
        cup->ShowViewFrontSideCup();
    }
    if (tray) tray->ShowTray();
    co_await engine::WaitForSeconds{trayTime};

    // Objects may be destroyed during a wait, so pointers are fetched again after each co_await
    // and not carried across it.
    CoffeeController* cup = currentCoffee.Get();
    engine::Ref<engine::GameObject> holder(cup ? cup->gameObject().parent() : nullptr);
    tray = trayController.Get();
    if (_showCake && tray) tray->ShowCake();
    if (engine::GameObject* h = holder.Get(); h && trayCoffeePosition) {
        const engine::Vec3 to = trayCoffeePosition->transform().position();
        const engine::Vec3 from = h->transform().position();
        engine::Ref<TrayController> trayRef(tray);
        // Slides the cup's parent to the tray's x and z but keeps its own height. At the end it
        // becomes a child of the tray object, so that it leaves with the tray.
        Tweens()
            .To(h->transform(), engine::TransformChannel::Position, {to.x, from.y, to.z}, animationTimeMoveToTray)
            .OnComplete([holder, trayRef] {
                engine::GameObject* o = holder.Get();
                TrayController* t = trayRef.Get();
                if (o && t && t->trayObject) o->SetParent(t->trayObject.Get(), true);
            });
    }
    co_await engine::WaitForSeconds{animationTimeMoveToTray};

    tray = trayController.Get();
    if (tray) tray->HideTray();
    co_await engine::WaitForSeconds{tray ? tray->animationTime : 0.0f};

    tray = trayController.Get();
    if (tray) tray->HideCake();
    // The cup is emptied only now, after the wait for the tray to go, so the player does not see
    // the drink vanish.
    if (CoffeeController* c = currentCoffee.Get()) {
        c->HideSides();
        c->HideViewFrontSideCup();
        c->Clear();
    }
    if (engine::GameObject* h = holder.Get()) {
        // Taken off the tray, shrunk to nothing and put back at its starting place, ready for the
        // next cup.
        h->SetParent(nullptr, true);
        h->transform().SetLocalScale(engine::Vec3(0));
        if (defaultCoffePosition) h->transform().SetPosition(defaultCoffePosition->transform().position());
    }
    // Counted down by hand before the callback, because CreateDrink only postpones itself while a
    // cup is leaving. Clearing leaving.gm then keeps the destructor from counting down again.
    --cupsLeaving;
    leaving.gm = nullptr;
    if (_completeFunc) _completeFunc();
    // Serves a request that came while cups were leaving. With several routines running, only the
    // last to finish makes the cup.
    if (createWhenCupGone && cupsLeaving == 0) CreateDrink();
}

void GameManager::ClearLevel() {
    // The cup in progress ends here: a drink button still held as the game screen goes would go on
    // pouring into the cup left behind and score it in the menu.
    isGame = false;
    isTapMilk = isTapCoffee = isTapSyrup = false;
    // The sound needs no call here: the next PourStep finds isGame false and stops it.
    if (MachineController* machine = machineController.Get()) machine->HidePouring();
    if (CoffeeController* c = targetCoffee.Get()) c->Clear();
    if (CoffeeController* c = currentCoffee.Get()) c->Clear();
    if (BottleManager* rack = bottleManager.Get()) {
        rack->Clear();
        rack->HideCup();
    }
    indexCurrentSublevel = 0;
    if (MachineController* machine = machineController.Get()) {
        // Cups are numbered from 0, so -1 stands for none of them.
        machine->ShowIndicator(-1);
        machine->SetArrowState(false);
    }
}
