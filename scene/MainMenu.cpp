/*
 * Builds the menu as one object tree and hands its widgets to a single MenuScreen. Small helpers
 * each make one labelled piece, and BuildMenu joins them: first the room's improvement lines, then
 * the inactive screen with its cards, buttons and tutorial hand, then the screens and windows it
 * leads to. MenuScreen is added after these because it is given pointers to them. Sibling order
 * under the interface root decides what the blackout covers, so the order in which objects are
 * created and moved matters.
 */
#include "scene/MainMenu.h"

#include "scene/MainImprovements.h"
#include "scene/MainLayout.h"
#include "scene/UiElements.h"
#include "scene/MainSceneData.h"
#include "scene/MainShop.h"
#include "scene/MainTutorial.h"
#include "scene/MainWindows.h"
#include "scene/MainView.h"

#include "effects/DecorativeTweens.h"
#include "framework/notch/NotchClient.h"
#include "gameplay/CameraController.h"
#include "gameplay/HandMove.h"
#include "gameplay/TutorialHandAnimation.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "screens/BannerRoom.h"
#include "screens/MenuScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>
#include <vector>

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace L = MainLayout;
namespace C = MainLayout::colors;
namespace M = MainLayout::menu;
namespace T = MainLayout::type;

using ui::AddButton;
using ui::AddText;
using ui::Anchored;
using ui::Fill;
using ui::Node;
using ui::Rect;
using ui::Stretched;




// A label filling `_parent`, in Russian and English.
engine::Text* Label(engine::Engine& _e, GameObject* _parent, const std::string& _rus, const std::string& _eng, int _size,
                    const std::string& _name = "label", unsigned _color = C::kUiText,
                    engine::TextAnchor _align = engine::TextAnchor::MiddleCenter) {
    // The text gets a child object of its own, so `_parent` stays free to carry a graphic and a
    // button.
    GameObject* go = Stretched(_e, _name, _parent);
    engine::Text* text = AddText(go, _eng, _size, _align, _color);
    // The English string is already in place from AddText; this call gives the object both
    // languages.
    ui::Localize(go, _rus, _eng);
    return text;
}

// A label of figures only ("2/5", a price): the same in both languages, written by the menu.
engine::Text* Figures(engine::Engine& _e, GameObject* _go, int _size, engine::TextAnchor _align) {
    (void)_e;
    // The "0" is only a starting figure. There is no ui::Localize call here, so no pair of
    // translations is tied to text that the menu writes itself.
    engine::Text* t = AddText(_go, "0", _size, _align, C::kUiText);
    t->font = ui::kFiguresFont;
    return t;
}

using ui::CoinSprite;

// The views of one improvement card.
struct LineCard {
    engine::Button* button = nullptr;
    engine::Image* bar = nullptr;
    engine::Text* level = nullptr;
    engine::Text* cost = nullptr;
    // The coin and the free label are kept as whole objects rather than as Image or Text, so each
    // can be shown or hidden in one step.
    GameObject* coin = nullptr;
    GameObject* free = nullptr;
};

