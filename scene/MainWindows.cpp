/*
 * Builds four windows in code: settings, gift, not-enough-money and consent. A builder without an
 * interface root warns and returns nullptr; with one it makes an inactive window, lays a card with
 * labels and buttons on it, and then adds the component that runs the window. That order matters,
 * because the component receives the finished buttons and images as pointers while it is being
 * added. The gift and not-enough-money windows share one template and differ in words, names and
 * sum. Settings and consent also reach outside their window, to the scene's light and to a root
 * object for the prompt.
 */
#include "scene/MainWindows.h"

#include "scene/MainLayout.h"
#include "scene/MainSceneData.h"
#include "scene/MainTranslations.h"
#include "scene/UiElements.h"

#include "framework/ui/UtilitCloseWindow.h"
#include "progression/localisation/Localizations.h"
#include "screens/BannerRoom.h"
#include "screens/ConsentWindow.h"
#include "screens/GiftWindow.h"
#include "screens/NotEnoughMoneyWindow.h"
#include "screens/SettingsWindow.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Light.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace L = MainLayout;
namespace C = MainLayout::colors;
namespace M = MainLayout::menu;
namespace T = MainLayout::type;
using Texts = MainTranslations::LabelText;
using ui::Node;
using ui::Stretched;

// ---------------------------------------------------------------- scene data
constexpr const char* kApplicationIdentifier = "com.brelk.cafe";  // the store's package name
constexpr const char* kLinkMoreGames = "https://play.google.com/store/apps/developer?id=Brelk+Games";
constexpr const char* kLinkPrivacyPolicy = "https://brelk.games/cafe/privacy";
// Looked up by name once, while the settings window is built; a light that appears under this name
// later is not picked up.
constexpr const char* kMainLight = "light_sun";

// ---------------------------------------------------------------- names a script finds
constexpr const char* kButtonCloseSettings = "button_close_settings";
constexpr const char* kButtonSound = "button_sound";
constexpr const char* kButtonMusic = "button_music";
constexpr const char* kButtonVibrate = "button_vibrate";
constexpr const char* kButtonShadow = "button_shadow";
constexpr const char* kButtonRate = "button_rate";
constexpr const char* kButtonMoreGames = "button_more_games";
constexpr const char* kButtonPrivacyPolicy = "button_privacy_policy";
constexpr const char* kButtonAdsConsent = "button_ads_personalised";
constexpr const char* kButtonColourHelp = "button_colour_help";
constexpr const char* kButtonReduceMotion = "button_reduce_motion";
constexpr const char* kButtonTextSize = "button_text_size";
constexpr const char* kButtonLeftHand = "button_left_hand";
constexpr const char* kConsentWindow = "window_consent";
constexpr const char* kButtonConsentYes = "button_consent_personalised";
constexpr const char* kButtonConsentNo = "button_consent_non_personalised";
constexpr const char* kButtonCloseGift = "button_close_gift";
constexpr const char* kButtonGetGift = "button_get_money_gift";
constexpr const char* kButtonCloseNotEnoughMoney = "button_close_not_enough_money";
constexpr const char* kButtonGetNotEnoughMoney = "button_get_money_not_enough_money";

// ---------------------------------------------------------------- texts
constexpr Texts kSettingsTitle{"Настройки", "Settings"};
constexpr Texts kSound{"Звуки", "Sounds"};
constexpr Texts kMusic{"Музыка", "Music"};
constexpr Texts kVibrate{"Вибрация", "Vibration"};
constexpr Texts kShadows{"Тени", "Shadows"};
constexpr Texts kAdsConsent{"Реклама по интересам", "Personalised adverts"};
constexpr Texts kColourHelp{"Помощь с цветами", "Colour-blind help"};
constexpr Texts kReduceMotion{"Меньше движения", "Reduce motion"};
constexpr Texts kTextSize{"Крупный текст", "Large text"};
constexpr Texts kLeftHand{"Под левую руку", "Left hand"};
constexpr Texts kConsentTitle{"Реклама и данные", "Adverts and data"};
constexpr Texts kConsentText{"Игра бесплатна благодаря рекламе./nПодбирать рекламу/nпо вашим интересам?",
                             "The game is free thanks to adverts./nMay we choose adverts/nto match your interests?"};
