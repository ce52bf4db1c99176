#include "scene/MainSceneData.h"

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "gameplay/DrinkSymbols.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace MainSceneData {

namespace {

using Type = GameManager::EnTypeDrink;

// Scales the brightness by _k and leaves alpha alone. The clamp matters for factors above 1: a
// channel of 0.98 times 1.08 gives 1.058 and is held at 1.
engine::Color Shade(const engine::Color& _c, float _k) {
    return {std::clamp(_c.r * _k, 0.0f, 1.0f), std::clamp(_c.g * _k, 0.0f, 1.0f), std::clamp(_c.b * _k, 0.0f, 1.0f),
            _c.a};
}

// The texture drawn on cup layers: the drink's colour mapped over the whole cup height, slightly darker
// at the bottom, with a soft wave so that neighbouring layers read apart; with the help, the drink's
// symbol in every tile.
std::string LayerName(const DrinkSpec& _drink, bool _help) { return _drink.name + (_help ? " layer with its symbol" : " layer"); }
std::string LabelName(const DrinkSpec& _drink, bool _help) { return _drink.name + (_help ? " label with its symbol" : " label"); }

void PaintLayer(engine::Texture& _tex, const DrinkSpec& _drink, bool _help) {
    _tex.name = LayerName(_drink, _help);
    const int w = _tex.width(), h = _tex.height();
    const engine::Color base = engine::Color::FromHex(_drink.colorHex);
    const engine::Color ink = DrinkSymbols::InkFor(base);
    const float tileW = static_cast<float>(w) / kLayerTilesAround, tileH = static_cast<float>(h) / kLayerTilesUp;
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h - 1);
        for (int x = 0; x < w; ++x) {
            const float wave = 0.03f * std::sin((static_cast<float>(x) / w + v * 3.0f) * 6.2831853f);
            const float tu = std::fmod((static_cast<float>(x) + 0.5f) / tileW, 1.0f);
            const float tv = std::fmod((static_cast<float>(y) + 0.5f) / tileH, 1.0f);
            const bool inked = _help && DrinkSymbols::Ink(_drink.symbol, tu, tv);
            _tex.SetPixel(x, y, inked ? ink : Shade(base, 0.85f + 0.2f * v + wave));
        }
    }
    _tex.Apply();
}

// The bottle label: a cream card with a band of the drink's colour and a darker rim; milks get a round
// mark, syrups a diamond, coffee a bean-like oval. With the help, the mark gives way to a disc of the
// drink's colour carrying its symbol, as large as the label allows.
void PaintLabel(engine::Texture& _tex, const DrinkSpec& _drink, bool _help) {
    _tex.name = LabelName(_drink, _help);
    const int n = _tex.width();
    const float k = static_cast<float>(n) / 32.0f;  // the label is drawn on a 32-unit grid
    const engine::Color paper = engine::Color::FromHex(0xF6EBD9);
    const engine::Color base = engine::Color::FromHex(_drink.colorHex);
    const engine::Color rim = Shade(base, 0.6f);
    const engine::Color ink = DrinkSymbols::InkFor(base);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float gx = (static_cast<float>(x) + 0.5f) / k, gy = (static_cast<float>(y) + 0.5f) / k;
            const float dx = gx - 16.0f;
            const float dy = gy - 16.0f;
            bool mark = false;
            switch (_drink.type) {
                case Type::MILK: mark = dx * dx + dy * dy < 64.0f; break;
                case Type::SYRUP: mark = std::abs(dx) + std::abs(dy) < 9.0f; break;
                case Type::COFFEE: mark = dx * dx / 36.0f + dy * dy / 81.0f < 1.0f; break;
            }
            engine::Color c = paper;
            if (gy < 2.0f || gy >= 30.0f) c = rim;
            else if (_help) {
                if (dx * dx + dy * dy < 13.0f * 13.0f)
                    c = DrinkSymbols::Ink(_drink.symbol, gx / 32.0f, gy / 32.0f) ? ink : base;
            } else if (gy < 6.0f || gy >= 26.0f || mark) {
                c = base;
            }
            _tex.SetPixel(x, y, c);
        }
    }
    _tex.Apply();
}

