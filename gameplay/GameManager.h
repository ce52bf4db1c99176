// The round controller: starts each cup, turns the held drink buttons into pours, scores a full cup
// against its target and leads to the next cup, the win window or the lose window.
#pragma once

#include "gameplay/DrinkSymbols.h"

#include "framework/Singleton.h"
#include "gameplay/CoffeeController.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"

#include <functional>
#include <memory>
#include <vector>

class BottleManager;
class MachineController;
class TrayController;
class CameraController;
class ShopManager;
class CompleteWindow;
class LoseWindow;
namespace engine {
class Component;
}

// GameManager: the single round controller of the scene (GameManager::Instance()). Owns the drink
// catalogue, the three per-cup results of the level and, on a tutorial cup, the layers still to pour.
// Every scene reference is borrowed (Ref reads none once its target is destroyed; a missing reference
// is skipped). The shelf id lists are shared with whoever hands them in (CreateSpecificDrink).
class GameManager : public Brelk::Singleton<GameManager> {
public:
    // --- drink catalogue types ---
    enum class EnTypeDrink : int { MILK = 0, COFFEE = 1, SYRUP = 2 };
    struct BottleView {
        engine::Color color = engine::Color::White();
        std::shared_ptr<engine::Texture> icon;
    };
    struct LayerView {
        EnTypeDrink typeDrink = EnTypeDrink::MILK;
        std::shared_ptr<engine::Texture> drinkIcon;
        BottleView bottleView;
        // The drink's shape in the colour-blind help (its layers' texture carries it already; the
        // result icon and the stream draw it from here).
        DrinkSymbols::Symbol symbol = DrinkSymbols::Symbol::NONE;
    };
    // The result of one cup of the level: its picture and score (-1 not played, 100 skipped).
    struct TotalLevelData {
        std::shared_ptr<engine::Sprite> icon;
        int percent = -1;
    };

    static constexpr int kCoffeeId = 0;
    // The results list always holds this many entries, so a level never has more cups.
    static constexpr int kMaxSublevels = 3;
    // The stored key of the plain reward of a won day that the win window has not paid yet: written
    // with the next level at the win, cleared (0) in the frame the reward lands, paid at the next
    // start when the game was left before.
    static constexpr const char* kUnpaidRewardKey = "UnpaidReward";
    static constexpr int kMaxDayReward = kMaxSublevels * 100;

    // Keeps `_amount` as the day's reward not paid yet.
    static void KeepUnpaidReward(int _amount);
    // The kept reward has been paid.
    static void ForgetUnpaidReward();
    // Pays a kept reward at once (a game left at its win window) and forgets it; returns the amount.
    static int PayUnpaidReward();

    // --- scene fields, in declaration order ---
    engine::Ref<engine::GameObject> gameScreen;
    engine::Ref<CompleteWindow> completeWindow;
    engine::Ref<engine::GameObject> winWindow;
    engine::Ref<LoseWindow> loseWindow;
    engine::Ref<BottleManager> bottleManager;
    engine::Ref<MachineController> machineController;
    engine::Ref<TrayController> trayController;
    engine::Ref<CameraController> cameraController;
    engine::Ref<ShopManager> shopManager;
    engine::Ref<CoffeeController> targetCoffee;
    engine::Ref<CoffeeController> currentCoffee;
    float animationTimeMoveToTray = 0.5f;
    engine::Ref<engine::GameObject> defaultCoffePosition;
    engine::Ref<engine::GameObject> trayCoffeePosition;

    IdList& MilkLevelIds() { return *milkLevelIds; }
    IdList& SyrupLevelIds() { return *syrupLevelIds; }
    void SetMilkLevelIds(IdListPtr _ids) { milkLevelIds = _ids ? std::move(_ids) : std::make_shared<IdList>(); }
    void SetSyrupLevelIds(IdListPtr _ids) { syrupLevelIds = _ids ? std::move(_ids) : std::make_shared<IdList>(); }

    bool IsTapMilk() const { return isTapMilk; }
    bool IsTapCoffee() const { return isTapCoffee; }
    bool IsTapSyrup() const { return isTapSyrup; }
    void SetIsTapMilk(bool _value) { isTapMilk = _value; }
    void SetIsTapCoffee(bool _value) { isTapCoffee = _value; }
    void SetIsTapSyrup(bool _value) { isTapSyrup = _value; }