constexpr Texts kConsentYes{"Да, по интересам", "Yes, personalised"};
constexpr Texts kConsentNo{"Нет, обычную", "No, general ones"};
constexpr Texts kConsentNote{"Ответ можно изменить в настройках", "You can change it in the settings"};
constexpr Texts kRate{"Оценить игру", "Rate the game"};
constexpr Texts kMoreGames{"Другие игры", "More games"};
constexpr Texts kPrivacy{"Политика конфиденциальности", "Privacy policy"};
constexpr Texts kClose{"Закрыть", "Close"};
constexpr Texts kGiftTitle{"Подарок", "Gift"};
constexpr Texts kGiftText{"Посмотрите рекламу/nи заберите подарок", "Watch an advert/nand take your gift"};
constexpr Texts kNotEnoughTitle{"Не хватает денег", "Not enough money"};
constexpr Texts kNotEnoughText{"Посмотрите рекламу/nи получите монеты", "Watch an advert/nand get coins"};
constexpr Texts kTakeForAdvert{"Забрать за рекламу", "Take for an advert"};

// ---------------------------------------------------------------- layout (canvas units; every
// element is centred on its parent unless said otherwise)
// The settings card sits between the top bar and the advert banner. Its nine switches stand in
// three rows of three tiles (sound and feel; the look; the hand, the colours and the adverts), each
// tile its switch above its name: tiles 216 apart down and 320 across, so that every one owns a
// fingertip's square on a phone 360 points across (144 units there), and so do the links below.
constexpr Vec2 kSettingsCardPos{0, 20};
// With the card's centre at y 20, its 1320 units reach from 680 down to -640 around the parent's
// centre. Positions of everything on the card count from the card's own centre, so its edges are
// at 660 and -660 for them.
constexpr Vec2 kSettingsCardSize{1000, 1320};
constexpr Vec2 kSettingsTitlePos{0, 590};
constexpr Vec2 kSettingsTitleSize{900, 90};
constexpr Vec2 kTitleSize{760, 120};
// Tiles are 300 wide, so columns 320 apart leave gaps of 20. The outer tiles end at 320 + 150 =
// 470, which is 30 inside the card's half width of 500; a wider tile or step has to fit in that
// margin.
constexpr float kSwitchColumnsX[3] = {-320, 0, 320};
// Tiles are 200 high, so a step of 216 leaves 16 between rows. The top row ends at 520, under the
// title's lower edge at 545; the bottom row ends at -112, above the links, whose upper edge is at
// -145.
constexpr float kSwitchRowsY[3] = {420, 204, -12};
constexpr Vec2 kSwitchTileSize{300, 200};
// Inside a tile, whose half height is 100, the switch covers 20 to 90 and the name below covers
// -98 to 18. Only 2 units lie between them, so a taller label must push the switch up or make the
// tile higher.
constexpr Vec2 kSwitchIconPos{0, 55};
constexpr Vec2 kSwitchIconSize{136, 70};
// Room for two lines of the name, large text too.
constexpr Vec2 kSwitchLabelPos{0, -40};
constexpr Vec2 kSwitchLabelSize{284, 116};
// Rating and more games side by side, the privacy policy below them.
constexpr Vec2 kRatePos{-245, -200};
constexpr Vec2 kMoreGamesPos{245, -200};
constexpr Vec2 kHalfLinkSize{460, 110};
// Smaller than a switch's tile, so that the keys' focus starts on the first switch.
constexpr Vec2 kPrivacyPos{0, -350};
constexpr Vec2 kLinkSize{540, 110};
constexpr Vec2 kSettingsClosePos{0, -510};
constexpr Vec2 kCloseSize{420, 120};

