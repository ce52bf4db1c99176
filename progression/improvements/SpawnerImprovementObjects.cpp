/*
 * Keeps one improvement line's level in step with the store, the room's objects and the two
 * signals. Loading runs from the saved number through SetLevel to the objects. A purchase switches
 * its object on first, then passes through SetLevel, and writes the new level to the store last.
 */
#include "progression/improvements/SpawnerImprovementObjects.h"

#include "framework/save/SaveManager.h"

#include "engine/core/Log.h"

void SpawnerImprovementObjects::Start() { Load(); }

int SpawnerImprovementObjects::NextCost() const {
    return IsComplete() ? -1 : objects[static_cast<size_t>(level)].cost;
}

void SpawnerImprovementObjects::SetLevel(int _value) {
    level = _value;
    if (OnUpdateLevel.HasSubscribers()) OnUpdateLevel.Raise(level, StepCount());
    // With 3 steps, level 2 raises the cost of objects[2]; level 3 raises no cost, so only the
    // first signal, as (3, 3), tells of completion.
    if (level < StepCount() && OnUpdateCost.HasSubscribers()) OnUpdateCost.Raise(objects[static_cast<size_t>(level)].cost);
}

void SpawnerImprovementObjects::Load() {
    if (key.empty())
        engine::Log::Warning("SpawnerImprovementObjects on '{}': no key; the line is saved as '{}'", gameObject().Name(),
                             SaveKey());
    // A level below zero cannot be bought: it reads as 0, and the stored value is left as it is until
    // the next purchase.
    const int saved = Brelk::Save::SaveManager::GetKeyChecked(SaveKey(), 0, "SpawnerImprovementObjects '" + key + "'", 0);
    SetLevel(saved);
    // Also switches off what is not bought: level 2 of 4 leaves objects 0 and 1 on, 2 and 3 off.
    for (size_t i = 0; i < objects.size(); ++i)
        if (engine::GameObject* shown = objects[i].showingObj.Get()) shown->SetActive(static_cast<int>(i) < level);
}

void SpawnerImprovementObjects::AddLevel() {
    if (IsComplete()) return;
    const ImproveLevel& step = objects[static_cast<size_t>(level)];
    if (engine::GameObject* shown = step.showingObj.Get()) shown->SetActive(true);
    if (engine::ParticleSystem* effect = step.effect.Get()) effect->Play();
    SetLevel(level + 1);
    Brelk::Save::SaveManager::SetKey(SaveKey(), level);
}