// Both painted when first drawn or read (most drinks are not on the rack or in the cup at the start);
// each is named for how it will be painted from the start, as PaintDrinkCatalogue reads it.
std::shared_ptr<engine::Texture> LayerTexture(const DrinkSpec& _drink, bool _help) {
    return engine::Texture::Deferred(kLayerTextureWidth, kLayerTextureHeight, LayerName(_drink, _help), [&_drink, _help] {
        auto tex = std::make_shared<engine::Texture>(kLayerTextureWidth, kLayerTextureHeight, engine::Color::White());
        PaintLayer(*tex, _drink, _help);
        return tex;
    });
}

std::shared_ptr<engine::Texture> LabelTexture(const DrinkSpec& _drink, bool _help) {
    return engine::Texture::Deferred(kLabelTextureSize, kLabelTextureSize, LabelName(_drink, _help), [&_drink, _help] {
        auto tex = std::make_shared<engine::Texture>(kLabelTextureSize, kLabelTextureSize, engine::Color::White());
        PaintLabel(*tex, _drink, _help);
        return tex;
    });
}

}  // namespace

const std::vector<DrinkSpec>& Drinks() {
    // Warm café palette; ids 0 (coffee), 1 and 2 (milks) and 10 (a syrup) are used by the tutorial.
    // Symbols: one of its own per drink, given so that drinks whose colours come close (for any kind
    // of colour vision: the milks among themselves, coffee beside chocolate and cherry, oat milk
    // beside vanilla) have the most different shapes.
    using S = DrinkSymbols::Symbol;
    static const std::vector<DrinkSpec> drinks = {
        {"Coffee", Type::COFFEE, 0x5B3A29, S::PILLAR},       // 0
        {"Milk", Type::MILK, 0xFFF8EC, S::CHEVRON},          // 1
        {"Cream", Type::MILK, 0xF3E2C3, S::CROSS},           // 2
        {"Oat milk", Type::MILK, 0xE4D2AE, S::TWO_DOTS},     // 3
        {"Almond milk", Type::MILK, 0xEFD9C1, S::RING},      // 4
        {"Coconut milk", Type::MILK, 0xFAF3E3, S::TRIANGLE}, // 5
        {"Caramel", Type::SYRUP, 0xC8782A, S::DIAMOND},      // 6
        {"Vanilla", Type::SYRUP, 0xF2D58A, S::PLUS},         // 7
        {"Hazelnut", Type::SYRUP, 0x9A6233, S::SQUARE},      // 8
        {"Cherry", Type::SYRUP, 0xB3263A, S::FRAME},         // 9
        {"Chocolate", Type::SYRUP, 0x6E3B22, S::BAR},        // 10
        {"Mint", Type::SYRUP, 0x7FC3A0, S::DOT},             // 11
    };
    return drinks;
}

std::vector<GameManager::LayerView> BuildDrinkCatalogue(bool _help) {
    std::vector<GameManager::LayerView> catalogue;
    for (const DrinkSpec& d : Drinks()) {
        GameManager::LayerView entry;
        entry.typeDrink = d.type;
        entry.drinkIcon = LayerTexture(d, _help);
        entry.bottleView.color = engine::Color::FromHex(d.colorHex);
        entry.bottleView.icon = LabelTexture(d, _help);
        entry.symbol = d.symbol;
        catalogue.push_back(std::move(entry));
    }
    return catalogue;
}