// The offer's card is filled from top to bottom without overlap: title 400 to 280, message 260 to
// 120, figure 95 to -15, advert button -65 to -215, close button -260 to -380, with the card's
// edges at 430 and -430.
constexpr Vec2 kOfferCardSize{860, 860};
constexpr Vec2 kOfferTitlePos{0, 340};
constexpr Vec2 kOfferTextPos{0, 190};
constexpr Vec2 kOfferTextSize{760, 140};
// The coin ends at -100 + 42 = -58 and the figure's box starts at 60 - 100 = -40. The figure is
// aligned left, so it stays 18 units from the coin however many digits it has.
constexpr Vec2 kOfferCoinPos{-100, 40};
constexpr Vec2 kOfferCoinSize{84, 84};
constexpr Vec2 kOfferAmountPos{60, 40};
constexpr Vec2 kOfferAmountSize{200, 110};
constexpr Vec2 kOfferButtonPos{0, -140};
constexpr Vec2 kOfferButtonSize{640, 150};
constexpr Vec2 kOfferClosePos{0, -320};

// The answers are 150 high and 180 apart, which leaves 30 between them. The message box is 300
// high, from 370 down to 70, and so ends 55 above the first answer.
constexpr Vec2 kConsentCardSize{900, 1100};
constexpr Vec2 kConsentTitlePos{0, 440};
constexpr Vec2 kConsentTextPos{0, 220};
constexpr Vec2 kConsentTextSize{820, 300};
constexpr Vec2 kConsentYesPos{0, -60};
constexpr Vec2 kConsentNoPos{0, -240};
constexpr Vec2 kConsentButtonSize{700, 150};
constexpr Vec2 kConsentNotePos{0, -420};
constexpr Vec2 kConsentNoteSize{820, 90};
constexpr float kConsentShade = 0.6f;  // the game behind the window, darkened

constexpr unsigned kRowColor = 0x5B3A26;
constexpr unsigned kSwitchOnColor = C::kUiWin;
constexpr unsigned kSwitchOffColor = C::kButtonLocked;

// ---------------------------------------------------------------- helpers

engine::Image* Fill(GameObject* _go, unsigned _hex, bool _raycast = true) {
    return ui::Fill(_go, Color::FromHex(_hex), _raycast);
}

// Starts with an empty string: Words fills it for labels, while an offer's amount is left for its
// window to write.
engine::Text* Text(GameObject* _go, int _size, unsigned _hex, engine::TextAnchor _align) {
    return ui::AddText(_go, "", _size, _align, _hex);
}

// A label with words: both languages, put on it before its first frame.
engine::Text* Words(engine::Engine& _e, GameObject* _parent, const std::string& _name, Vec2 _offset, Vec2 _size,
                    const Texts& _texts, int _fontSize, unsigned _hex = C::kUiText,
                    engine::TextAnchor _align = engine::TextAnchor::MiddleCenter) {
    // The English words go on the label at once, passed through ReplaceLineBreaks because the
    // constants write a line break as /n. Localize gets both languages in their raw form, with
    // those marks still in them, so it must not be handed text that is already converted.
    GameObject* go = Node(_e, _name, _parent, _offset, _size);
    engine::Text* t = Text(go, _fontSize, _hex, _align);
    t->text = Localizations::ReplaceLineBreaks(_texts.eng);
    ui::Localize(go, _texts.rus, _texts.eng);
    return t;
}

// A window: stretched, faded by the UI manager through its group, inactive until first shown; what
// it shows is centred in the room above the advert banner (a window reaching the screen's bottom
// itself keeps that room in a panel of its own).
GameObject* Window(engine::Engine& _e, const char* _name, GameObject* _uiRoot, bool _roomAboveBanner = true) {
    // The card and the window's component are added after this returns, to an object that is
    // already inactive, so a window never shows half built. The group must be on this root object,
    // not on the card, for the fade to cover everything in the window.
    GameObject* w = Stretched(_e, _name, _uiRoot);
    w->AddComponent<engine::CanvasGroup>();
    if (_roomAboveBanner) w->AddComponent<BannerRoom>();
    w->SetActive(false);
    return w;
}

