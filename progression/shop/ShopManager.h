// The cup shop. This is a stand-in that only reports each call to the event trace (type "seam");
// the cup keeps its look.
#pragma once

#include "engine/core/Component.h"

// ShopManager: stand-in scene component; owns nothing.
class ShopManager : public engine::Component {
public:
    // Puts the selected cup design on the player's cup.
    void SetCup();
};
