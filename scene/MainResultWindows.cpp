#include "scene/MainResultWindows.h"

#include "scene/MainLayout.h"
#include "scene/UiElements.h"
#include "scene/MainTranslations.h"

#include "effects/DecorativeTweens.h"
#include "gameplay/CameraController.h"
#include "progression/localisation/Localizations.h"
#include "screens/BannerRoom.h"
#include "screens/BarView.h"
#include "screens/CompleteWindow.h"
#include "screens/FinishWindowAnimation.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace L = MainLayout;
namespace C = MainLayout::colors;
namespace T = MainLayout::type;
using Texts = MainTranslations::LabelText;

// ---------------------------------------------------------------- texts
constexpr Texts kTake{"Забрать", "Take"};
constexpr Texts kTakeX2{"x2 за рекламу", "x2 for an advert"};
// The "/n" here is a slash and a letter, not an escape. Words passes the English text through
// Localizations::ReplaceLineBreaks before showing it.
constexpr Texts kSkip{"Пропустить/n(реклама)", "Skip/n(advert)"};
constexpr Texts kToMenu{"В меню", "Menu"};
constexpr Texts kTotal{"Итого", "Total"};
constexpr Texts kWinStamp{"Отлично", "Great"};
constexpr Texts kLoseStamp{"Увы", "Oops"};
constexpr Texts kPassMark{"Цель", "Goal"};

// ---------------------------------------------------------------- layout (canvas units; every
// element is centred on its parent unless said otherwise)
constexpr Vec2 kCompleteCardPos{0, 80};
constexpr Vec2 kCompleteCardSize{860, 560};
constexpr Vec2 kCompleteTitlePos{0, 170};
constexpr Vec2 kBarPos{0, -90};
constexpr Vec2 kBarSize{700, 60};
constexpr Vec2 kPassLineSize{8, 100};
constexpr Vec2 kCurrentLineSize{12, 100};
constexpr Vec2 kMarkerLabelSize{200, 60};
constexpr float kMarkerLabelOffsetY = 85;
constexpr float kPassCaptionRise = 55;  // above the pass marker's percent
constexpr Vec2 kPassCaptionSize{220, 50};

constexpr Vec2 kWinLightSize{1500, 1500};  // the turning rays behind the win card
constexpr Vec2 kCardSize{860, 1020};  // rests at the window's centre
constexpr Vec2 kTitlePos{0, 420};
constexpr Vec2 kTitleSize{620, 120};
// From the card's bottom right corner, clear of the title and the total; over the corner, yet far
// enough in that the turned stamp keeps off the screen's edge on the narrowest phones.
constexpr Vec2 kSealPos{-95, 60};
constexpr Vec2 kSealSize{230, 230};
constexpr float kSealTurn = -14.0f;
constexpr float kSealInset = 24;      // the stamp's word keeps this far from its edges
constexpr float kCupSlotX[3] = {-265, 0, 265};
constexpr float kCupSlotY = 80;
constexpr Vec2 kCupSlotSize{240, 360};
constexpr Vec2 kCupPictureSize{120, 180};  // a tall glass
constexpr float kCupRim = 30;  // the light tile around a cup's picture
constexpr Vec2 kCupPicturePos{0, 50};
constexpr Vec2 kCupPercentPos{0, -120};
constexpr Vec2 kCupPercentSize{230, 80};
constexpr Vec2 kTotalCaptionPos{-150, -300};
constexpr Vec2 kTotalValuePos{140, -300};  // clear of the stamp over the corner
constexpr Vec2 kTotalSize{300, 100};
// The buttons hang below the card: its bottom edge is at -510, and a button 190 high centred here
// reaches up to -595, leaving 85 between them.
constexpr float kButtonsPosY = -690;
// Indexed by side, 0 for left and 1 for right. Buttons 400 wide leave a gap of 30 in the middle.
constexpr float kButtonsX[2] = {-215, 215};
constexpr Vec2 kButtonSize{400, 190};
constexpr Vec2 kButtonCaptionPos{0, 40};
constexpr Vec2 kButtonValuePos{0, -45};
constexpr Vec2 kButtonLineSize{380, 80};