// A button with a caption filling it.
engine::Button* CaptionButton(engine::Engine& _e, GameObject* _parent, const char* _name, Vec2 _offset, Vec2 _size,
                              unsigned _hex, const Texts& _caption, int _fontSize, unsigned _textHex) {
    // The fill is both the button's target graphic and the surface that takes the touch. The
    // caption is a child of the same size at offset zero, so it follows the button when that is
    // moved, but a resize must go through _size to reach both.
    GameObject* go = Node(_e, _name, _parent, _offset, _size);
    auto* b = go->AddComponent<engine::Button>();
    b->targetGraphic = Fill(go, _hex);
    Words(_e, go, "caption", {0, 0}, _size, _caption, _fontSize, _textHex);
    return b;
}

// The close button: the UI manager hides the top window.
Brelk::UI::UtilitCloseWindow* CloseButton(engine::Engine& _e, GameObject* _window, GameObject* _card, const char* _name,
                                          Vec2 _offset) {
    // The button belongs to the card, while the component that closes goes on the window's root
    // object. It is returned so that a caller can still adjust it: the settings window turns its
    // tap sound off and subscribes to its closing, the offers leave it as it is.
    engine::Button* close = CaptionButton(_e, _card, _name, _offset, kCloseSize, C::kMachine, kClose, T::kHeading, C::kUiText);
    ui::AddIcon(_e, &close->gameObject(), icons::Icon::Close);
    return _window->AddComponentWith<Brelk::UI::UtilitCloseWindow>(
        [&](Brelk::UI::UtilitCloseWindow& _u) { _u.buttonCloseWindow = close; });
}

// A switch drawn as a rounded track with its knob: on to the right on a green track, off to the left
// on a grey one; half-way (the vibration's light strength) the knob stands in the middle of a green
// track.
std::shared_ptr<engine::Sprite> SwitchSprite(bool _on, bool _half = false) {
    // The track's colour follows _on alone, so the half-way switch has to be asked for as (true,
    // true); with _on false its track would be grey, like the one for off.
    return icons::Switch(_on, Color::FromHex(_on ? kSwitchOnColor : kSwitchOffColor), Color::FromHex(C::kUiText), 64, _half);
}

using ui::CoinSprite;

// One switch tile: the whole tile is the button, its switch above its name.
struct SwitchRow {
    // Both pointers only refer to components that live on the tile's objects. The button is what
    // the settings window listens to, the icon is the image it gets together with the sprites for
    // on and off.
    engine::Button* button = nullptr;
    engine::Image* icon = nullptr;
};
SwitchRow BuildSwitchRow(engine::Engine& _e, GameObject* _card, const char* _name, int _row, int _column, const Texts& _label) {
    SwitchRow row;
    // Row and column index the tables directly and have to be 0 to 2. Row 2, column 1, for
    // example, puts the colour help at x 0, y -12.
    GameObject* go = Node(_e, _name, _card, {kSwitchColumnsX[_column], kSwitchRowsY[_row]}, kSwitchTileSize);
    row.button = go->AddComponent<engine::Button>();
    row.button->targetGraphic = Fill(go, kRowColor);
    // No sprite is set here; the settings window gets this image along with its sprites. White
    // leaves a sprite's own colours unchanged, and with touches off the press goes through to the
    // tile, which is the button.
    row.icon = Fill(Node(_e, "icon", go, kSwitchIconPos, kSwitchIconSize), 0xFFFFFF, false);
    Words(_e, go, "label", kSwitchLabelPos, kSwitchLabelSize, _label, T::kBody);
    return row;
}