// Builds one card and returns pointers into it, with every field of LineCard set. `_x` is measured
// from the parent's bottom centre, so opposite values give a mirrored pair. The whole card is the
// button; the bar, its fill and the coin are kept out of raycasts so that they do not stand
// between a press and the card.
LineCard BuildLineCard(engine::Engine& _e, GameObject* _screen, const std::string& _name, float _x,
                       const std::string& _rus, const std::string& _eng, const std::shared_ptr<engine::Sprite>& _coin) {
    LineCard card;
    GameObject* go = Anchored(_e, _name, _screen, {0.5f, 0.0f}, {_x, M::kImproveY}, M::kImproveSize, {0.5f, 0.0f});
    card.button = AddButton(go, Fill(go, Color::FromHex(C::kUiPanel)));
    Label(_e, Anchored(_e, "title", go, {0.5f, 1.0f}, {0, -20}, {M::kImproveSize.x - 20, 80}), _rus, _eng, T::kHeading);

    GameObject* barBack = Anchored(_e, "bar", go, {0.5f, 0.5f}, {0, 0}, M::kBarSize);
    Fill(barBack, Color::FromHex(C::kUiBar), false)->shape = engine::ImageShape::Rounded;
    GameObject* barFill = Stretched(_e, "fill", barBack);
    // A Filled image shows only the `fillAmount` share of its width: 0 is an empty bar, and 0.4
    // would cover the left or right two fifths, depending on its origin. The card starts empty
    // until the menu writes the progress.
    card.bar = barFill->AddComponentWith<engine::Image>([](engine::Image& _i) {
        _i.color = Color::FromHex(C::kUiBarFill);
        _i.raycastTarget = false;
        _i.type = engine::ImageType::Filled;
        _i.fillMethod = engine::FillMethod::Horizontal;
        _i.fillAmount = 0.0f;
    });
    // Added to the bar's back after the fill, so the figures are drawn over the fill and stay
    // readable as it grows.
    card.level = Figures(_e, Stretched(_e, "level", barBack), T::kCaption, engine::TextAnchor::MiddleCenter);

    GameObject* coin = Anchored(_e, "coin", go, {0.5f, 0.0f}, {-70, 36}, M::kCoinSize, {0.5f, 0.0f});
    coin->AddComponentWith<engine::Image>([&](engine::Image& _i) {
        _i.sprite = _coin;
        _i.raycastTarget = false;
    });
    card.coin = coin;
    // Placed by its left edge: the box runs from x = -30 to -30 + 200 = 170. With left alignment a
    // longer price grows to the right, away from the coin centred at x = -70.
    card.cost = Figures(_e, Anchored(_e, "cost", go, {0.5f, 0.0f}, {-30, 22}, {200, 80}, {0.0f, 0.0f}), T::kFigure,
                        engine::TextAnchor::MiddleLeft);
    // This label takes the same strip at the card's bottom as the coin and the cost, and all three
    // are still active when the card is returned. The user of the card has to choose between the
    // price pair and the free label.
    GameObject* free = Anchored(_e, "free", go, {0.5f, 0.0f}, {0, 30}, {M::kImproveSize.x - 40, 64}, {0.5f, 0.0f});
    Label(_e, free, "Бесплатно", "Free", T::kBody, "label", C::kUiFree);
    card.free = free;
    return card;
}

engine::Button* BuildButton(engine::Engine& _e, GameObject* _parent, const std::string& _name, Vec2 _anchor, Vec2 _offset,
                            Vec2 _size, unsigned _color, const std::string& _rus, const std::string& _eng, int _fontSize) {
    GameObject* go = Anchored(_e, _name, _parent, _anchor, _offset, _size);
    engine::Button* button = AddButton(go, Fill(go, Color::FromHex(_color)));
    Label(_e, go, _rus, _eng, _fontSize);
    return button;
}

// Puts `_go` just before `_blackout` among the interface root's children.
void PlaceBelow(GameObject* _go, GameObject* _blackout) {
    // Counts on `_go` having been appended after `_blackout`. With the blackout at index 1 and
    // `_go` at 2, `_go` takes index 1 and pushes the blackout to 2. Without a blackout, or under
    // another parent, the order is left alone, since an index means nothing among other siblings.
    if (_blackout && _go->parent() == _blackout->parent()) _go->SetSiblingIndex(_blackout->GetSiblingIndex());
}

}  // namespace

