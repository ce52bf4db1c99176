// A group setting for an element and everything below it: opacity, interactivity, raycast blocking.
//
// Nested groups combine from the top down: alpha multiplies, interactable and blocksRaycasts are
// ANDed, except that a group with ignoreParentGroups starts afresh from its own values. Disabled
// group components and groups on inactive objects count for nothing.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup;

// The combined effect of every group enclosing an element.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The state below `group`, given the state above it.
    GroupState Under(const CanvasGroup& group) const;
    bool operator==(const GroupState&) const = default;
};

// CanvasGroup: a component; plain fields. Owned by its GameObject.
class CanvasGroup final : public Component {
public:
    float alpha = 1;  // read clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined state of the groups on `object` and above it.
    static GroupState Effective(const GameObject& object);
    // The combined state of the groups on `object`'s own components, given the state above it.
    static GroupState Apply(const GameObject& object, GroupState above);
};

}  // namespace engine
