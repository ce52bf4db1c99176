// The result card animation of the win and lose windows. This is a stand-in that only reports each
// call to the event trace (type "seam"); it animates nothing.
#pragma once

#include "gameplay/GameManager.h"

#include "engine/core/Component.h"

#include <vector>

// FinishWindowAnimation: stand-in scene component on a result window; reads the results, owns nothing.
class FinishWindowAnimation : public engine::Component {
public:
    void Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData);
};