// The card of a money offer, and its component's fields.
template <typename Offer>
Offer* BuildOffer(engine::Engine& _e, GameObject* _window, const Texts& _title, const Texts& _text,
                   const char* _buttonName, const char* _closeName, int _amount) {
    // Offer may be any component with the fields buttonGetMoney, moneyView and countMoney;
    // GiftWindow and NotEnoughtMoneyWindow both have them. The object names "card", "title",
    // "coin" and "amount" are the same in both windows, so a search for one of them should start
    // from the window.
    GameObject* card = Node(_e, "card", _window, {0, 0}, kOfferCardSize);
    Fill(card, C::kUiPanel)->shape = engine::ImageShape::Panel;
    Words(_e, card, "title", kOfferTitlePos, kTitleSize, _title, T::kTitle);
    Words(_e, card, "message", kOfferTextPos, kOfferTextSize, _text, T::kBody);
    Node(_e, "coin", card, kOfferCoinPos, kOfferCoinSize)->AddComponentWith<engine::Image>([](engine::Image& _i) {
        _i.sprite = CoinSprite();
        _i.raycastTarget = false;
    });
    // Figures only, written by the window: no translation.
    engine::Text* amount = Text(Node(_e, "amount", card, kOfferAmountPos, kOfferAmountSize), T::kFigure, C::kUiAccent,
                                engine::TextAnchor::MiddleLeft);
    amount->font = ui::kFiguresFont;
    // Carries the same words in both offers; only the object's name differs, so that each window's
    // button can be found on its own.
    engine::Button* get = CaptionButton(_e, card, _buttonName, kOfferButtonPos, kOfferButtonSize, C::kUiAccent,
                                        kTakeForAdvert, T::kHeading, C::kUiPanel);
    CloseButton(_e, _window, card, _closeName, kOfferClosePos);
    // Goes on the window's root object, beside its group, after the button and the figure exist.
    // The component is given the sum as a number and the text to show it in, so nothing is written
    // into the figure here.
    return _window->AddComponentWith<Offer>([&](Offer& _w) {
        _w.buttonGetMoney = get;
        _w.moneyView = amount;
        _w.countMoney = _amount;
    });
}

}  // namespace