constexpr unsigned kSlotColor = 0x5B3A26;
constexpr unsigned kBarFrameColor = 0x2E1C12;

// ---------------------------------------------------------------- helpers

using ui::Node;
using ui::Rect;
using ui::Stretched;

// Raycasts are on by default, so the cards and buttons catch touches; decorative parts pass false
// to let them through.
engine::Image* Fill(GameObject* _go, unsigned _hex, float _alpha = 1.0f, bool _raycast = true) {
    return ui::Fill(_go, Color::FromHex(_hex, _alpha), _raycast);
}

// Starts empty, so the caller or the window's code has to write the string.
engine::Text* Text(GameObject* _go, int _size, unsigned _hex) { return ui::AddText(_go, "", _size, engine::TextAnchor::MiddleCenter, _hex); }

constexpr unsigned kStampTextColor = 0x3B2A20;

// A label with words: both languages, put on it before its first frame.

engine::Text* Words(engine::Engine& _e, GameObject* _parent, const std::string& _name, Vec2 _offset, Vec2 _size,
                    const Texts& _texts, int _fontSize, unsigned _hex = C::kUiText) {
    GameObject* go = Node(_e, _name, _parent, _offset, _size);
    engine::Text* t = Text(go, _fontSize, _hex);
    // Only the directly shown text has its line breaks replaced; Localize below receives both
    // strings as they were written, marker included.
    t->text = Localizations::ReplaceLineBreaks(_texts.eng);
    ui::Localize(go, _texts.rus, _texts.eng);
    return t;
}

// A label the window's code writes (numbers, percents): no translation, so nothing overwrites it.
engine::Text* Number(engine::Engine& _e, GameObject* _parent, const std::string& _name, Vec2 _offset, Vec2 _size,
                     int _fontSize, unsigned _hex = C::kUiText) {
    engine::Text* t = Text(Node(_e, _name, _parent, _offset, _size), _fontSize, _hex);
    t->font = ui::kFiguresFont;
    return t;
}

// Inactive from the start: nothing in it wakes before the window is first shown. Its card and
// buttons are centred in the room above the advert banner.
GameObject* Window(engine::Engine& _e, const char* _name, GameObject* _uiRoot) {
    GameObject* w = Stretched(_e, _name, _uiRoot);
    w->AddComponent<engine::CanvasGroup>();
    w->AddComponent<BannerRoom>();
    w->SetActive(false);
    return w;
}

// Fill keeps its default raycast here, which the button needs in order to be pressed. Its image
// also becomes the graphic the button acts on.
engine::Button* Button(GameObject* _go, unsigned _hex) {
    auto* b = _go->AddComponent<engine::Button>();
    b->targetGraphic = Fill(_go, _hex);
    return b;
}

// ---------------------------------------------------------------- the windows

CompleteWindow* BuildComplete(engine::Engine& _e, GameObject* _window) {
    GameObject* card = Node(_e, "card", _window, kCompleteCardPos, kCompleteCardSize);
    Fill(card, C::kUiPanel)->shape = engine::ImageShape::Panel;
    Words(_e, card, "title", kCompleteTitlePos, {760, 130}, MainTranslations::kCompleteTitle, T::kTitle);

    GameObject* frame = Node(_e, "bar", card, kBarPos, kBarSize);
    Fill(frame, kBarFrameColor, 1.0f, false)->shape = engine::ImageShape::Rounded;
    engine::Image* fill = Fill(Stretched(_e, "bar_fill", frame), C::kUiAccent, 1.0f, false);
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillOrigin = 0;
    fill->fillAmount = 0.0f;

    // Both markers share one parent exactly as wide as the bar, so x = 0 is the bar's middle.
    GameObject* markers = Stretched(_e, "bar_markers", frame);
    GameObject* passLine = Node(_e, "pass_line", markers, {0, 0}, kPassLineSize);
    Fill(passLine, C::kUiText, 1.0f, false);
    engine::Text* passText = Number(_e, passLine, "pass_percent", {0, kMarkerLabelOffsetY}, kMarkerLabelSize, T::kCaption);
    GameObject* currentLine = Node(_e, "current_line", markers, {0, 0}, kCurrentLineSize);
    Fill(currentLine, C::kLampCurrent, 1.0f, false);
    engine::Text* currentText = Number(_e, currentLine, "current_percent", {0, -kMarkerLabelOffsetY}, kMarkerLabelSize,
                                       T::kFigure, C::kLampCurrent);
    // The caption rides on the pass marker, over its percent, and hides with it.
    Words(_e, passLine, "pass_caption", {0, kMarkerLabelOffsetY + kPassCaptionRise}, kPassCaptionSize, kPassMark, T::kCaption);

    auto* bar = card->AddComponentWith<BarView>([&](BarView& _b) {
        _b.animationTime = 2.0f;
        _b.bar = fill;
        _b.targetPercentLine = Rect(passLine);
        _b.targetPercentText = passText;
        _b.currentPercentLine = Rect(currentLine);
        _b.currentPercentText = currentText;
    });
    return _window->AddComponentWith<CompleteWindow>([&](CompleteWindow& _c) {
        _c.timeShowing = 2.0f;
        _c.barView = bar;
    });
}

