/*
 * Supplies the fixed content of the main scene and hands it to the round controller. A static
 * drink table feeds two pixel painters, one for cup layers and one for bottle labels, and their
 * textures are gathered into a catalogue in table order. The tuning getters each return one
 * constant object, and Apply copies the catalogue and the round settings into a GameManager.
 */
#include "scene/MainSceneData.h"

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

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
// at the bottom, with a soft wave so that neighbouring layers read apart.
std::shared_ptr<engine::Texture> LayerTexture(const DrinkSpec& _drink) {
    constexpr int kW = 16;
    constexpr int kH = 128;
    const engine::Color base = engine::Color::FromHex(_drink.colorHex);
    auto tex = std::make_shared<engine::Texture>(kW, kH, base);
    tex->name = _drink.name + " layer";
    for (int y = 0; y < kH; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(kH - 1);
        for (int x = 0; x < kW; ++x) {
            // The angle grows by one full turn across the 16 columns, so the pattern joins up
            // where the left and right edges meet. Three more turns along the height slant it.
            const float wave = 0.03f * std::sin((static_cast<float>(x) / kW + v * 3.0f) * 6.2831853f);
            // The factor climbs from 0.85 on row 0 to 1.05 on the last row, give or take 0.03 for
            // the wave.
            tex->SetPixel(x, y, Shade(base, 0.85f + 0.2f * v + wave));
        }
    }
    tex->Apply();
    return tex;
}

// The bottle label: a cream card with a band of the drink's colour and a darker rim; milks get a round
// mark, syrups a diamond, coffee a bean-like oval.
std::shared_ptr<engine::Texture> LabelTexture(const DrinkSpec& _drink) {
    constexpr int kS = 32;
    const engine::Color paper = engine::Color::FromHex(0xF6EBD9);
    const engine::Color base = engine::Color::FromHex(_drink.colorHex);
    const engine::Color rim = Shade(base, 0.6f);
    auto tex = std::make_shared<engine::Texture>(kS, kS, paper);
    tex->name = _drink.name + " label";
    for (int y = 0; y < kS; ++y) {
        for (int x = 0; x < kS; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            bool mark = false;
            // In pixels from the centre: a circle of radius 8, a diamond reaching 9, and an
            // upright oval with half-axes 6 and 9.
            switch (_drink.type) {
                case Type::MILK: mark = dx * dx + dy * dy < 64.0f; break;
                case Type::SYRUP: mark = std::abs(dx) + std::abs(dy) < 9.0f; break;
                case Type::COFFEE: mark = dx * dx / 36.0f + dy * dy / 81.0f < 1.0f; break;
            }
            // The rim is tested first because its rows also pass the band's test: rows 0-1 and
            // 30-31 become rim, 2-5 and 26-29 band.
            if (y < 2 || y >= kS - 2) tex->SetPixel(x, y, rim);
            else if (y < 6 || y >= kS - 6 || mark) tex->SetPixel(x, y, base);
        }
    }
    tex->Apply();
    return tex;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Inserting
// or moving a row renumbers the drinks behind it, including those the tutorial picks by id.
const std::vector<DrinkSpec>& Drinks() {
    // Warm café palette; ids 0 (coffee), 1 and 2 (milks) and 10 (a syrup) are used by the tutorial.
    static const std::vector<DrinkSpec> drinks = {
        {"Coffee", Type::COFFEE, 0x5B3A29},          // 0
        {"Milk", Type::MILK, 0xFFF8EC},              // 1
        {"Cream", Type::MILK, 0xF3E2C3},             // 2
        {"Oat milk", Type::MILK, 0xE4D2AE},          // 3
        {"Almond milk", Type::MILK, 0xEFD9C1},       // 4
        {"Coconut milk", Type::MILK, 0xFAF3E3},      // 5
        {"Caramel", Type::SYRUP, 0xC8782A},          // 6
        {"Vanilla", Type::SYRUP, 0xF2D58A},          // 7
        {"Hazelnut", Type::SYRUP, 0x9A6233},         // 8
        {"Cherry", Type::SYRUP, 0xB3263A},           // 9
        {"Chocolate", Type::SYRUP, 0x6E3B22},        // 10
        {"Mint", Type::SYRUP, 0x7FC3A0},             // 11
    };
    return drinks;
}

std::vector<GameManager::LayerView> BuildDrinkCatalogue() {
    std::vector<GameManager::LayerView> catalogue;
    for (const DrinkSpec& d : Drinks()) {
        GameManager::LayerView entry;
        entry.typeDrink = d.type;
        entry.drinkIcon = LayerTexture(d);
        entry.bottleView.color = engine::Color::FromHex(d.colorHex);
        entry.bottleView.icon = LabelTexture(d);
        catalogue.push_back(std::move(entry));
    }
    return catalogue;
}

const Tuning& MainTuning() {
    static const Tuning tuning;
    return tuning;
}

const TutorialTuning& MainTutorialTuning() {
    static const TutorialTuning tuning;
    return tuning;
}

const MenuTuning& MainMenuTuning() {
    static const MenuTuning tuning;
    return tuning;
}

// Replaces the manager's whole layer list, with new textures on each call. The cup, rack and
// button values of Tuning are not written here.
void Apply(GameManager& _manager) {
    const Tuning& t = MainTuning();
    _manager.layers = BuildDrinkCatalogue();
    _manager.minCountLayers = t.minCountLayers;
    _manager.maxCountLayers = t.maxCountLayers;
    _manager.percentTwoColorsInLayer = t.percentTwoColorsInLayer;
    _manager.bottlingSpeed = t.bottlingSpeed;
    _manager.countSublevelsInLevel = t.countSublevelsInLevel;
    _manager.percentForComplete = t.percentForComplete;
    _manager.animationTimeMoveToTray = t.animationTimeMoveToTray;
}

}  // namespace MainSceneData