GameObject* BuildSettingsWindow(engine::Engine& _e, GameObject* _uiRoot) {
    if (!_uiRoot) {
        engine::Log::Warning("BuildSettingsWindow: no interface root; the window is not built");
        return nullptr;
    }
    // Only fills a gap: an identifier that was set before this window is built stays as it is.
    if (engine::Application::identifier().empty()) engine::Application::SetIdentifier(kApplicationIdentifier);

    // The main light, and the stored shadow choice put on it as the scene starts.
    engine::Light* light = nullptr;
    // A missing light, or an object of that name without a Light, leaves the pointer null. The
    // window is built all the same and its shadow switch is still there.
    if (GameObject* sun = _e.Find(kMainLight)) light = sun->GetComponent<engine::Light>();
    // The shadow type to return to when shadows are switched on. A light that casts shadows keeps
    // its own type; a light set to None, or no light at all, gives Soft, so that "on" never means
    // None. It has to be read before StoredShadowMode is added below, since a stored "off" put on
    // the light would hide the type it was set up with.
    const engine::LightShadows enabled =
        light && light->shadows != engine::LightShadows::None ? light->shadows : engine::LightShadows::Soft;
    if (light)
        light->gameObject().AddComponentWith<StoredShadowMode>([&](StoredShadowMode& _s) {
            _s.mainLight = light;
            _s.enabledShadowsType = enabled;
        });
    else
        engine::Log::Info("BuildSettingsWindow: no light '{}'; the shadow switch only stores the choice", kMainLight);

    GameObject* window = Window(_e, M::kSettingsWindow, _uiRoot);
    GameObject* card = Node(_e, "card", window, kSettingsCardPos, kSettingsCardSize);
    Fill(card, C::kUiPanel)->shape = engine::ImageShape::Panel;
    Words(_e, card, "title", kSettingsTitlePos, kSettingsTitleSize, kSettingsTitle, T::kTitle);
    // The two numbers are row and column, so moving a switch means changing them here. The sound
    // stays first, in the top left corner, because the keys' focus is meant to start there.
    const SwitchRow sound = BuildSwitchRow(_e, card, kButtonSound, 0, 0, kSound);
    const SwitchRow music = BuildSwitchRow(_e, card, kButtonMusic, 0, 1, kMusic);
    const SwitchRow vibrate = BuildSwitchRow(_e, card, kButtonVibrate, 0, 2, kVibrate);
    const SwitchRow shadow = BuildSwitchRow(_e, card, kButtonShadow, 1, 0, kShadows);
    const SwitchRow reduceMotion = BuildSwitchRow(_e, card, kButtonReduceMotion, 1, 1, kReduceMotion);
    const SwitchRow textSize = BuildSwitchRow(_e, card, kButtonTextSize, 1, 2, kTextSize);
    const SwitchRow leftHand = BuildSwitchRow(_e, card, kButtonLeftHand, 2, 0, kLeftHand);
    const SwitchRow colourHelp = BuildSwitchRow(_e, card, kButtonColourHelp, 2, 1, kColourHelp);
    const SwitchRow adsConsent = BuildSwitchRow(_e, card, kButtonAdsConsent, 2, 2, kAdsConsent);
    engine::Button* rate = CaptionButton(_e, card, kButtonRate, kRatePos, kHalfLinkSize, C::kUiAccent, kRate, T::kBody, C::kUiPanel);
    engine::Button* more = CaptionButton(_e, card, kButtonMoreGames, kMoreGamesPos, kHalfLinkSize, C::kUiAccent, kMoreGames, T::kBody,
                                         C::kUiPanel);
    engine::Button* privacy = CaptionButton(_e, card, kButtonPrivacyPolicy, kPrivacyPos, kLinkSize, C::kUiAccent, kPrivacy,
                                            T::kBody, C::kUiPanel);
    Brelk::UI::UtilitCloseWindow* close = CloseButton(_e, window, card, kButtonCloseSettings, kSettingsClosePos);

    // The sprites are made once and shared by all nine switches, so a change to one of them would
    // show on every tile that uses it.
    const std::shared_ptr<engine::Sprite> on = SwitchSprite(true), off = SwitchSprite(false);
    const std::shared_ptr<engine::Sprite> half = SwitchSprite(true, true);
    auto* settings = window->AddComponentWith<SettingsWindow>([&](SettingsWindow& _s) {
        _s.buttonSound = sound.button;
        _s.iconSound = sound.icon;
        _s.soundOn = on;
        _s.soundOff = off;
        _s.buttonMusic = music.button;
        _s.iconMusic = music.icon;
        _s.musicOn = on;
        _s.musicOff = off;
        _s.buttonVibrate = vibrate.button;
        _s.iconVibrate = vibrate.icon;
        _s.vibrateOn = on;
        _s.vibrateOff = off;
        // Vibration is the one switch with a third picture, for its light strength; the others are
        // given on and off only.
        _s.vibrateLight = half;
        _s.buttonShadow = shadow.button;
        _s.mainLight = light;
        // The same value that StoredShadowMode received above. The two must agree, or the shadows
        // set at the start and those set by the switch would be of different types.
        _s.enabledShadowsType = enabled;
        _s.iconShadow = shadow.icon;
        _s.shadowOn = on;
        _s.shadowOff = off;
        _s.buttonAdsConsent = adsConsent.button;
        _s.iconAdsConsent = adsConsent.icon;
        _s.adsConsentOn = on;
        _s.adsConsentOff = off;
        _s.buttonColourHelp = colourHelp.button;
        _s.iconColourHelp = colourHelp.icon;
        _s.buttonReduceMotion = reduceMotion.button;
        _s.iconReduceMotion = reduceMotion.icon;
        _s.buttonTextSize = textSize.button;
        _s.iconTextSize = textSize.icon;
        // One pair serves three switches: colour help, reduced motion and text size. The left hand
        // has a pair of its own below, although the sprites are the same.
        _s.optionOn = on;
        _s.optionOff = off;
        _s.buttonLeftHand = leftHand.button;
        _s.iconLeftHand = leftHand.icon;
        _s.leftHandOn = on;
        _s.leftHandOff = off;
        _s.buttonRate = rate;
        _s.buttonMoreGames = more;
        _s.linkMoreGamesAndroid = kLinkMoreGames;
        _s.buttonPrivacyPolicy = privacy;
        _s.linkPrivacyPolicy = kLinkPrivacyPolicy;
    });
    // The handler keeps a Ref instead of the raw pointer and asks it at each closing, so if the
    // settings component is gone by then no sound is played and nothing stale is touched.
    engine::Ref<SettingsWindow> ref(settings);
    close->playTapSound = false;  // the window's own closing sound is the press's one sound
    close->closeEvent.Subscribe(*settings, [ref] {
        if (SettingsWindow* s = ref.Get()) s->PlayCloseSound();
    });
    return window;
}