// Soft rays from the centre: twelve wedges fading outwards, transparent between them.
std::shared_ptr<engine::Sprite> RaysSprite() {
    constexpr int kSize = 128;
    // Every pixel starts as transparent white rather than transparent black, so smoothing between
    // neighbouring pixels does not darken the edges of the rays.
    auto texture = std::make_shared<engine::Texture>(kSize, kSize, Color(1, 1, 1, 0));
    texture->name = "rays";
    const float r = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measured from the pixel's centre. The middle falls between pixels 63 and 64, at -0.5
            // and 0.5, so dx and dy are never zero and the angle is always defined.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            // Distance is scaled so that 1 is the edge of the inscribed circle; the corners beyond
            // it keep their transparent start colour.
            if (d > 1.0f) continue;
            // The cosine of twelve times the angle peaks once every 30 degrees, which gives the
            // twelve wedges.
            const float wedge = std::cos(std::atan2(dy, dx) * 12.0f);
            // A wedge value of 0.2 or less gives nothing, 0.6 gives 0.6, and from about 0.87 up
            // the result is held at 1. The last factor fades it outwards, so halfway to the edge
            // even the middle of a ray has an alpha of only 0.5.
            const float a = std::clamp((wedge - 0.2f) * 1.5f, 0.0f, 1.0f) * (1.0f - d);
            texture->SetPixel(x, y, Color(1, 1, 1, a));
        }
    }
    // Comes after the last SetPixel, so that the finished pixels are the ones the texture takes
    // over.
    texture->Apply();
    return engine::Sprite::Create(texture, "rays");
}

// The win window's light behind its card: turning slowly and glowing through warm tints.
void BuildWinLight(engine::Engine& _e, GameObject* _window) {
    // Call this before BuildCard, so that the card is drawn over the light. At 1500 square the
    // light reaches past the card by 320 at the sides and 240 above and below.
    GameObject* light = Node(_e, "light", _window, {0, 0}, kWinLightSize);
    engine::Image* image = Fill(light, 0xFFFFFF, 1.0f, false);
    // The sprite is pure white, so the image's colour alone decides the tint that is seen.
    image->sprite = RaysSprite();
    light->AddComponentWith<LightRotate>([](LightRotate& _l) { _l.timeOneCircle = 12.0f; });
    light->AddComponentWith<ColorChange>([](ColorChange& _c) {
        _c.animationTime = 1.5f;
        _c.color0 = Color::FromHex(0xFFE08A, 0.8f);
        _c.color1 = Color::FromHex(0xFFC94A, 0.8f);
        _c.color2 = Color::FromHex(0xFFF3C4, 0.8f);
        _c.color3 = Color::FromHex(0xFFB347, 0.8f);
    });
}

