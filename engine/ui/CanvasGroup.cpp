/*
 * Folds the canvas groups on an object and its ancestors into one GroupState, by recursion up to
 * the root and then combining downwards.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

namespace engine {

GroupState GroupState::Under(const CanvasGroup& g) const {
    const float a = std::clamp(g.alpha, 0.0f, 1.0f);
    if (g.ignoreParentGroups) return {a, g.interactable, g.blocksRaycasts};
    // Alpha 0.5 under 0.5 gives 0.25.
    return {alpha * a, interactable && g.interactable, blocksRaycasts && g.blocksRaycasts};
}

GroupState CanvasGroup::Apply(const GameObject& object, GroupState above) {
    for (int i = 0; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAt(i);
        if (c->IsDestroyed()) continue;
        // Several groups on one object stack in component order.
        if (const auto* g = ComponentCast<CanvasGroup>(c); g && g->enabled()) above = above.Under(*g);
    }
    return above;
}

GroupState CanvasGroup::Effective(const GameObject& object) {
    // Root first: the parent's state, then this object's groups under it.
    const GameObject* parent = object.parent();
    // An object without a parent starts from the defaults: opaque, interactable and blocking.
    return Apply(object, parent ? Effective(*parent) : GroupState{});
}

}  // namespace engine
