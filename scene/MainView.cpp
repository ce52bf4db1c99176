/*
 * Builds the screen that shows the café for a picture, and the window that offers the finished
 * picture for sharing. The work is split in two because of drawing order: BuildView makes the
 * screen with its menu and share buttons, its hidden caption and the Sharing object, and
 * FinishView comes later, when the top bar exists. FinishView adds that bar to the objects the
 * ViewScreen hides, then puts the share window after the interface root's existing children.
 * Screen and window both start inactive, and their components receive the buttons, texts and
 * objects they work with through pointers set here.
 */
#include "scene/MainView.h"

#include "scene/MainLayout.h"
#include "scene/UiElements.h"

#include "framework/ui/UtilitCloseWindow.h"
#include "gameplay/CameraController.h"
#include "screens/BackKeys.h"
#include "screens/BannerRoom.h"
#include "screens/LeftHand.h"
#include "screens/MenuScreen.h"
#include "screens/ViewScreen.h"
#include "services/sharing/ScreenShot.h"
#include "services/sharing/SharePanel.h"
#include "services/sharing/Sharing.h"

#include "framework/notch/NotchClient.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace C = MainLayout::colors;
namespace M = MainLayout::menu;
namespace T = MainLayout::type;

using ui::Anchored;
using ui::Fill;
using ui::Stretched;

// ---------------------------------------------------------------- layout and texts
constexpr const char* kButtonViewMenu = "button_view_menu";
constexpr const char* kButtonShare = "button_share";
constexpr const char* kCaption = "view_caption";
constexpr const char* kSharePanel = "window_share";
constexpr const char* kButtonShareFolder = "button_share_folder";
constexpr const char* kButtonShareCopy = "button_share_copy";
constexpr const char* kButtonShareClose = "button_close_share";

constexpr Vec2 kButtonSize{420, 150};
constexpr float kButtonsY = 48;    // from the bottom (above the advert banner), both buttons
// With a width of 420, each button reaches from 30 to 450 either side of the middle, which leaves
// a gap of 60 between them.
constexpr float kButtonsX = 240;   // centre distance from the middle
constexpr Vec2 kCaptionSize{900, 260};
constexpr float kCaptionY = -260;  // from the top
constexpr Vec2 kPanelSize{940, 1500};
constexpr Vec2 kThumbnailSize{440, 660};  // under the title, above the text
constexpr Vec2 kPanelButtonSize{400, 120};

// Russian comes first; both fields are plain pointers, so a swapped pair would compile unnoticed.
struct Words {
    const char* rus;
    const char* eng;
};
constexpr Words kMenuWords{"Меню", "Menu"};
constexpr Words kShareWords{"Поделиться", "Share"};
constexpr Words kCaptionTitle{"Моё кафе", "My café"};
constexpr Words kCaptionDay{"День {0}", "Day {0}"};
constexpr Words kFolderWords{"Открыть папку", "Open folder"};
constexpr Words kCopyWords{"Копировать путь", "Copy path"};
constexpr Words kCloseWords{"Закрыть", "Close"};

// ---------------------------------------------------------------- builders

engine::Text* AddText(GameObject* _go, const std::string& _text, int _size, unsigned _color = C::kUiText) {
    return ui::AddText(_go, _text, _size, engine::TextAnchor::MiddleCenter, _color);
}

// A label filling `_parent`, in Russian and English.
engine::Text* Label(engine::Engine& _e, GameObject* _parent, Words _words, int _size, unsigned _colorHex = C::kUiText) {
    GameObject* go = Stretched(_e, "label", _parent);
    engine::Text* text = AddText(go, _words.eng, _size, _colorHex);
    ui::Localize(go, _words.rus, _words.eng);
    return text;
}

// The button's own image is its targetGraphic. The colour of the words is chosen by comparing the
// background with kUiAccent, so a new background colour is treated as a dark one and gets kUiText.
engine::Button* BuildButton(engine::Engine& _e, GameObject* _parent, const std::string& _name, Vec2 _anchor, Vec2 _offset,
                            Vec2 _size, unsigned _color, Words _words, int _fontSize) {
    GameObject* go = Anchored(_e, _name, _parent, _anchor, _offset, _size);
    engine::Image* graphic = Fill(go, Color::FromHex(_color));
    engine::Button* button = go->AddComponentWith<engine::Button>([&](engine::Button& _b) { _b.targetGraphic = graphic; });
    // Espresso words on the caramel buttons, cream on the dark ones.
    Label(_e, go, _words, _fontSize, _color == C::kUiAccent ? C::kUiPanel : C::kUiText);
    return button;
}

}  // namespace