// The card shared by the win and lose windows, and its animation (the buttons are set by the caller).
FinishWindowAnimation* BuildCard(engine::Engine& _e, GameObject* _window, const Texts& _title, const Texts& _stamp,
                                 unsigned _stampColor) {
    GameObject* card = Node(_e, "card", _window, {0, 0}, kCardSize);
    Fill(card, C::kUiPanel)->shape = engine::ImageShape::Panel;
    Words(_e, card, "title", kTitlePos, kTitleSize, _title, T::kTitle);

    std::vector<engine::Ref<engine::Text>> percents;
    std::vector<engine::Ref<engine::Image>> icons;
    std::vector<engine::Ref<GameObject>> empties;
    for (size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        GameObject* slot = Node(_e, "cup_slot_" + n, card, {kCupSlotX[i], kCupSlotY}, kCupSlotSize);
        Fill(slot, kSlotColor, 1.0f, false)->shape = engine::ImageShape::Rounded;
        // A light tile with a wide rim, so that a dark drink (coffee alone is near the card's colour)
        // shows as a drink in a cup rather than as an empty frame.
        Fill(Node(_e, "cup_backdrop_" + n, slot, kCupPicturePos, kCupPictureSize + Vec2(kCupRim * 2)), C::kButton, 1.0f, false)->shape = engine::ImageShape::Rounded;
        GameObject* empty = Node(_e, "cup_empty_" + n, slot, kCupPicturePos, kCupPictureSize);
        Fill(empty, C::kButtonLocked, 0.6f, false);
        GameObject* icon = Node(_e, "cup_icon_" + n, slot, kCupPicturePos, kCupPictureSize);
        auto* image = Fill(icon, 0xFFFFFF, 1.0f, false);
        // Over whatever the drink is: its lit surface at the top and a glass's shine down its side.
        Fill(Node(_e, "cup_surface_" + n, icon, {0, kCupPictureSize.y * 0.46f}, {kCupPictureSize.x, kCupPictureSize.y * 0.08f}),
             0xF5D9A8, 0.55f, false);
        Fill(Node(_e, "cup_shine_" + n, icon, {-kCupPictureSize.x * 0.28f, -kCupPictureSize.y * 0.04f},
                  {kCupPictureSize.x * 0.12f, kCupPictureSize.y * 0.72f}),
             0xFFFFFF, 0.3f, false);
        empty->SetActive(false);
        percents.push_back(Number(_e, slot, "cup_percent_" + n, kCupPercentPos, kCupPercentSize, T::kFigure));
        icons.push_back(image);
        empties.push_back(empty);
    }
    Words(_e, card, "total_caption", kTotalCaptionPos, kTotalSize, kTotal, T::kHeading);
    engine::Text* total = Number(_e, card, "total", kTotalValuePos, kTotalSize, T::kFigure, C::kUiAccent);
    total->text = "0";

    // The stamp last, so it is drawn over the card's corner.
    GameObject* seal = Node(_e, "seal", card, kSealPos, kSealSize, {1, 0});
    Fill(seal, _stampColor, 1.0f, false)->shape = engine::ImageShape::Rounded;
    seal->transform().SetLocalEulerAngles({0, 0, kSealTurn});
    // Espresso on the stamp's bright colour: cream would be lost on the green.
    Words(_e, seal, "seal_text", {0, 0}, kSealSize - Vec2(kSealInset * 2), _stamp, T::kHeading, kStampTextColor);

    return _window->AddComponentWith<FinishWindowAnimation>([&](FinishWindowAnimation& _f) {
        _f.background = Rect(card);
        _f.seal = Rect(seal);
        _f.defaultButtonsPosY = kButtonsPosY;
        _f.percentCups = percents;
        _f.contentCups = icons;
        _f.emptyCups = empties;
        _f.defaultColor = Color::FromHex(C::kUiText);
        _f.winColor = Color::FromHex(C::kUiWin);
        _f.loseColor = Color::FromHex(C::kUiLose);
        _f.animationTimePercent = 0.5f;
        _f.totalView = total;
    });
}

