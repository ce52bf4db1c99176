// The colour-blind help on the game's own objects: the drinks' textures painted with or without
// their symbols as the player switches the help, and the badges on the machine's three drink buttons
// that show the symbol of the drink each button pours now.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BottleManager;

// DrinkHelpView: a component of the game screen. At start and whenever the options change it calls
// `paint` with whether the help is on (the scene repaints the catalogue's textures in place where
// they are not painted so already: layers, labels and the stream follow them); every frame each badge shows the badge sprite of the drink its
// button pours (the rack's milk, coffee and syrup ids), and none while the help is off or the button
// has no drink. Borrows the rack and the badge images; shares the sprites.
class DrinkHelpView : public engine::Component {
public:
    engine::Ref<BottleManager> rack;
    std::array<engine::Ref<engine::Image>, 3> badges;     // on the milk, coffee and syrup buttons
    std::vector<std::shared_ptr<engine::Sprite>> badgeSprites;  // by drink id
    std::function<void(bool)> paint;

    // Paints after the current choice now.
    void Apply();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    bool help_ = false;
};