void PaintDrinkCatalogue(std::vector<GameManager::LayerView>& _catalogue, bool _help) {
    const std::vector<DrinkSpec>& drinks = Drinks();
    for (size_t i = 0; i < _catalogue.size() && i < drinks.size(); ++i) {
        // A texture's name says how it is painted: one already so is left alone.
        engine::Texture* layer = _catalogue[i].drinkIcon.get();
        if (layer && layer->name != LayerName(drinks[i], _help)) PaintLayer(*layer, drinks[i], _help);
        engine::Texture* label = _catalogue[i].bottleView.icon.get();
        if (label && label->name != LabelName(drinks[i], _help)) PaintLabel(*label, drinks[i], _help);
    }
}

std::shared_ptr<engine::Sprite> DrinkBadge(const DrinkSpec& _drink) {
    constexpr int kS = 64;
    auto tex = std::make_shared<engine::Texture>(kS, kS, engine::Color::Clear());
    tex->name = _drink.name + " badge";
    const engine::Color base = engine::Color::FromHex(_drink.colorHex);
    const engine::Color ink = DrinkSymbols::InkFor(base);
    const engine::Color rim = engine::Color::FromHex(0x2B1A10);
    for (int y = 0; y < kS; ++y)
        for (int x = 0; x < kS; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kS, v = (static_cast<float>(y) + 0.5f) / kS;
            const float r = std::hypot(u - 0.5f, v - 0.5f);
            if (r >= 0.5f) continue;
            // A thin dark rim keeps a light drink's disc apart from a light button.
            tex->SetPixel(x, y, r > 0.45f ? rim : DrinkSymbols::Ink(_drink.symbol, u, v) ? ink : base);
        }
    tex->Apply();
    auto sprite = engine::Sprite::Create(tex, tex->name);
    sprite->width = static_cast<float>(kS);
    sprite->height = static_cast<float>(kS);
    return sprite;
}