// `_side` has to be 0 or 1, as it indexes kButtonsX directly. The parent is the window and not the
// card, so the position is measured from the window's centre.
GameObject* ButtonObject(engine::Engine& _e, GameObject* _window, const char* _name, size_t _side) {
    return Node(_e, _name, _window, {kButtonsX[_side], kButtonsPosY}, kButtonSize);
}

}  // namespace

ResultWindowParts BuildResultWindows(engine::Engine& _e, GameObject* _uiRoot, GameObject* _menuScreen,
                                     CameraController* _camera) {
    ResultWindowParts parts;

    // Complete window: the passed cup's score on the bar.
    parts.completeObject = Window(_e, L::kWindowComplete, _uiRoot);
    parts.completeWindow = BuildComplete(_e, parts.completeObject);

    // Win window: the card, the plain reward on the left button, the double one on the right.
    parts.winObject = Window(_e, L::kWindowWin, _uiRoot);
    BuildWinLight(_e, parts.winObject);
    parts.winAnimation = BuildCard(_e, parts.winObject, MainTranslations::kWinTitle, kWinStamp, C::kUiWin);
    GameObject* take = ButtonObject(_e, parts.winObject, L::kButtonGetMoney, 0);
    engine::Button* buttonTake = Button(take, C::kUiAccent);
    Words(_e, take, "caption", kButtonCaptionPos, kButtonLineSize, kTake, T::kHeading, C::kUiPanel);
    engine::Text* reward = Number(_e, take, "reward", kButtonValuePos, kButtonLineSize, T::kFigure, C::kUiPanel);
    GameObject* spawn = Node(_e, "spawn_point", take, kButtonValuePos, {0, 0});
    GameObject* takeX2 = ButtonObject(_e, parts.winObject, L::kButtonGetMoneyX2, 1);
    engine::Button* buttonTakeX2 = Button(takeX2, C::kMachine);
    Words(_e, takeX2, "caption", kButtonCaptionPos, kButtonLineSize, kTakeX2, T::kHeading);
    engine::Text* rewardX2 = Number(_e, takeX2, "reward", kButtonValuePos, kButtonLineSize, T::kFigure);
    GameObject* spawnX2 = Node(_e, "spawn_point", takeX2, kButtonValuePos, {0, 0});
    parts.winAnimation->buttonLeft = Rect(take);
    parts.winAnimation->buttonRight = Rect(takeX2);
    parts.winWindow = parts.winObject->AddComponentWith<WinWindow>([&](WinWindow& _w) {
        _w.buttonGetMoney = buttonTake;
        _w.rewardView = reward;
        _w.spawnPoint = spawn;
        _w.buttonGetMoneyX2 = buttonTakeX2;
        _w.rewardX2View = rewardX2;
        _w.spawnPointX2 = spawnX2;
        _w.cameraController = _camera;
        _w.menuScreen = _menuScreen;
    });

    // Lose window: the card, skip after an advert on the left, the menu on the right.
    parts.loseObject = Window(_e, L::kWindowLose, _uiRoot);
    parts.loseAnimation = BuildCard(_e, parts.loseObject, MainTranslations::kLoseTitle, kLoseStamp, C::kUiLose);
    GameObject* skip = ButtonObject(_e, parts.loseObject, L::kButtonSkip, 0);
    engine::Button* buttonSkip = Button(skip, C::kUiAccent);
    Words(_e, skip, "caption", {0, 0}, kButtonSize, kSkip, T::kBody, C::kUiPanel);
    GameObject* menu = ButtonObject(_e, parts.loseObject, L::kButtonLoseMenu, 1);
    engine::Button* buttonMenu = Button(menu, C::kMachine);
    Words(_e, menu, "caption", {0, 0}, kButtonSize, kToMenu, T::kHeading);
    parts.loseAnimation->buttonLeft = Rect(skip);
    parts.loseAnimation->buttonRight = Rect(menu);
    parts.loseWindow = parts.loseObject->AddComponentWith<LoseWindow>([&](LoseWindow& _l) {
        _l.buttonSkip = buttonSkip;
        _l.buttonMenu = buttonMenu;
        _l.cameraController = _camera;
        _l.menuScreen = _menuScreen;
    });

    return parts;
}

}  // namespace scenes
