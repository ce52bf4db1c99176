// The layout of the scene "Main" gathered in one place: where every object stands, the camera views,
// the interface's reference size, the colours of the café, and the names scripts address objects by.
#pragma once

#include "engine/core/Math.h"

#include <array>
#include <string>

namespace MainLayout {

// --- names a script (or the bot) can address with Engine::Find ---
inline constexpr const char* kButtonMilk = "button_milk";
inline constexpr const char* kButtonCoffee = "button_coffee";
inline constexpr const char* kButtonSyrup = "button_syrup";
inline constexpr const char* kUiButtonMilk = "ui_button_milk";
inline constexpr const char* kUiButtonCoffee = "ui_button_coffee";
inline constexpr const char* kUiButtonSyrup = "ui_button_syrup";
inline constexpr const char* kButtonTargetDrink = "button_target_drink";
inline constexpr const char* kButtonMenu = "button_menu";
inline constexpr const char* kButtonBack = "button_back";
inline constexpr const char* kGameScreen = "screen_game";
inline constexpr const char* kTargetDrinkScreen = "screen_target_drink";
inline constexpr const char* kMenuScreen = "screen_menu";
inline constexpr const char* kTargetCup = "cup_target";
inline constexpr const char* kPlayerCup = "cup_player";
inline constexpr const char* kCupHolder = "cup_holder";
inline constexpr const char* kMainCamera = "camera_main";
inline constexpr const char* kGameManager = "game_manager";
inline constexpr const char* kRack = "rack";
inline constexpr const char* kWindowComplete = "window_complete";
inline constexpr const char* kWindowWin = "window_win";
inline constexpr const char* kWindowLose = "window_lose";
inline constexpr const char* kButtonGetMoney = "button_get_money";
inline constexpr const char* kButtonGetMoneyX2 = "button_get_money_x2";
inline constexpr const char* kButtonSkip = "button_skip";
inline constexpr const char* kButtonLoseMenu = "button_lose_menu";
inline constexpr const char* kFocusRingCanvas = "ui_focus";
inline constexpr const char* kFocusRing = "focus_ring";
// Shelf buttons are "shelf_milk_0".. and "shelf_syrup_0"..
std::string ShelfButtonName(bool _milk, int _index);

// --- sizes ---
inline constexpr int kBottlesPerKind = 4;  // one in pouring position, the others on the shelf
inline constexpr int kShelfSlots = kBottlesPerKind - 1;
inline constexpr engine::Vec2 kReferenceResolution{1080, 1920};
inline constexpr float kFieldOfView = 50.0f;

// A pose: world position and Euler angles (degrees).
struct Pose {
    engine::Vec3 position;
    engine::Vec3 euler;
};

// --- camera views ---
inline constexpr Pose kGameView{{0.0f, 2.75f, -10.8f}, {5.0f, 0.0f, 0.0f}};
inline constexpr Pose kMenuView{{0.0f, 3.4f, -13.5f}, {6.0f, 0.0f, 0.0f}};
inline constexpr Pose kTargetDrinkView{{-1.7f, 1.15f, -3.2f}, {12.0f, 0.0f, 0.0f}};
inline constexpr Pose kCupShopView{{0.0f, 7.0f, -5.8f}, {0.0f, 0.0f, 0.0f}};  // the cup shelf above the bottles
inline constexpr Pose kRoomView{{3.5f, 4.5f, -12.0f}, {14.0f, -14.0f, 0.0f}};

// --- the room ---
inline constexpr engine::Vec3 kCounterCenter{0.0f, -0.6f, 0.2f};
inline constexpr engine::Vec3 kCounterSize{8.0f, 1.2f, 3.6f};
inline constexpr engine::Vec3 kWallCenter{0.0f, 4.0f, 2.2f};
inline constexpr engine::Vec3 kWallSize{14.0f, 12.0f, 0.2f};
// How far the counter and the wall reach around those middle pieces (which alone cast the sun's
// shadows, so its shadow map keeps to them): past every view's edges, so a tall, a wide or a
// sideways screen sees more of the room, never past it.
inline constexpr float kRoomHalfWidth = 30.0f;
inline constexpr float kRoomTop = 20.0f;
inline constexpr float kRoomBottom = -12.0f;

// --- the machine ---
inline constexpr engine::Vec3 kMachineBodyCenter{0.0f, 1.5f, 0.45f};
inline constexpr engine::Vec3 kMachineBodySize{2.2f, 3.0f, 1.2f};
// The bay the cup stands in: an opening in the body's front, wide and deep enough for the widest
// design's far half (a cup wider than the body's face is deep would sink into it).
inline constexpr float kMachineBayHalfWidth = 0.52f;
inline constexpr float kMachineBayTop = 1.75f;
inline constexpr float kMachineBayBackZ = 0.2f;
inline constexpr engine::Vec3 kMachineHeadCenter{0.0f, 2.6f, -0.45f};
inline constexpr engine::Vec3 kMachineHeadSize{2.2f, 0.9f, 0.9f};  // front face at z = -0.9
inline constexpr engine::Vec3 kDripTrayCenter{0.0f, 0.05f, -0.55f};
inline constexpr engine::Vec3 kDripTraySize{1.5f, 0.1f, 1.0f};
inline constexpr engine::Vec3 kSpout{0.0f, 2.05f, -0.55f};
// The drink buttons' parent on the head's front face, turned so that its local -z points into the
// machine (a pressed button moves to a negative local z).
inline constexpr Pose kButtonPanel{{0.0f, 2.6f, -0.9f}, {0.0f, 180.0f, 0.0f}};
// Buttons in panel space (x is mirrored by the panel's turn: milk stands on the left of the picture).
// 0.7 apart: their hit areas, side by side, are a fingertip wide each on a phone 360 points across.
inline constexpr std::array<float, 3> kButtonPanelX{0.7f, 0.0f, -0.7f};  // milk, coffee, syrup
inline constexpr engine::Vec3 kButtonSize{0.46f, 0.4f, 0.14f};
inline constexpr float kButtonCapRadius = 0.13f;
inline constexpr std::array<unsigned, 3> kButtonCapColors{0xF6EEDF, 0x6B4430, 0xC8553D};  // milk, coffee, syrup
// Indicator lamps of the three cups of a level, on the body above the head.
inline constexpr std::array<float, 3> kLampX{-0.45f, 0.0f, 0.45f};
inline constexpr float kLampY = 3.3f;
inline constexpr float kLampZ = -0.2f;
// The arrow dial on the body's side panel, and the stream's heights.
inline constexpr engine::Vec3 kArrowDial{0.0f, 1.55f, -0.16f};
inline constexpr float kStreamUpY = 2.0f;
inline constexpr float kStreamDownY = 2.25f;
inline constexpr float kArrowMinAngle = 60.0f;
inline constexpr float kArrowMaxAngle = -60.0f;

// --- the cups ---
inline constexpr float kCupHeight = 0.9f;   // local height of the liquid column
inline constexpr float kCupRadius = 0.32f;
inline constexpr float kGlassAlpha = 0.25f;  // how much of what is behind a clear glass it tints ("_Alpha")
inline constexpr engine::Vec3 kPlayerCupPlace{0.0f, 0.1f, -0.55f};
inline constexpr engine::Vec3 kTargetCupPlace{-1.7f, 0.1f, -0.75f};

// --- the tray ---
inline constexpr engine::Vec3 kTrayIn{0.0f, 0.0f, -1.45f};
inline constexpr engine::Vec3 kTrayOut{5.0f, 0.0f, -1.45f};
inline constexpr engine::Vec3 kTraySize{1.3f, 0.1f, 0.75f};

// --- the rack ---
inline constexpr engine::Vec3 kMilkHome{1.45f, 0.0f, -0.6f};
inline constexpr engine::Vec3 kSyrupHome{1.9f, 0.0f, -0.2f};
// Shelf slots: two boards on the wall above the machine, milks on the upper one.
inline constexpr float kShelfMilkY = 4.95f;
inline constexpr float kShelfSyrupY = 3.95f;
inline constexpr float kShelfZ = 1.6f;
inline constexpr std::array<float, kShelfSlots> kShelfX{-1.1f, 0.0f, 1.1f};
inline constexpr engine::Vec3 kShelfBoardSize{3.4f, 0.08f, 0.6f};
// Waypoints of a swap: the chosen bottle lifts off its shelf, the replaced one leaves its home.
inline constexpr engine::Vec3 kMilkPoint0{1.9f, 3.6f, 0.2f};
inline constexpr engine::Vec3 kMilkPoint1{2.6f, 1.2f, -0.6f};
inline constexpr engine::Vec3 kSyrupPoint0{2.3f, 3.0f, 0.2f};
inline constexpr engine::Vec3 kSyrupPoint1{2.9f, 1.0f, -0.9f};
inline constexpr float kBottleRadius = 0.17f;
inline constexpr float kBottleHeight = 0.62f;

// --- interface (canvas units at the reference resolution, origin bottom left) ---
inline constexpr float kDrinkButtonMargin = 36.0f;  // added around a drink button's projection
inline constexpr engine::Vec2 kShelfButtonSize{190, 230};
inline constexpr engine::Vec2 kTargetDrinkButtonSize{260, 120};
inline constexpr engine::Vec2 kMenuButtonSize{150, 110};
inline constexpr engine::Vec2 kBackButtonSize{220, 110};
// From the screen's edges; at the bottom, from the top of the advert banner while one shows: every
// screen's safe area and every window keep the banner's real room out (BannerRoom).
inline constexpr float kCornerMargin = 48.0f;
// The smallest hit area of a button, in points (CSS pixels) on each side: a fingertip's.
inline constexpr float kMinTouchPoints = 48.0f;

// --- the type scale: every label of every screen and window takes one of these sizes (canvas units
// at the reference resolution), so that words of one kind read the same size everywhere; a label
// whose box is too small for it in a language shrinks to fit ---
namespace type {
inline constexpr int kDisplay = 120;  // the café's name: the loading screen, the menu
inline constexpr int kTitle = 76;     // a window's or a screen's title, the start button's day
inline constexpr int kHeading = 52;   // a card's heading, a button's words, the top bar's day
inline constexpr int kBody = 46;      // messages, secondary buttons, a card's "free"
inline constexpr int kCaption = 36;   // small print: notes, a bar's count, the mark's caption
inline constexpr int kSmall = 28;     // words on the picture's own small parts: the drinks' names on the machine
inline constexpr int kFigure = 64;    // the numbers that matter (money, rewards, prices, percentages), in bold
}  // namespace type

// --- colours of the café ---
namespace colors {
inline constexpr unsigned kBackground = 0xF6E7D2;  // camera clear: warm cream
inline constexpr unsigned kWall = 0xEBD3B0;
inline constexpr unsigned kCounter = 0x8A5A3B;     // walnut
inline constexpr unsigned kShelf = 0x6E4329;
inline constexpr unsigned kMachine = 0xB84A3A;     // terracotta enamel
inline constexpr unsigned kMachineHead = 0x9E3B2F;
inline constexpr unsigned kMetal = 0xC9C2B8;
inline constexpr unsigned kButton = 0xF3E2C7;
inline constexpr unsigned kButtonLocked = 0x7D7269;
inline constexpr unsigned kLampDefault = 0x5A4A40;
inline constexpr unsigned kLampCurrent = 0xFFC857;
inline constexpr unsigned kLampComplete = 0x7BC96F;
inline constexpr unsigned kCup = 0xFFFFFF;
inline constexpr unsigned kTray = 0x5B3A26;
inline constexpr unsigned kCake = 0xE8A0A8;
inline constexpr unsigned kUiPanel = 0x4A2E1F;
inline constexpr unsigned kUiAccent = 0xF2A541;
inline constexpr unsigned kUiText = 0xFFF4E3;
inline constexpr unsigned kUiWin = 0x7BC96F;   // a passed cup's score
inline constexpr unsigned kUiLose = 0xE0533D;  // a failed cup's score
inline constexpr unsigned kLight = 0xFFE8C8;
}  // namespace colors

// --- the tutorial's hands (children of the game screen, centred like the buttons they point at) ---
inline constexpr int kTutorialHands = 2;
inline constexpr engine::Vec2 kHandSize{150, 190};
inline constexpr engine::Vec2 kHandPictureSize{132, 165};  // pivot at the fingertip (top centre)

// --- the menu screen (canvas units; elements anchored to the screen's sides) ---
namespace menu {
inline constexpr const char* kButtonStart = "button_start";
inline constexpr const char* kButtonImproveFurniture = "button_improve_furniture";
inline constexpr const char* kButtonImproveStikers = "button_improve_stikers";
inline constexpr const char* kButtonCupShop = "button_cup_shop";
inline constexpr const char* kButtonView = "button_view";
inline constexpr const char* kButtonSettings = "button_settings";
inline constexpr const char* kButtonGift = "button_gift";
inline constexpr const char* kCupShopScreen = "screen_cup_shop";
inline constexpr const char* kViewScreen = "screen_view";
inline constexpr const char* kSettingsWindow = "window_settings";
inline constexpr const char* kGiftWindow = "window_gift";
inline constexpr const char* kNotEnoughMoneyWindow = "window_not_enough_money";
inline constexpr engine::Vec2 kTitleOffset{0, -300};  // from the top centre
inline constexpr engine::Vec2 kTitleSize{900, 160};
// On a screen taller than the reference the menu's view rises until the cup shelf shows this far
// below the safe area's top edge: under the title's box (its letters keep clear of its lower edge)
// and so under the top bar, not behind them.
inline constexpr float kShelfBelowTop = -kTitleOffset.y + kTitleSize.y;
inline constexpr engine::Vec2 kStartOffset{0, 38};  // from the bottom centre (above the banner)
inline constexpr engine::Vec2 kStartSize{640, 190};
inline constexpr float kImproveY = 308;            // from the bottom, both improvement cards
// On a screen 1080 units wide (9:16 and taller) the two cards keep the corner margin from its sides,
// as the buttons above them do.
inline constexpr float kImproveX = 256;            // centre distance from the middle
inline constexpr engine::Vec2 kImproveSize{472, 300};
inline constexpr engine::Vec2 kBarSize{380, 44};
inline constexpr engine::Vec2 kCoinSize{52, 52};
inline constexpr engine::Vec2 kSideButtonSize{280, 130};
inline constexpr float kSideButtonY = 718;          // from the bottom, the shop and view buttons
inline constexpr engine::Vec2 kSettingsSize{330, 110};  // as wide as the money panel above it
inline constexpr engine::Vec2 kGiftSize{220, 200};
inline constexpr float kGiftY = 1018;               // from the bottom
inline constexpr float kShowingXGift = -48;         // anchored x from the right edge when shown
inline constexpr float kHidingXGift = 300;          // beyond the right edge when hidden
inline constexpr engine::Vec2 kCardSize{860, 720};
inline constexpr engine::Vec2 kCloseSize{420, 130};
}  // namespace menu

namespace colors {
inline constexpr unsigned kUiBar = 0x2E1C12;
inline constexpr unsigned kUiBarFill = 0x7BC96F;
inline constexpr unsigned kUiCoin = 0xF2C14E;
inline constexpr unsigned kUiFree = 0x7BC96F;
inline constexpr unsigned kHandSkin = 0xFFE2C6;
inline constexpr unsigned kHandOutline = 0x3A2A20;
}  // namespace colors

// Where a world point shows on the reference screen (pixels, origin bottom left) through a camera at
// `_view` with kFieldOfView; z is the depth in front of the camera.
engine::Vec3 ProjectAtReference(const Pose& _view, const engine::Vec3& _world);

}  // namespace MainLayout
