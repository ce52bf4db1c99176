// A small café scene made of the engine's objects, for the frontend's demo and tests: a table, the
// target cup, the player's cup that fills with coffee while key 1 (or the drink button) is held,
// a title in Russian and English, a pressable drink button and a fill bar.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace demo {

// The coffee colour of the demo's drink textures.
inline constexpr unsigned kCoffeeHex = 0x6F4323;

// PourInput: fills the player's cup with coffee while key 1 is held or the drink button is
// touched, `ratePercentPerSecond` a second, up to 100. Owned by its object; the layer, the
// surface and the fill bar are borrowed through Refs.
class PourInput final : public engine::Component {
public:
    float ratePercentPerSecond = 60;
    int percent() const { return static_cast<int>(percent_); }
    void SetPercent(float p);

    engine::Ref<engine::GameObject> layer;    // the coffee layer inside the cup (scaled with the fill)
    engine::Ref<engine::GameObject> surface;  // the top plane, moved to the fill height
    engine::Ref<engine::Image> fillBar;
    engine::Ref<engine::GameObject> button;
    float cupBottom = 0, cupHeight = 1;

    std::string TypeName() const override { return "PourInput"; }

protected:
    void Update() override;

private:
    float percent_ = 0;
};

// What the tests look at.
struct DemoScene {
    engine::Camera* camera = nullptr;
    engine::Light* light = nullptr;
    engine::GameObject* targetCup = nullptr;
    engine::GameObject* playerCup = nullptr;
    PourInput* pour = nullptr;
    engine::Text* title = nullptr;
    engine::Image* button = nullptr;
    engine::Image* fillBar = nullptr;
};

// Builds the scene into the engine's active scene (objects are owned by it).
DemoScene BuildDemoScene(engine::Engine& engine);

}  // namespace demo