// Without an interface root nothing is created, not even the Sharing object. A missing camera or
// menu screen gives a warning, and the null pointer is passed on to ViewScreen.
ViewParts BuildView(engine::Engine& _e, GameObject* _uiRoot, CameraController* _camera, GameObject* _menuScreen) {
    ViewParts parts;
    if (!_uiRoot) {
        engine::Log::Warning("BuildView: no interface root; the view screen is not built");
        return parts;
    }
    if (!_camera || !_menuScreen) engine::Log::Warning("BuildView: no camera controller or menu screen; the menu button only half works");

    parts.sharing = _e.CreateObject("sharing")->AddComponent<Sharing>();

    GameObject* s = Stretched(_e, M::kViewScreen, _uiRoot);
    s->SetActive(false);  // its components wake when it is first shown
    s->AddComponent<engine::CanvasGroup>();
    parts.viewScreen = s;

    // The buttons keep clear of the home bar and a cut-out.
    GameObject* safeArea = Stretched(_e, "safe_area", s);
    safeArea->AddComponent<Brelk::Notch::NotchClient>();
    safeArea->AddComponent<BannerRoom>();
    engine::Button* menu = BuildButton(_e, safeArea, kButtonViewMenu, {0.5f, 0.0f}, {-kButtonsX, kButtonsY},
                                       kButtonSize, C::kUiPanel, kMenuWords, T::kHeading);
    engine::Button* share = BuildButton(_e, safeArea, kButtonShare, {0.5f, 0.0f}, {kButtonsX, kButtonsY},
                                        kButtonSize, C::kUiAccent, kShareWords, T::kHeading);
    // Mirrored with the corner buttons: for a left hand the two change sides.
    for (engine::Button* b : {menu, share}) b->gameObject().AddComponent<LeftHandMirror>();
    ui::AddIcon(_e, &menu->gameObject(), icons::Icon::Back);
    // Tinted like the words on this caramel button; the menu button's icon keeps AddIcon's default
    // colour.
    ui::AddIcon(_e, &share->gameObject(), icons::Icon::Share, ui::IconPlace::Before, Color::FromHex(C::kUiPanel));

    // The caption for the picture: the café's name and the day it has reached.
    GameObject* caption = Anchored(_e, kCaption, s, {0.5f, 1.0f}, {0, kCaptionY}, kCaptionSize);
    Fill(caption, Color::FromHex(C::kUiPanel), false)->shape = engine::ImageShape::Panel;
    Label(_e, Anchored(_e, "title", caption, {0.5f, 1.0f}, {0, -20}, {kCaptionSize.x - 60, 120}), kCaptionTitle, T::kTitle);
    // MenuDayLabel must sit on the object that holds the text with "{0}", not on its frame "day",
    // so it is added through the Text that Label returns. In the 260 high caption the title takes
    // 20 to 140 from the top and the day 150 to 240.
    Label(_e, Anchored(_e, "day", caption, {0.5f, 0.0f}, {0, 20}, {kCaptionSize.x - 60, 90}), kCaptionDay, T::kHeading)
        ->gameObject()
        .AddComponent<MenuDayLabel>();
    // Hidden from the start and listed in showObjects below, the opposite of the two buttons in
    // hideObjects.
    caption->SetActive(false);
    parts.caption = caption;

    // Takes the same button as ViewScreen's buttonMenu, so going back and tapping Menu share one
    // way out.
    s->AddComponentWith<BackButton>([&](BackButton& _b) { _b.button = menu; });
    // Added last, since the buttons, the caption and the Sharing object it points to must exist by
    // now.
    parts.view = s->AddComponentWith<ViewScreen>([&](ViewScreen& _v) {
        _v.buttonMenu = menu;
        _v.buttonShare = share;
        _v.cameraController = _camera;
        _v.menuScreen = _menuScreen;
        _v.sharing = parts.sharing;
        _v.hideObjects = {&menu->gameObject(), &share->gameObject()};
        _v.showObjects = {caption};
    });
    return parts;
}

