#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace engine {

GroupState GroupState::Under(const CanvasGroup& g) const {
    const float a = std::clamp(g.alpha, 0.0f, 1.0f);
    if (g.ignoreParentGroups) return {a, g.interactable, g.blocksRaycasts};
    return {alpha * a, interactable && g.interactable, blocksRaycasts && g.blocksRaycasts};
}

GroupState CanvasGroup::Apply(const GameObject& object, GroupState above) {
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>())
        if (g->enabled()) above = above.Under(*g);
    return above;
}

GroupState CanvasGroup::Effective(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
    GroupState s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Apply(**it, s);
    return s;
}

}  // namespace engine