GameObject* BuildConsentWindow(engine::Engine& _e, GameObject* _uiRoot, std::optional<AdConsent::Answer> _answerForRun) {
    if (!_uiRoot) {
        engine::Log::Warning("BuildConsentWindow: no interface root; the window is not built");
        return nullptr;
    }
    // Without banner room on the root object, the shade can cover the whole screen, the strip at
    // the bottom included. The panel "room" below gets it instead, so only the card is moved clear
    // of the advert.
    GameObject* window = Window(_e, kConsentWindow, _uiRoot, false);
    // The shade takes every touch: nothing behind the window is pressed until it is answered.
    Color shade = Color::FromHex(0x000000);
    shade.a = kConsentShade;
    // Must be made before the room: later children are drawn over earlier ones, so in the other
    // order the shade would darken the card and take the touches meant for its buttons.
    ui::Fill(Stretched(_e, "shade", window), shade, true);
    GameObject* room = Stretched(_e, "room", window);
    room->AddComponent<BannerRoom>();
    GameObject* card = Node(_e, "card", room, {0, 0}, kConsentCardSize);
    Fill(card, C::kUiPanel)->shape = engine::ImageShape::Panel;
    Words(_e, card, "title", kConsentTitlePos, kTitleSize, kConsentTitle, T::kTitle);
    Words(_e, card, "message", kConsentTextPos, kConsentTextSize, kConsentText, T::kBody);
    engine::Button* yes = CaptionButton(_e, card, kButtonConsentYes, kConsentYesPos, kConsentButtonSize, C::kUiAccent,
                                        kConsentYes, T::kHeading, C::kUiPanel);
    // There is no close button here, unlike in the other windows: the two answers are the only
    // buttons on the card.
    engine::Button* no = CaptionButton(_e, card, kButtonConsentNo, kConsentNoPos, kConsentButtonSize, C::kMachine,
                                       kConsentNo, T::kHeading, C::kUiText);
    Words(_e, card, "note", kConsentNotePos, kConsentNoteSize, kConsentNote, T::kCaption);
    window->AddComponentWith<ConsentWindow>([&](ConsentWindow& _w) {
        _w.buttonPersonalised = yes;
        _w.buttonNonPersonalised = no;
    });
    // The prompt can't sit on the window itself, which starts inactive and so would get no frames
    // in which to show it. An object of its own at the scene root stays active and holds the
    // window to be shown.
    _e.CreateObject("consent_prompt")->AddComponentWith<ConsentPrompt>([&](ConsentPrompt& _p) {
        _p.window = window;
        _p.answerForRun = _answerForRun;
    });
    return window;
}

GameObject* BuildGiftWindow(engine::Engine& _e, GameObject* _uiRoot) {
    if (!_uiRoot) {
        engine::Log::Warning("BuildGiftWindow: no interface root; the window is not built");
        return nullptr;
    }
    GameObject* window = Window(_e, M::kGiftWindow, _uiRoot);
    // The sum is read from the economy tuning now and passed by value, so a tuning changed after
    // the window is built doesn't reach it. The returned component isn't needed: it is already on
    // the window.
    BuildOffer<GiftWindow>(_e, window, kGiftTitle, kGiftText, kButtonGetGift, kButtonCloseGift,
                         MainSceneData::MainEconomyTuning().giftMoney);
    return window;
}

GameObject* BuildNotEnoughMoneyWindow(engine::Engine& _e, GameObject* _uiRoot) {
    if (!_uiRoot) {
        engine::Log::Warning("BuildNotEnoughMoneyWindow: no interface root; the window is not built");
        return nullptr;
    }
    GameObject* window = Window(_e, M::kNotEnoughMoneyWindow, _uiRoot);
    // Takes its sum from a tuning value of its own, so this offer and the gift can be balanced
    // separately.
    BuildOffer<NotEnoughtMoneyWindow>(_e, window, kNotEnoughTitle, kNotEnoughText, kButtonGetNotEnoughMoney,
                                      kButtonCloseNotEnoughMoney, MainSceneData::MainEconomyTuning().notEnoughMoneyMoney);
    return window;
}

}  // namespace scenes
