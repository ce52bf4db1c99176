#include "scene/MainTopBar.h"

#include "scene/MainSceneData.h"

#include "scene/MainLayout.h"
#include "scene/UiElements.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyAnimation.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/notch/NotchClient.h"
#include "screens/UpBar.h"

#include "engine/render/Texture.h"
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

// --- the top bar's layout (canvas units at the reference resolution) ---
// The money panel at the top right, clear of the menu's settings button below it.
constexpr Vec2 kMoneyPanelSize{330, 100};
constexpr Vec2 kPanelCoinSize{76, 76};
constexpr float kPanelPadding = 18;
constexpr int kMoneyFontSize = MainLayout::type::kFigure;
// The day label at the top left, beside the game screen's menu button.
constexpr Vec2 kDayPanelOffset{L::kCornerMargin + L::kMenuButtonSize.x + 24, -L::kCornerMargin};
constexpr Vec2 kDayPanelSize{300, L::kMenuButtonSize.y};
constexpr int kDayFontSize = MainLayout::type::kHeading;
// The flying coin.
constexpr Vec2 kFlyingCoinSize{72, 72};
constexpr float kCoinPulse = 1.3f;

// The two versions of the bar's labels; the round controller and the currency rewrite them before
// the first frame is drawn. The money label must start with a number.
constexpr const char* kDayEng = "Day";
constexpr const char* kMoneyStart = "0";

using ui::Anchored;
using ui::CoinSprite;
using ui::Rect;
using ui::Stretched;

// The bar only shows: taps go through to what lies below.
engine::Image* Fill(GameObject* _go, Color _color) { return ui::Fill(_go, _color, false); }

// A label filling `_parent`. Its text is written by the top bar (a number, a translated word with
// the day), so it carries no placed translation that would overwrite it.
engine::Text* Label(engine::Engine& _e, const std::string& _name, GameObject* _parent, const char* _eng, int _size,
                    engine::TextAnchor _align) {
    GameObject* go = Stretched(_e, _name, _parent);
    auto* t = go->AddComponent<engine::Text>();
    t->text = _eng;
    t->fontSize = _size;
    t->alignment = _align;
    t->wordWrap = false;
    t->shrinkToFit = true;  // a day or an amount of any length stays in its panel
    t->color = Color::FromHex(C::kUiText);
    t->raycastTarget = false;
    return t;
}


}  // namespace

TopBarParts BuildTopBar(engine::Engine& _e, GameObject* _uiRoot) {
    TopBarParts parts;
    const std::shared_ptr<engine::Sprite> coin = CoinSprite();

    // The strip: the money panel and the day label.
    parts.topBar = Stretched(_e, "top_bar", _uiRoot);
    parts.topBar->AddComponent<Brelk::Notch::NotchClient>();  // below a display cut-out
    parts.moneyPanel = Anchored(_e, "money_panel", parts.topBar, {1.0f, 1.0f}, {-L::kCornerMargin, -L::kCornerMargin},
                                kMoneyPanelSize);
    Fill(parts.moneyPanel, Color::FromHex(C::kUiPanel))->shape = engine::ImageShape::Panel;
    parts.coinIcon = Anchored(_e, "money_icon", parts.moneyPanel, {0.0f, 0.5f}, {kPanelPadding, 0}, kPanelCoinSize);
    Fill(parts.coinIcon, Color::White())->sprite = coin;
    GameObject* moneyText = Anchored(_e, "money_text", parts.moneyPanel, {1.0f, 0.5f}, {-kPanelPadding, 0},
                                     {kMoneyPanelSize.x - kPanelCoinSize.x - 3 * kPanelPadding, kMoneyPanelSize.y});
    engine::Text* moneyLabel =
        Label(_e, "label", moneyText, kMoneyStart, kMoneyFontSize, engine::TextAnchor::MiddleRight);
    moneyLabel->font = ui::kFiguresFont;

    GameObject* dayPanel = Anchored(_e, "day_panel", parts.topBar, {0.0f, 1.0f}, kDayPanelOffset, kDayPanelSize);
    Fill(dayPanel, Color::FromHex(C::kUiPanel))->shape = engine::ImageShape::Panel;
    engine::Text* dayLabel =
        Label(_e, "label", dayPanel, kDayEng, kDayFontSize, engine::TextAnchor::MiddleCenter);

    // The coins' layer over everything, with its template and the default start at the screen centre.
    parts.coinLayer = Stretched(_e, "coin_layer", _uiRoot);
    GameObject* coinTemplate = engine::CreateUIObject(_e, "coin_template", parts.coinLayer);
    Rect(coinTemplate)->SetSizeDelta(kFlyingCoinSize);
    Fill(coinTemplate, Color::White())->sprite = coin;
    coinTemplate->SetActive(false);
    GameObject* centre = engine::CreateUIObject(_e, "coin_default_start", parts.coinLayer);
    Rect(centre)->SetSizeDelta({0, 0});
    parts.coins = parts.coinLayer->AddComponentWith<Brelk::Currency::CurrencyAnimation>(
        [&](Brelk::Currency::CurrencyAnimation& _a) {
            _a.defaultStartTransform = centre;
            _a.finishTransform = Rect(parts.moneyPanel);
            _a.iconPrefab = coinTemplate;
            _a.finishIcon = parts.coinIcon;
            _a.finishScale = kCoinPulse;
        });

    // The money and its manager (the manager wires the sounds when it is created, so the currency
    // and its animation exist first).
    GameObject* managerObject = _e.CreateObject("currency_manager");
    parts.money = managerObject->CreateChild("currency_money")
                      ->AddComponentWith<Brelk::Currency::Currency>([&](Brelk::Currency::Currency& _c) {
                          _c.startValue = MainSceneData::MainEconomyTuning().startMoney;
                          _c.currencyAnimation = parts.coins;
                      });
    parts.currencyManager = managerObject->AddComponentWith<Brelk::Currency::CurrencyManager>(
        [&](Brelk::Currency::CurrencyManager& _m) { _m.money = parts.money; });

    parts.upBar = parts.topBar->AddComponentWith<UpBar>([&](UpBar& _u) {
        _u.background = parts.moneyPanel;
        _u.moneyView = moneyLabel;
        _u.levelView = dayLabel;
        _u.animationTime = 0.5f;
    });
    return parts;
}

}  // namespace scenes
