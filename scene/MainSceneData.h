// Scene data of "Main" gathered in one place: the drink catalogue (with its procedural textures) and
// the tuning values the scene gives its gameplay components.
#pragma once

#include "gameplay/GameManager.h"

#include <string>
#include <string_view>
#include <vector>

namespace MainSceneData {

// Catalogue ids the tutorial relies on.
inline constexpr int kCoffee = 0;
inline constexpr int kFirstMilk = 1;
inline constexpr int kSecondMilk = 2;
inline constexpr int kTutorialSyrup = 10;

// One drink of the catalogue as the scene describes it.
struct DrinkSpec {
    std::string name;
    GameManager::EnTypeDrink type;
    unsigned colorHex;
    DrinkSymbols::Symbol symbol;  // its shape in the colour-blind help, one of its own per drink
};

// The drinks in catalogue order (index = drink id).
const std::vector<DrinkSpec>& Drinks();

// The catalogue with a generated layer texture and bottle label for each drink, painted plain or,
// with `_help`, with the drink's symbol. Every call makes new texture assets, owned by the returned
// entries.
std::vector<GameManager::LayerView> BuildDrinkCatalogue(bool _help = false);

// Paints the catalogue's layer textures and bottle labels again, in place (plain, or with the
// symbols), so that every layer, stream and bottle showing them changes with them. Entries beyond
// the scene's drinks, or without textures, are left alone.
void PaintDrinkCatalogue(std::vector<GameManager::LayerView>& _catalogue, bool _help);

// The badge of a drink on its machine button in the colour-blind help: a disc of its colour with
// its symbol. A new sprite per call.
std::shared_ptr<engine::Sprite> DrinkBadge(const DrinkSpec& _drink);

// Sizes of the drinks' textures. A layer's texture spans the cup's height (the layer shows its own
// slice) and its circumference; its symbols sit in kLayerTilesAround x kLayerTilesUp tiles.
inline constexpr int kLayerTextureWidth = 128;
inline constexpr int kLayerTextureHeight = 256;
inline constexpr int kLayerTilesAround = 12;
inline constexpr int kLayerTilesUp = 6;
inline constexpr int kLabelTextureSize = 64;
// Builds the catalogue now and keeps it: every later Apply shares its textures (see DrawArtAhead).
// A game that repaints them for the colour-blind help repaints them for the games after it too,
// so each game's DrinkHelpView paints them after its own choice as it starts.
void DrawCatalogueAhead();

// Tuning values of the scene for the round controller, the cups and the rack.
struct Tuning {
    int minCountLayers = 2;
    int maxCountLayers = 3;
    int percentTwoColorsInLayer = 30;
    float bottlingSpeed = 100.0f;
    int countSublevelsInLevel = 3;
    int percentForComplete = 90;
    float animationTimeMoveToTray = 0.5f;
    float cupAnimationTime = 0.5f;
    float rackAnimationTime = 0.5f;
    float defaultButtonPosZ = 0.0f;
    float tapButtonPosZ = -0.06f;
};
const Tuning& MainTuning();

// Writes the catalogue and the round controller's tuning values into `_manager`.
void Apply(GameManager& _manager);

// The tutorial's thresholds (levels, counted from 1) and its hands' animation.
struct TutorialTuning {
    bool enableTutorial = true;
    int indexShowGiftLevel = 4;
    int indexShowButtonMenuInGame = 3;
    int levelsInRow = 2;
    int levelOpenImproveFurniture = 3;
    int levelOpenImproveStikers = 4;
    int levelOpenShop = 5;
    float handInterval = 0.5f;   // seconds per picture
    float handMoveTime = 0.3f;   // seconds per bobbing stroke
    float handUpY = 0.0f;        // the picture's anchored y at the top of a stroke
    float handDownY = -24.0f;    // and at the bottom (the fingertip just below the element's centre)
};
const TutorialTuning& MainTutorialTuning();

// The menu's gift timer and the save keys of the two improvement lines (their steps are built in
// MainImprovements).
struct MenuTuning {
    int cooldownFirstShowGift = 10;
    int cooldownShowGift = 90;
    std::string furnitureKey = "Furniture";
    std::string stikersKey = "Stikers";
};
const MenuTuning& MainMenuTuning();

// What money buys and what the windows pay: the money of a player who has nothing stored yet, the
// gift's and the not-enough-money window's advert payments, the cup shop's price list (entry k: the
// purchase made while k + 1 designs are open) and the prices of the two improvement lines' steps,
// in buying order (the lines' pieces are built in MainImprovements).
struct EconomyTuning {
    int startMoney = 100;
    int giftMoney = 50;
    int notEnoughMoneyMoney = 75;
    std::vector<int> cupCostLevels{50, 80, 120, 170, 230, 300, 400};
    std::vector<int> furnitureCosts{0, 60, 140, 250, 400, 600, 850};
    std::vector<int> stikersCosts{40, 90, 160, 250, 360, 500};
};
const EconomyTuning& MainEconomyTuning();

// The advert façade's cool-down between interstitials and its pacing (used when pacing is on: a cap
// per session, none for a while after the first start, none in a session's first seconds; 0 turns
// each off), and what the simulated network pays per thousand impressions, in dollars.
struct AdTuning {
    float timeBetweenIntBanner = 60;
    int maxInterstitialsPerSession = 6;
    double noInterstitialAfterInstall = 24 * 60 * 60;
    float noInterstitialAtSessionStart = 60;
    double ecpmBanner = 0.4;
    double ecpmInterstitial = 6.0;
    double ecpmRewarded = 12.0;
};
const AdTuning& MainAdTuning();

// Every tunable value of the scene. The scene reads the current set each time it is built; a tuning
// file replaces values of the built-in set before the first scene is.
struct Balance {
    Tuning round;
    TutorialTuning tutorial;
    MenuTuning menu;
    EconomyTuning economy;
    AdTuning ads;
};
const Balance& BuiltInBalance();
const Balance& CurrentBalance();
void SetBalance(const Balance& _balance);

// The tunable values as a tuning file holds them: a JSON object of sections, two spaces indented,
// ending with a new line.
std::string BalanceText(const Balance& _balance);
// Reads a tuning file's text over `_balance`: the keys it gives replace their values, the others keep
// theirs. Unknown sections and keys, values of the wrong type and values out of range are refused:
// the result is then one line naming the key ("ads.timeBetweenIntBanner: ...") and `_balance` is
// unchanged. Empty when every value was taken.
std::string ReadBalance(std::string_view _text, Balance& _balance);

}  // namespace MainSceneData