namespace {

Balance& Current() {
    static Balance balance;
    return balance;
}

// One value of a tuning file: its section and key, where it lives in a Balance, and its range (a
// list's entries each lie in the range; `length`, when not -1, is the number of entries it needs).
struct Field {
    const char* section;
    const char* key;
    std::variant<int*, float*, double*, bool*, std::vector<int>*> value;
    double least = 0;
    double most = 0;
    int length = -1;
};

constexpr double kMostMoney = 1000000;
constexpr double kDay = 24 * 60 * 60;

// Every value a tuning file may give, in the order the built-in values are written.
std::vector<Field> Fields(Balance& _b) {
    Tuning& r = _b.round;
    TutorialTuning& t = _b.tutorial;
    MenuTuning& m = _b.menu;
    EconomyTuning& e = _b.economy;
    AdTuning& a = _b.ads;
    return {
        {"round", "percentForComplete", &r.percentForComplete, 0, 100},
        {"round", "bottlingSpeed", &r.bottlingSpeed, 1, 1000},
        {"target", "minCountLayers", &r.minCountLayers, 2, 4},
        {"target", "maxCountLayers", &r.maxCountLayers, 2, 4},
        {"target", "percentTwoColorsInLayer", &r.percentTwoColorsInLayer, 0, 100},
        {"tutorial", "enableTutorial", &t.enableTutorial},
        {"tutorial", "levelsInRow", &t.levelsInRow, 0, 1000},
        {"tutorial", "indexShowButtonMenuInGame", &t.indexShowButtonMenuInGame, 1, 1000},
        {"tutorial", "levelOpenImproveFurniture", &t.levelOpenImproveFurniture, 1, 1000},
        {"tutorial", "levelOpenImproveStikers", &t.levelOpenImproveStikers, 1, 1000},
        {"tutorial", "levelOpenShop", &t.levelOpenShop, 1, 1000},
        {"tutorial", "indexShowGiftLevel", &t.indexShowGiftLevel, 1, 1000},
        {"gift", "cooldownFirstShowGift", &m.cooldownFirstShowGift, 0, kDay},
        {"gift", "cooldownShowGift", &m.cooldownShowGift, 0, kDay},
        {"gift", "countMoney", &e.giftMoney, 0, kMostMoney},
        {"notEnoughMoney", "countMoney", &e.notEnoughMoneyMoney, 0, kMostMoney},
        {"currency", "startValue", &e.startMoney, 0, kMostMoney},
        {"cupShop", "costLevels", &e.cupCostLevels, 0, kMostMoney, static_cast<int>(BuiltInBalance().economy.cupCostLevels.size())},
        {"improvements", "furniture", &e.furnitureCosts, 0, kMostMoney, static_cast<int>(BuiltInBalance().economy.furnitureCosts.size())},
        {"improvements", "stikers", &e.stikersCosts, 0, kMostMoney, static_cast<int>(BuiltInBalance().economy.stikersCosts.size())},
        {"ads", "timeBetweenIntBanner", &a.timeBetweenIntBanner, 0, kDay},
        {"ads", "maxInterstitialsPerSession", &a.maxInterstitialsPerSession, 0, 1000},
        {"ads", "noInterstitialAfterInstall", &a.noInterstitialAfterInstall, 0, 30 * kDay},
        {"ads", "noInterstitialAtSessionStart", &a.noInterstitialAtSessionStart, 0, kDay},
        {"ads", "ecpmBanner", &a.ecpmBanner, 0, 1000},
        {"ads", "ecpmInterstitial", &a.ecpmInterstitial, 0, 1000},
        {"ads", "ecpmRewarded", &a.ecpmRewarded, 0, 1000},
    };
}

// A number as a message shows it: whole numbers without a point.
std::string Shown(double _v) { return fmt::format("{}", _v); }

std::string Shown(const nlohmann::json& _v) {
    std::string text = _v.dump();
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// Takes `_v` into the field; empty when it was taken, else why not (the key is added by the caller).
std::string Take(const Field& _f, const nlohmann::json& _v) {
    const std::string range = fmt::format("from {} to {}", Shown(_f.least), Shown(_f.most));
    auto whole = [&](const nlohmann::json& _n, int& _out) -> bool {
        if (!_n.is_number_integer()) return false;
        const double d = _n.get<double>();
        if (d < _f.least || d > _f.most) return false;
        _out = _n.get<int>();
        return true;
    };
    return std::visit(
        [&](auto* _target) -> std::string {
            using T = std::remove_pointer_t<decltype(_target)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (!_v.is_boolean()) return fmt::format("must be true or false (got {})", Shown(_v));
                *_target = _v.get<bool>();
            } else if constexpr (std::is_same_v<T, int>) {
                if (!whole(_v, *_target)) return fmt::format("must be a whole number {} (got {})", range, Shown(_v));
            } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                const std::string wanted = fmt::format("must be a list of {} whole numbers, each {}", _f.length, range);
                if (!_v.is_array() || static_cast<int>(_v.size()) != _f.length) return fmt::format("{} (got {})", wanted, Shown(_v));
                std::vector<int> list(_v.size());
                for (std::size_t i = 0; i < _v.size(); ++i)
                    if (!whole(_v[i], list[i])) return fmt::format("{} (entry {} is {})", wanted, i + 1, Shown(_v[i]));
                *_target = std::move(list);
            } else {
                if (!_v.is_number() || !(_v.get<double>() >= _f.least && _v.get<double>() <= _f.most))
                    return fmt::format("must be a number {} (got {})", range, Shown(_v));
                *_target = static_cast<T>(_v.get<double>());
            }
            return {};
        },
        _f.value);
}

}  // namespace

const Balance& BuiltInBalance() {
    static const Balance balance;
    return balance;
}

const Balance& CurrentBalance() { return Current(); }

void SetBalance(const Balance& _balance) { Current() = _balance; }

std::string BalanceText(const Balance& _balance) {
    Balance copy = _balance;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const Field& f : Fields(copy))
        std::visit([&](auto* _value) { j[f.section][f.key] = *_value; }, f.value);
    return j.dump(2) + "\n";
}