MenuParts BuildMenu(engine::Engine& _e, GameObject* _uiRoot, GameObject* _gameScreen, CameraController* _camera,
                    GameObject* _room, GameObject* _blackout) {
    const MainSceneData::MenuTuning& tuning = MainSceneData::MainMenuTuning();
    MenuParts parts;
    // Checked before anything is created, so on this path no improvement line is left in the room
    // and every field of the result is null.
    if (!_uiRoot) {
        engine::Log::Warning("BuildMenu: no interface root; the menu is not built");
        return parts;
    }
    // Only a warning: building goes on, and the null pointer is passed on to MenuScreen as it is.
    if (!_gameScreen || !_camera) engine::Log::Warning("BuildMenu: no game screen or camera controller; the start button only half works");

    // ---------------------------------------------------------------- the room's improvement lines
    const ImprovementLines lines = BuildImprovements(_e, _room, tuning.furnitureKey, tuning.stikersKey);
    parts.furniture = lines.furniture;
    parts.stikers = lines.stikers;

    // ---------------------------------------------------------------- the menu screen
    GameObject* screen = Stretched(_e, L::kMenuScreen, _uiRoot);
    screen->SetActive(false);  // its components wake when it is first shown
    screen->AddComponent<engine::CanvasGroup>();
    PlaceBelow(screen, _blackout);
    parts.menuScreen = screen;
    // Everything anchored to the screen's edges keeps clear of a display cut-out and the home bar.
    GameObject* safeArea = Stretched(_e, "safe_area", screen);
    // Both components sit on this child and not on the screen, so the screen itself still fills
    // the interface root while its contents are kept clear.
    safeArea->AddComponent<Brelk::Notch::NotchClient>();
    safeArea->AddComponent<BannerRoom>();
    // Espresso on the cream wall: the light text of the panels would be lost there.
    Label(_e, Anchored(_e, "title", safeArea, {0.5f, 1.0f}, M::kTitleOffset, M::kTitleSize), "Кафе", "Cafe", T::kDisplay, "label", C::kUiPanel);

    // One sprite serves both cards.
    const std::shared_ptr<engine::Sprite> coin = CoinSprite();
    const LineCard furniture = BuildLineCard(_e, safeArea, M::kButtonImproveFurniture, -M::kImproveX, "Мебель", "Furniture", coin);
    const LineCard stikers = BuildLineCard(_e, safeArea, M::kButtonImproveStikers, M::kImproveX, "Наклейки", "Stickers", coin);

    GameObject* startObject = Anchored(_e, M::kButtonStart, safeArea, {0.5f, 0.0f}, M::kStartOffset, M::kStartSize);
    engine::Button* start = AddButton(startObject, Fill(startObject, Color::FromHex(C::kUiAccent)));
    // Espresso on the caramel button.
    Label(_e, startObject, "День {0}", "Day {0}", T::kTitle, "label", C::kUiPanel)->gameObject().AddComponent<MenuDayLabel>();
    startObject->AddComponent<ShakeScale>();  // a slow breath that asks to be pressed

    // The offset is added to the anchored corner, so its sign follows the side: a positive margin
    // moves this button in from the left edge, and the negated one moves the view button in from
    // the right.
    engine::Button* cupShop = BuildButton(_e, safeArea, M::kButtonCupShop, {0.0f, 0.0f}, {L::kCornerMargin, M::kSideButtonY},
                                          M::kSideButtonSize, C::kUiPanel, "Чашки", "Cups", T::kHeading);
    engine::Button* view = BuildButton(_e, safeArea, M::kButtonView, {1.0f, 0.0f}, {-L::kCornerMargin, M::kSideButtonY},
                                       M::kSideButtonSize, C::kUiPanel, "Вид", "View", T::kHeading);
    engine::Button* settings = BuildButton(_e, safeArea, M::kButtonSettings, {1.0f, 1.0f}, {-L::kCornerMargin, -170},
                                           M::kSettingsSize, C::kUiPanel, "Настройки", "Settings", T::kHeading);
    // Starts at the same x that MenuScreen receives below as `hidingXGift`. Keep the two equal, or
    // the gift's first move will not begin where it was built.
    GameObject* giftObject = Anchored(_e, M::kButtonGift, safeArea, {1.0f, 0.0f}, {M::kHidingXGift, M::kGiftY}, M::kGiftSize,
                                      {1.0f, 0.5f});
    engine::Button* gift = AddButton(giftObject, Fill(giftObject, Color::FromHex(C::kCake)));
    Label(_e, giftObject, "Подарок", "Gift", T::kHeading);
    giftObject->AddComponent<ShakeRotate>();  // the gift wobbles now and then
    ui::AddIcon(_e, &cupShop->gameObject(), icons::Icon::Cups);
    ui::AddIcon(_e, &view->gameObject(), icons::Icon::View);
    ui::AddIcon(_e, &settings->gameObject(), icons::Icon::Settings);
    ui::AddIcon(_e, giftObject, icons::Icon::Gift, ui::IconPlace::Above, Color::White());

    // The tutorial's hand over the furniture card, drawn above it and catching no touches.
    GameObject* hand = Anchored(_e, "tutorial_hand_menu", safeArea, {0.5f, 0.0f},
                                {-M::kImproveX + 90, M::kImproveY + M::kImproveSize.y * 0.5f - L::kHandSize.y * 0.5f},
                                L::kHandSize, {0.5f, 0.5f});
    {
        const MainSceneData::TutorialTuning& t = MainSceneData::MainTutorialTuning();
        const std::shared_ptr<engine::Sprite> up = BuildHandSprite(false);
        const std::shared_ptr<engine::Sprite> pressed = BuildHandSprite(true);
        GameObject* picture = engine::CreateUIObject(_e, "picture", hand);
        // Pivoted at its top centre, so the y set below places the picture's upper edge, not its
        // middle.
        Rect(picture)->SetPivot({0.5f, 1.0f});
        Rect(picture)->SetSizeDelta(L::kHandPictureSize);
        // The starting height equals HandMove's `downY`, so the picture begins at one end of its
        // travel.
        Rect(picture)->SetAnchoredPosition({0, t.handDownY});
        picture->AddComponentWith<engine::Image>([&](engine::Image& _i) {
            _i.sprite = up;
            _i.raycastTarget = false;
        });
        picture->AddComponentWith<HandMove>([&](HandMove& _m) {
            _m.moveTime = t.handMoveTime;
            _m.upY = t.handUpY;
            _m.downY = t.handDownY;
        });
        hand->AddComponentWith<TutorialHandAnimation>([&](TutorialHandAnimation& _a) {
            _a.icon0 = up;
            _a.icon1 = pressed;
            _a.interval = t.handInterval;
        });
        // Switched off once its components are set up; MenuScreen gets the pointer as
        // `tutorialHand`.
        hand->SetActive(false);
    }

    // ---------------------------------------------------------------- stand-ins for what comes later
    parts.viewScreen = BuildView(_e, _uiRoot, _camera, screen).viewScreen;
    // The menu screen was moved earlier, so this one lands between it and the blackout: menu,
    // view, blackout.
    PlaceBelow(parts.viewScreen, _blackout);
    // The settings, gift and not-enough-money windows, above the blackout.
    parts.settingsWindow = BuildSettingsWindow(_e, _uiRoot);
    parts.giftWindow = BuildGiftWindow(_e, _uiRoot);
    // Must exist before the cup shop is built, which takes this window as an argument. The three
    // windows are not passed to PlaceBelow, as that would put them under the blackout.
    parts.notEnoughMoneyWindow = BuildNotEnoughMoneyWindow(_e, _uiRoot);
    // The cup shop screen (below the blackout), for the scene's shop manager.
    parts.capShopScreen = BuildCapShopScreen(_e, _uiRoot, _camera, screen, parts.notEnoughMoneyWindow, _blackout);

    // The lambda captures this function's locals by reference, so it may only run during this call
    // and must not be stored. The screen is still inactive here, so the fields are filled before
    // the component first wakes.
    parts.menu = screen->AddComponentWith<MenuScreen>([&](MenuScreen& _m) {
        _m.improveStikers = parts.stikers;
        _m.improveFurniture = parts.furniture;
        _m.buttonSettings = settings;
        _m.buttonView = view;
        _m.buttonCapShop = cupShop;
        _m.buttonStart = start;
        _m.buttonGift = gift;
        // Both cards have the same type, so the compiler will not notice a swap: `stikers` parts
        // belong with the Stikers fields and `furniture` parts with the Furniture ones.
        _m.buttonImproveStikers = stikers.button;
        _m.barStikers = stikers.bar;
        _m.improveStikersLevel = stikers.level;
        _m.improveStikersCost = stikers.cost;
        _m.improveStikersMoneyIcon = stikers.coin;
        _m.improveStikersFree = stikers.free;
        _m.buttonImproveFurniture = furniture.button;
        _m.barFurniture = furniture.bar;
        _m.improveFurnitureLevel = furniture.level;
        _m.improveFurnitureCost = furniture.cost;
        _m.improveFurnitureMoneyIcon = furniture.coin;
        _m.improveFurnitureFree = furniture.free;
        _m.cameraController = _camera;
        _m.capShopScreen = parts.capShopScreen;
        _m.gameScreen = _gameScreen;
        _m.viewScreen = parts.viewScreen;
        _m.settingsWindow = parts.settingsWindow;
        _m.giftWindow = parts.giftWindow;
        _m.notEnoughMoneyWindow = parts.notEnoughMoneyWindow;
        // The two ends of the gift button's slide, in the same anchored units as the offset it was
        // built with.
        _m.showingXGift = M::kShowingXGift;
        _m.hidingXGift = M::kHidingXGift;
        _m.cooldownFirstShowGift = tuning.cooldownFirstShowGift;
        _m.cooldownShowGift = tuning.cooldownShowGift;
        _m.tutorialHand = hand;
    });

    return parts;
}

}  // namespace scenes
