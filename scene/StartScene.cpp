/*
 * Fills the scene being built with a camera, analytics with crash reporting, a language manager
 * and the loading interface. One function makes the interface with parents before children: the
 * canvas, a screen stretched over it, then the title, cup, bar and percentage on that screen. The
 * coffee, the bar's fill and the percentage show progress and start at zero. StartLoadingScreen is
 * attached last, because it is handed pointers to those three along with the name of the scene to
 * load.
 */
#include "scene/StartScene.h"

#include "scene/MainLayout.h"
#include "scene/MainTranslations.h"
#include "scene/UiElements.h"
#include "scene/UiIcons.h"
#include "screens/StartLoadingScreen.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/Crashlytics.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "progression/localisation/LocalizationManager.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
namespace C = MainLayout::colors;

// --- the screen's layout (canvas units, from the centre) and texts ---
constexpr Vec2 kTitleOffset{0, 380};
// The elements stack down the screen, y growing upwards, with 30 units between neighbours: title
// 280 to 480, cup -190 to 250, bar with its border -300 to -220, percentage -430 to -330. A change
// to one size or offset eats into these gaps.
constexpr Vec2 kTitleSize{960, 200};
constexpr int kTitleFontSize = MainLayout::type::kDisplay;
constexpr Vec2 kCupOffset{0, 30};
constexpr Vec2 kCupSize{440, 440};
constexpr Vec2 kBarOffset{0, -260};
constexpr Vec2 kBarSize{760, 64};
constexpr float kBarBorder = 8;
constexpr Vec2 kPercentOffset{0, -380};
constexpr Vec2 kPercentSize{400, 100};
constexpr int kPercentFontSize = MainLayout::type::kFigure;
constexpr MainTranslations::LabelText kTitle{"Моё кафе", "My café"};

// Leaves the text empty for the caller to set.
engine::Text* AddText(GameObject* _go, int _size, unsigned _color) {
    return ui::AddText(_go, "", _size, engine::TextAnchor::MiddleCenter, _color);
}

// White as `_color` keeps a sprite's own colours, as the cup and coffee need; the bar's two parts
// have no sprite and take their colour from here.
engine::Image* AddImage(GameObject* _go, unsigned _color) {
    auto* img = _go->AddComponent<engine::Image>();
    img->color = Color::FromHex(_color);
    img->raycastTarget = false;
    return img;
}

}  // namespace

void BuildStartLoadingScreen(engine::Engine& _e, const char* _nextScene) {
    // The camera only clears to the café's cream; the screen is all interface.
    _e.CreateObject(kLoadingCamera)->AddComponentWith<engine::Camera>([](engine::Camera& _c) {
        _c.isMain = true;
        _c.backgroundColor = Color::FromHex(C::kBackground);
    });
    // Analytics and its crash-report companion, kept for the whole run.
    GameObject* analytics = _e.CreateObject("analytics");
    analytics->AddComponentWith<Nimb::Analytics>([](Nimb::Analytics& _a) { _a.dntDestroyOnLoad = true; });
    analytics->AddComponent<Nimb::Crashlytics>();
    // The language the title is shown in, as "Main" sets it.
    _e.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>([](LocalizationManager& _m) {
        _m.typeLocalization = MainTranslations::kTypeLocalization;
    });

    GameObject* canvas = _e.CreateObject("ui_loading");
    canvas->AddComponentWith<engine::Canvas>([](engine::Canvas& _c) {
        _c.referenceResolution = MainLayout::kReferenceResolution;
        _c.scaleMode = engine::CanvasScaleMode::FitInside;
    });
    GameObject* screen = ui::Stretched(_e, kLoadingScreen, canvas);

    GameObject* title = ui::Node(_e, "loading_title", screen, kTitleOffset, kTitleSize);
    // The English words are only a starting value: Localize puts the language in force over them.
    AddText(title, kTitleFontSize, C::kUiPanel)->text = kTitle.eng;
    ui::Localize(title, kTitle.rus, kTitle.eng);

    // A cup on its saucer that fills with coffee as the game loads.
    GameObject* cup = ui::Node(_e, "loading_cup", screen, kCupOffset, kCupSize);
    engine::Image* cupImage = AddImage(cup, 0xFFFFFF);
    cupImage->sprite = icons::Make(icons::Icon::LoadingCup, 256);
    cupImage->preserveAspect = true;
    const Vec2 half = kCupSize * 0.5f;
    // The hollow's constants are fractions of the cup's half size, measured from its centre. The
    // width is twice the half extent, so the factor 2 cancels the half: a fraction of 0.5 would
    // give 2 * 0.5 * 220 = 0.5 * 440 = 220 units.
    GameObject* hollow = ui::Node(_e, "loading_coffee", cup, {icons::kLoadingHollowX * half.x, icons::kLoadingHollowY * half.y},
                                  {icons::kLoadingHollowHalfX * kCupSize.x, icons::kLoadingHollowHalfY * kCupSize.y});
    engine::Image* coffee = AddImage(hollow, 0xFFFFFF);
    coffee->sprite = icons::Make(icons::Icon::LoadingCoffee, 128);
    coffee->type = engine::ImageType::Filled;
    coffee->fillMethod = engine::FillMethod::Vertical;
    coffee->fillAmount = 0.0f;

    // The border is added on both sides, so the back is 776 by 80 and the centred 760 by 64 fill
    // leaves 8 units of it showing all round.
    GameObject* barBack = ui::Node(_e, "loading_bar", screen, kBarOffset, kBarSize + Vec2(kBarBorder * 2));
    AddImage(barBack, C::kUiBar)->shape = engine::ImageShape::Rounded;
    GameObject* barFill = ui::Node(_e, kLoadingBar, barBack, {0, 0}, kBarSize);
    engine::Image* fill = AddImage(barFill, C::kUiAccent);
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;

    GameObject* percent = ui::Node(_e, kLoadingPercent, screen, kPercentOffset, kPercentSize);
    engine::Text* percentText = AddText(percent, kPercentFontSize, C::kUiPanel);
    percentText->text = StartLoadingScreen::ProgressText(0.0f);

    // The lambda captures by reference, so the text, fill and coffee images must all exist by this
    // point.
    screen->AddComponentWith<StartLoadingScreen>([&](StartLoadingScreen& _s) {
        _s.progress = percentText;
        _s.bar = fill;
        _s.cup = coffee;
        _s.nextSceneName = _nextScene;
    });
}

}  // namespace scenes
