// The window shown for a won level. This is a stand-in that only reports each call to the event trace
// (type "seam"); it shows nothing.
#pragma once

#include "gameplay/GameManager.h"

#include "engine/core/Component.h"

#include <vector>

// WinWindow: stand-in scene component on the window's object; reads the results, owns nothing.
class WinWindow : public engine::Component {
public:
    void Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData);
};