    int minCountLayers = 2;
    int maxCountLayers = 3;
    int percentTwoColorsInLayer = 30;
    float bottlingSpeed = 100.0f;
    int countSublevelsInLevel = 3;
    int percentForComplete = 90;
    bool isGame = false;

    int IndexCurrentLevel() const { return indexCurrentLevel; }
    // Whether Start has read the stored level (before it, the level is the default 1).
    bool LevelRead() const { return levelRead; }
    void SetIndexCurrentLevel(int _level) { indexCurrentLevel = _level; }
    int indexCurrentSublevel = 0;
    engine::Signal<int>& OnLevelChange() { return onLevelChange; }

    std::vector<LayerView> layers;
    std::vector<TotalLevelData> completedLevelsData;
    float inputPercent = 0;
    int lastInputPercent = 0;
    bool isPlayingSound = false;
    int lastCountLayers = 0;
    bool IsTutorialCup() const { return isTutorialCup; }
    void SetIsTutorialCup(bool _value) { isTutorialCup = _value; }
    std::vector<CoffeeController::CoffeeLayer>& RemainingLayers() { return remainingLayers; }
    // The source playing the pouring sound (a component of the audio manager's making).
    engine::Ref<engine::Component> pouringSource;

    // --- round operations ---
    void CreateDrink();
    void CompleteCup();
    // Colours the stream after the held drinks (and, with the colour-blind help, their symbols).
    void SetStream(MachineController& _machine, const IdList& _ids, const engine::Color& _main,
                   const engine::Color& _second) const;
    std::shared_ptr<engine::Sprite> CreateFinalIconDrink(const std::vector<IdListPtr>& _coffeeValues) const;
    void Win();
    void NextCup(bool _showCake);
    void SkipCup();
    void RemoveCup();
    void ClearLevel();
    void ClearCompletedLevelsData();
    engine::Routine NextCupAnimation(bool _showCake, std::function<void()> _completeFunc);

    // True when both lists have the same count and every id of the first is in the second.
    static bool EqualsLists(const IdList& _first, const IdList& _second);

    // --- target generation ---
    // Milks and syrups the rack offers at a level.
    static int CountMilksForLevel(int _level);
    static int CountSyrupsForLevel(int _level);
    void CreateDefaultDrink(int _countMilks, int _countSyrups);
    void CreateSpecificDrink(const std::vector<CoffeeController::CoffeeLayer>& _targetLayers, IdListPtr _milks,
                             IdListPtr _syrups);
    void CreateTargetCoffee();

    // The catalogue entry of an id, or nullptr (with a log line) for an id outside the catalogue.
    const LayerView* FindLayer(int _id) const;
    // The bottle colour of a drink id; white (with a log line) for an id outside the catalogue.
    engine::Color DrinkColor(int _id) const;

protected:
    void Start() override;
    void Update() override;

private:
    void PourStep();
    void StopPouringSound();
    // The world height of the player's cup's liquid surface.
    float PouringHeight() const;
    // Calls `_callback` after `_seconds` through a tween sequence bound to this component.
    void DelayedCall(float _seconds, std::function<void()> _callback);
    // A drawn id of a shelf list: an index in [0, count - 1), so never its last element.
    int DrawId(const IdList& _list) const;
    int SublevelCount() const;

    IdListPtr milkLevelIds = std::make_shared<IdList>();
    IdListPtr syrupLevelIds = std::make_shared<IdList>();
    bool isTapMilk = false;
    bool isTapCoffee = false;
    bool isTapSyrup = false;
    IdListPtr tapIds = std::make_shared<IdList>();
    int indexCurrentLevel = 1;
    bool levelRead = false;
    engine::Signal<int> onLevelChange;
    bool isTutorialCup = false;
    std::vector<CoffeeController::CoffeeLayer> remainingLayers;
    mutable int warnedSublevels = 0;  // the out-of-range cup count last reported
    // Result icons nobody else holds any more are painted again instead of made anew.
    mutable std::vector<std::shared_ptr<engine::Sprite>> iconPool;
    int cupsLeaving = 0;              // cup-removal routines running
    bool createWhenCupGone = false;   // CreateDrink asked for while a cup was leaving
};