std::string ReadBalance(std::string_view _text, Balance& _balance) {
    // A key given twice in one object is refused (the parser alone would keep the last one).
    std::vector<std::vector<std::string>> open;  // the keys of each object being read
    std::vector<std::string> path;               // the keys leading to it
    std::string twice;
    const auto noKeyTwice = [&](int _depth, nlohmann::json::parse_event_t _event, nlohmann::json& _parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (_event == Event::object_start) open.emplace_back();
        else if (_event == Event::object_end && !open.empty()) open.pop_back();
        else if (_event == Event::key && !open.empty() && twice.empty()) {
            const std::string key = _parsed.get<std::string>();
            std::vector<std::string>& keys = open.back();
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                twice = _depth > 1 && !path.empty() ? path.back() + "." + key : key;
            }
            keys.push_back(key);
            if (_depth == 1) path.assign(1, key);
        }
        return true;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(_text, noKeyTwice);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message without its "[json.exception.parse_error.101] " tag.
        std::string_view what = e.what();
        if (const auto tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
        return fmt::format("not JSON: {}", what);
    }
    if (!twice.empty()) return fmt::format("{}: given twice", twice);
    if (!j.is_object()) return "must be a JSON object of sections";
    Balance read = _balance;
    std::vector<Field> fields = Fields(read);
    for (const auto& [sectionName, values] : j.items()) {
        // Named again: a lambda may not capture a structured binding (clang before 16).
        const std::string& section = sectionName;
        const bool known = std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return section == f.section; });
        if (!known) return fmt::format("{}: no such section", section);
        if (!values.is_object()) return fmt::format("{}: must be an object of keys", section);
        for (const auto& [keyName, value] : values.items()) {
            const std::string& key = keyName;
            auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return section == x.section && key == x.key; });
            if (f == fields.end()) return fmt::format("{}.{}: no such key", section, key);
            if (std::string why = Take(*f, value); !why.empty()) return fmt::format("{}.{}: {}", section, key, why);
        }
    }
    if (read.round.maxCountLayers < read.round.minCountLayers)
        return fmt::format("target.maxCountLayers: must not be below target.minCountLayers ({})", read.round.minCountLayers);
    _balance = std::move(read);
    return {};
}

const Tuning& MainTuning() { return Current().round; }
const TutorialTuning& MainTutorialTuning() { return Current().tutorial; }
const MenuTuning& MainMenuTuning() { return Current().menu; }
const EconomyTuning& MainEconomyTuning() { return Current().economy; }
const AdTuning& MainAdTuning() { return Current().ads; }

namespace {
std::optional<std::vector<GameManager::LayerView>>& KeptCatalogue() {
    static std::optional<std::vector<GameManager::LayerView>> kept;
    return kept;
}
}  // namespace

void DrawCatalogueAhead() {
    if (KeptCatalogue()) return;
    KeptCatalogue() = BuildDrinkCatalogue();
    for (const GameManager::LayerView& v : *KeptCatalogue()) {
        if (v.drinkIcon) v.drinkIcon->MakeNow();
        if (v.bottleView.icon) v.bottleView.icon->MakeNow();
    }
}

void Apply(GameManager& _manager) {
    const Tuning& t = MainTuning();
    _manager.layers = KeptCatalogue() ? *KeptCatalogue() : BuildDrinkCatalogue();
    _manager.minCountLayers = t.minCountLayers;
    _manager.maxCountLayers = t.maxCountLayers;
    _manager.percentTwoColorsInLayer = t.percentTwoColorsInLayer;
    _manager.bottlingSpeed = t.bottlingSpeed;
    _manager.countSublevelsInLevel = t.countSublevelsInLevel;
    _manager.percentForComplete = t.percentForComplete;
    _manager.animationTimeMoveToTray = t.animationTimeMoveToTray;
}

}  // namespace MainSceneData
