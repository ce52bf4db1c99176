// The laid-out interface of one engine, kept from frame to frame and brought up to date on demand.
//
// Update() walks the visible part of every root canvas and compares, element by element, what the
// last layout was computed from with what is there now:
//   - the structure: the same objects (by instance id) in the same places, each as active, with the
//     same components, each as alive and enabled; a difference builds the subtree of the object
//     where it is found again (a window opening or closing, a coin created or destroyed, elements
//     reparented or reordered), and root canvases that come, go or change places build the list
//     again from the first of them on;
//   - an element's own inputs: its RectTransform's layout stamp (anchors, pivot, size, anchored
//     position) and its Transform's local pose (a tween moving it, a rotation, a scale);
//   - the canvas: its matrix and size (the screen size, the scale mode, the reference resolution);
//   - what an item shows: each graphic's colour and text, each canvas group's fields.
// An element whose own inputs or whose parent's rectangle or matrix changed is laid out again
// (RectTransform::LayOutIn with the parent's rectangle at hand), and so on down only where the result
// moved; nothing is computed for the rest. The comparisons look no component up and allocate nothing.
//
// The draw list (UIDrawList.h) is the result: it changes only when the interface changed, and its
// version number changes with it.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UIDrawList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Canvas;
class Component;
class Engine;
class GameObject;
class RectTransform;

// UILayout: owned by the EventSystem. Main thread only. Holds borrowed pointers between updates
// only to compare them with live ones; it never follows a stored pointer before it matched a live one.
class UILayout {
public:
    // Brings the layout and the draw list up to date with the engine's scenes.
    void Update(const Engine& engine);
    // The draw list of the last Update.
    const std::vector<UIDrawItem>& items() const { return items_; }
    // Changes whenever the items changed; never the same for two different lists of any layout.
    std::uint64_t version() const { return version_; }

    // Canvases that may be root canvases (every enabled Canvas, from OnEnable to OnDisable).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(const Canvas& canvas);

private:
    enum class Kind : std::uint8_t { Other, Graphic, Image, Text, Group };
    static bool IsGraphic(Kind k) { return k == Kind::Graphic || k == Kind::Image || k == Kind::Text; }
    struct ComponentState {
        const Component* component;
        std::uint64_t id;
        Kind kind;
        bool destroyed;
        bool enabled;
        float alpha;  // a group's fields at the last update
        bool interactable, blocksRaycasts, ignoreParentGroups;
    };
    struct Node {
        const GameObject* object;
        std::uint64_t id;
        int end;  // one past the last node of this subtree
        int firstComponent, componentCount;
        int childCount;
        bool visible;  // active in the hierarchy and not destroyed; the children of others are not kept
        const RectTransform* rect;
        std::uint64_t rectStamp;
        Vec3 position;  // the local pose after the last layout
        Quat rotation;
        Vec3 scale;
        Mat4 matrix;  // own units to pixels
        Rect local;   // rect() in own units
        GroupState group;
        int firstItem, itemCount;
    };
    struct Root {
        const Canvas* canvas;
        std::uint64_t id;
        int node;
        GroupState above;
    };
    // What a parent hands down: where it is and whether that moved or regrouped since the last update.
    struct Above {
        Mat4 matrix;
        Rect rect;
        GroupState group;
        bool moved;
        bool regrouped;
    };

    void CollectRoots(const Engine& engine);
    // Builds the layout again for the root canvases from found_[from] on (those before it are kept).
    void Rebuild(size_t from);
    void Build(const GameObject& go, const Above& above, const Canvas& canvas, bool isRoot);
    // Brings node `index` and its subtree up to date; where the structure differs from the last
    // build (an object or component come, gone or replaced, activated or deactivated, an item
    // enabled or disabled) that node's subtree is built again, and nothing else.
    void Refresh(int index, const GameObject& go, const Above& above, bool isRoot);
    void RebuildSubtree(int index, const GameObject& go, const Above& above, bool isRoot);
    // Lays the node out under `above` (its components already recorded); whether it moved.
    bool Place(Node& node, const GameObject& go, const Above& above, bool isRoot);
    void FillItems(const Node& node);
    bool ItemsStale(const Node& node);
    static Above RootAbove(const Canvas& canvas, GroupState above, bool regrouped);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<const Canvas*> found_;  // this update's root canvases in drawing order
    std::vector<Root> roots_;
    std::vector<Node> nodes_;
    std::vector<ComponentState> components_;
    std::vector<UIDrawItem> items_;
    struct Shown {
        Color color;       // the graphic's own colour when its item was filled
        std::string text;  // a text's string then (texts only)
    };
    std::vector<Shown> shown_;  // per item; only grows, so the strings keep their buffers
    std::uint64_t version_ = 0;
    bool changed_ = false;
    const Canvas* canvas_ = nullptr;  // the root canvas being refreshed
};

}  // namespace engine