// Call it once, after BuildView and after the top bar is built: a second call would list the bar
// again and build and install a second window.
SharePanel* FinishView(engine::Engine& _e, GameObject* _uiRoot, GameObject* _viewScreen, GameObject* _topBar) {
    if (!_uiRoot) {
        engine::Log::Warning("FinishView: no interface root; no share panel");
        return nullptr;
    }
    // A missing screen object and a screen without ViewScreen both end in the warning, and the
    // share window is still built. A missing top bar is passed over silently.
    if (ViewScreen* view = _viewScreen ? _viewScreen->GetComponent<ViewScreen>() : nullptr) {
        if (_topBar) view->hideObjects.emplace_back(_topBar);
    } else {
        engine::Log::Warning("FinishView: no view screen; the top bar stays in the shared picture");
    }

    // The share panel: a window over everything.
    GameObject* w = Stretched(_e, kSharePanel, _uiRoot);
    w->SetActive(false);
    w->AddComponent<engine::CanvasGroup>();
    w->AddComponent<BannerRoom>();  // centred in the room above the advert banner
    // The card is 1500 high and its rows are placed from both ends, so a change to one can run
    // into another. Measured from the bottom: close button 100 to 220, folder and copy 250 to 370,
    // path 395 to 445, description 470 to 640, thumbnail 645 to 1305, title 1320 to 1430.
    GameObject* card = Anchored(_e, "card", w, {0.5f, 0.5f}, {0, 0}, kPanelSize);
    Fill(card, Color::FromHex(C::kUiPanel))->shape = engine::ImageShape::Panel;
    GameObject* title = Anchored(_e, "title", card, {0.5f, 1.0f}, {0, -70}, {kPanelSize.x - 80, 110});
    // The title, description and path start empty and get no Localize, unlike the button labels;
    // SharePanel receives them below.
    engine::Text* titleText = AddText(title, "", T::kTitle);
    GameObject* picture = Anchored(_e, "thumbnail", card, {0.5f, 1.0f}, {0, -195}, kThumbnailSize);
    engine::Image* thumbnail = picture->AddComponentWith<engine::Image>([](engine::Image& _i) {
        _i.color = Color::FromHex(C::kUiBar);
        _i.raycastTarget = false;
        // A picture of another shape keeps its proportions inside the 440 by 660 frame.
        _i.preserveAspect = true;
    });
    GameObject* text = Anchored(_e, "description", card, {0.5f, 0.0f}, {0, 470}, {kPanelSize.x - 100, 170});  // 470..640
    engine::Text* description = AddText(text, "", T::kBody);
    GameObject* path = Anchored(_e, "path", card, {0.5f, 0.0f}, {0, 395}, {kPanelSize.x - 80, 50});
    engine::Text* pathText = AddText(path, "", T::kCaption);
    // Folder and copy stand 220 either side of the middle and are 400 wide: a gap of 40 between
    // them and 50 to the card's edges.
    engine::Button* folder = BuildButton(_e, card, kButtonShareFolder, {0.5f, 0.0f}, {-220, 250}, kPanelButtonSize,
                                         C::kUiAccent, kFolderWords, T::kHeading);
    engine::Button* copy = BuildButton(_e, card, kButtonShareCopy, {0.5f, 0.0f}, {220, 250}, kPanelButtonSize,
                                       C::kUiAccent, kCopyWords, T::kHeading);
    engine::Button* close = BuildButton(_e, card, kButtonShareClose, {0.5f, 0.0f}, {0, 100}, kPanelButtonSize,
                                        C::kUiPanel, kCloseWords, T::kHeading);
    ui::AddIcon(_e, &close->gameObject(), icons::Icon::Close);
    // Closing is handled by this component alone; SharePanel is not given the close button.
    w->AddComponentWith<Brelk::UI::UtilitCloseWindow>([&](Brelk::UI::UtilitCloseWindow& _u) { _u.buttonCloseWindow = close; });
    SharePanel* panel = w->AddComponentWith<SharePanel>([&](SharePanel& _p) {
        _p.thumbnail = thumbnail;
        _p.title = titleText;
        _p.description = description;
        _p.pathLabel = pathText;
        _p.buttonOpenFolder = folder;
        _p.buttonCopyPath = copy;
    });
    // Installed after its fields are set, so the panel is complete when it is handed over.
    SharePanel::Install(panel);

    // Stands on an object of its own, outside the interface root, and no pointer to it is passed
    // on here.
    _e.CreateObject("screenshot")->AddComponent<ScreenShot>();
    return panel;
}

}  // namespace scenes
