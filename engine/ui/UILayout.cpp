/*
 * Keeps the interface's draw list between calls and redoes only what changed. Each root canvas's
 * hierarchy is flattened depth first into nodes_, with the components and draw items of the nodes
 * in the same order in components_ and items_. Update sorts the active root canvases, walks the
 * unchanged leading ones with Refresh and builds the rest again. Refresh compares live objects
 * with the recorded state: moves, group changes and new colours or texts are patched in place,
 * while a structural change goes to RebuildSubtree. Whatever alters the items sets changed_, which
 * gives the list a new version.
 */
#include "engine/ui/UILayout.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Shared by every layout, so that two different lists never carry the same version.
std::uint64_t gLastVersion = 0;

int Depth(const GameObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
}

// Whether `a` comes before `b` in the engine's depth-first scene order (the active scene first).
bool SceneOrderBefore(const Engine& engine, const GameObject* a, const GameObject* b) {
    if (a == b) return false;
    int da = Depth(a), db = Depth(b);
    const GameObject* x = a;
    const GameObject* y = b;
    for (; da > db; --da) x = x->parent();
    for (; db > da; --db) y = y->parent();
    // With both raised to the same depth, meeting here means one is an ancestor. If a is the
    // holder it was never raised, so x is still a.
    if (x == y) return x == a;  // one holds the other: the holder comes first
    // Climbs in step until the two are siblings or are both scene roots, whose parents are both
    // null.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (x->parent()) return x->GetSiblingIndex() < y->GetSiblingIndex();
    const Scene* active = &const_cast<Engine&>(engine).activeScene();
    const int sx = x->scene() == active ? 0 : 1, sy = y->scene() == active ? 0 : 1;
    if (sx != sy) return sx < sy;
    if (const Scene* s = x->scene())
        for (int i = 0; i < s->rootCount(); ++i) {
            if (s->GetRoot(i) == x) return true;
            if (s->GetRoot(i) == y) return false;
        }
    return false;
}

}  // namespace

void UILayout::AddCanvas(Canvas& canvas) {
    for (const auto& r : canvases_)
        if (r.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
}

void UILayout::RemoveCanvas(const Canvas& canvas) {
    // Entries whose reference has gone null are swept out in the same pass.
    std::erase_if(canvases_, [&canvas](const Ref<Canvas>& r) {
        const Canvas* c = r.Get();
        return !c || c == &canvas;
    });
}

void UILayout::CollectRoots(const Engine& engine) {
    found_.clear();
    for (const auto& r : canvases_) {
        const Canvas* c = r.Get();
        // A nested canvas gets no entry of its own; its objects are reached through the root
        // canvas above it.
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) found_.push_back(c);
    }
    // Insertion sort: stable, in place, and there are few canvases.
    auto before = [&engine](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return SceneOrderBefore(engine, &a->gameObject(), &b->gameObject());
    };
    // With sorting orders 0, 5, 2, the 2 swaps with the 5 and then stops at the 0. Equal canvases
    // never swap.
    for (size_t i = 1; i < found_.size(); ++i)
        for (size_t j = i; j > 0 && before(found_[j], found_[j - 1]); --j) std::swap(found_[j], found_[j - 1]);
}

void UILayout::Update(const Engine& engine) {
    CollectRoots(engine);
    // The roots up to the first one that differs keep their layout; from there on it is built again.
    size_t keep = 0;
    // The id is compared as well as the pointer, since a new canvas can occupy the address of a
    // destroyed one. With roots A, B, C and now A, C, only A is kept; C is built again because its
    // indices follow B's.
    while (keep < found_.size() && keep < roots_.size() && found_[keep] == roots_[keep].canvas &&
           found_[keep]->InstanceId() == roots_[keep].id)
        ++keep;
    changed_ = false;
    size_t refreshed = 0;
    for (; refreshed < keep; ++refreshed) {
        Root& r = roots_[refreshed];
        const GameObject& go = r.canvas->gameObject();
        // A root canvas may sit below ordinary objects that carry groups. They have no nodes here,
        // so their combined state is worked out each time and compared with the stored one.
        const GroupState above = go.parent() ? CanvasGroup::Effective(*go.parent()) : GroupState{};
        const bool regrouped = above != r.above;
        r.above = above;
        // Must precede RootAbove, which reads the canvas size and matrix.
        r.canvas->Refresh();
        canvas_ = r.canvas;
        Refresh(r.node, go, RootAbove(*r.canvas, above, regrouped), true);
    }
    // The first test catches roots dropped or replaced, the second catches canvases added after
    // the kept ones.
    if (refreshed < roots_.size() || roots_.size() != found_.size()) Rebuild(refreshed);
    if (changed_) version_ = ++gLastVersion;
}

UILayout::Above UILayout::RootAbove(const Canvas& canvas, GroupState above, bool regrouped) {
    const Vec2 size = canvas.size();
    // The root is always passed as moved, because a change of canvas size or scale shows in no
    // layout stamp. Place then compares the results, so an unchanged canvas does not make its
    // children move.
    return {canvas.CanvasToPixelMatrix(), Rect{0, 0, size.x, size.y}, above, true, regrouped};
}

void UILayout::Rebuild(size_t from) {
    if (from < roots_.size()) {
        // Everything of the roots from `from` on lies past the nodes, components and items of those before.
        const Node& first = nodes_[static_cast<size_t>(roots_[from].node)];
        components_.resize(static_cast<size_t>(first.firstComponent));
        items_.resize(static_cast<size_t>(first.firstItem));
        nodes_.resize(static_cast<size_t>(roots_[from].node));
        roots_.resize(from);
    }
    for (size_t i = roots_.size(); i < found_.size(); ++i) {
        const Canvas* c = found_[i];
        const GameObject& go = c->gameObject();
        const GroupState above = go.parent() ? CanvasGroup::Effective(*go.parent()) : GroupState{};
        c->Refresh();
        // The node count before Build is the index that the canvas's own node is about to get.
        roots_.push_back({c, c->InstanceId(), static_cast<int>(nodes_.size()), above});
        Build(go, RootAbove(*c, above, false), *c, true);
    }
    changed_ = true;
}

// Works out a node's matrix and rectangle, records the inputs they came from and returns whether
// either result changed. Refresh passes that answer down, so a child centred in a parent that
// merely grew, with unchanged results, does not make its own children be placed again.
bool UILayout::Place(Node& n, const GameObject& go, const Above& above, bool isRoot) {
    const Transform& t = go.transform();
    Mat4 m;
    Rect local;
    if (isRoot) {
        // The canvas drives its own rectangle: the canvas size about the pivot.
        const Vec2 size = above.rect.size();
        if (n.rect) local = {-n.rect->pivot().x * size.x, -n.rect->pivot().y * size.y, size.x, size.y};
        m = above.matrix;
    } else {
        if (n.rect) {
            n.rect->LayOutIn(above.rect);
            local = n.rect->RectIn(above.rect.size());
        }
        m = above.matrix * t.LocalMatrix();
    }
    // Recorded after the layout, which may itself write the local position. Recorded earlier, that
    // write would look like an outside move at the next Refresh.
    n.rectStamp = n.rect ? n.rect->layoutStamp() : 0;
    n.position = t.localPosition();
    n.rotation = t.localRotation();
    n.scale = t.localScale();
    const bool moved = m != n.matrix || local != n.local;
    n.matrix = m;
    n.local = local;
    return moved;
}

// Appends go and its descendants to the ends of the lists, parent before children. This gives the
// drawing order and keeps each subtree one unbroken range.
void UILayout::Build(const GameObject& go, const Above& above, const Canvas& canvas, bool isRoot) {
    const int index = static_cast<int>(nodes_.size());
    // Reserves the slot before any child is added. The node is filled in a local copy and
    // addressed by index, since the recursion can reallocate nodes_.
    nodes_.emplace_back();
    Node n{};
    n.object = &go;
    n.id = go.InstanceId();
    n.end = index + 1;
    n.visible = go.activeInHierarchy() && !go.IsDestroyed();
    n.firstComponent = static_cast<int>(components_.size());
    n.firstItem = static_cast<int>(items_.size());
    // A hidden object keeps a single node without components or children. When it becomes visible,
    // Refresh notices the difference and builds its subtree.
    if (!n.visible) {
        nodes_[static_cast<size_t>(index)] = n;
        return;
    }
    n.componentCount = go.componentCount();
    n.childCount = go.childCount();
    n.group = above.group;
    for (int i = 0; i < n.componentCount; ++i) {
        const Component* c = go.GetComponentAt(i);
        // Destroyed components are recorded too, so that entry i always matches GetComponentAt(i).
        ComponentState s{};
        s.component = c;
        s.id = c->InstanceId();
        s.destroyed = c->IsDestroyed();
        s.enabled = c->enabled();
        if (!s.destroyed) {
            if (!n.rect) n.rect = ComponentCast<RectTransform>(c);
            // The derived types are tested before Graphic, which would match them as well.
            if (ComponentCast<Image>(c)) s.kind = Kind::Image;
            else if (ComponentCast<Text>(c)) s.kind = Kind::Text;
            else if (ComponentCast<Graphic>(c)) s.kind = Kind::Graphic;
            else if (const auto* g = ComponentCast<CanvasGroup>(c)) {
                s.kind = Kind::Group;
                s.alpha = g->alpha;
                s.interactable = g->interactable;
                s.blocksRaycasts = g->blocksRaycasts;
                s.ignoreParentGroups = g->ignoreParentGroups;
                // Group states combine in component order. A disabled group is recorded but not
                // applied, so that enabling it later can be noticed.
                if (g->enabled()) n.group = n.group.Under(*g);
            }
            if (IsGraphic(s.kind) && s.enabled) ++n.itemCount;
        }
        components_.push_back(s);
    }
    Place(n, go, above, isRoot);
    items_.resize(items_.size() + static_cast<size_t>(n.itemCount));
    // shown_ runs parallel to items_ but is never shrunk, so its strings keep their buffers for
    // later items.
    if (shown_.size() < items_.size()) shown_.resize(items_.size());
    // FillItems leaves the canvas alone, so it is set once here.
    for (int k = 0; k < n.itemCount; ++k) items_[static_cast<size_t>(n.firstItem) + static_cast<size_t>(k)].canvas = &canvas;
    FillItems(n);
    nodes_[static_cast<size_t>(index)] = n;
    const Above next{n.matrix, n.local, n.group, false, false};
    for (int i = 0; i < n.childCount; ++i) Build(*go.GetChild(i), next, canvas, false);
    // end is one past the last descendant: a node at 4 with two leaf children ends at 7, where its
    // next sibling starts.
    nodes_[static_cast<size_t>(index)].end = static_cast<int>(nodes_.size());
}

void UILayout::RebuildSubtree(int index, const GameObject& go, const Above& above, bool isRoot) {
    // The new subtree is built past the end of the lists, then turned into the old one's place;
    // the old one's nodes, components and items are dropped and every index past them shifted.
    const auto at = static_cast<size_t>(index);
    // Build may reallocate nodes_, so everything needed from this reference is copied out before
    // that call.
    const Node& old = nodes_[at];
    const auto oldEnd = static_cast<size_t>(old.end);
    const auto compStart = static_cast<size_t>(old.firstComponent);
    const auto itemStart = static_cast<size_t>(old.firstItem);
    // The ranges lie in node order, so the subtree's components end where those of the next node
    // start, or at the list's end.
    const size_t compEnd = oldEnd < nodes_.size() ? static_cast<size_t>(nodes_[oldEnd].firstComponent) : components_.size();
    const size_t itemEnd = oldEnd < nodes_.size() ? static_cast<size_t>(nodes_[oldEnd].firstItem) : items_.size();
    const size_t nodesBefore = nodes_.size(), compsBefore = components_.size(), itemsBefore = items_.size();
    Build(go, above, *canvas_, isRoot);
    const size_t newNodes = nodes_.size() - nodesBefore, newComps = components_.size() - compsBefore,
                 newItems = items_.size() - itemsBefore;
    const size_t oldNodes = oldEnd - at, oldComps = compEnd - compStart, oldItems = itemEnd - itemStart;

    // The new subtree's own indices, as they will be in its place.
    const auto nodeShift = static_cast<int>(nodesBefore - at), compShift = static_cast<int>(compsBefore - compStart),
               itemShift = static_cast<int>(itemsBefore - itemStart);
    for (size_t k = nodesBefore; k < nodes_.size(); ++k) {
        Node& n = nodes_[k];
        n.end -= nodeShift;
        n.firstComponent -= compShift;
        n.firstItem -= itemShift;
    }
    // What lies past the old subtree moves by the difference in size; the subtree's ancestors end later.
    const int nodeDelta = static_cast<int>(newNodes) - static_cast<int>(oldNodes);
    const int compDelta = static_cast<int>(newComps) - static_cast<int>(oldComps);
    const int itemDelta = static_cast<int>(newItems) - static_cast<int>(oldItems);
    // Of the nodes before the subtree, only its ancestors end past index; earlier, finished
    // subtrees end at or before it and stay as they are.
    for (size_t k = 0; k < at; ++k)
        if (nodes_[k].end > index) nodes_[k].end += nodeDelta;
    for (size_t k = oldEnd; k < nodesBefore; ++k) {
        Node& n = nodes_[k];
        n.end += nodeDelta;
        n.firstComponent += compDelta;
        n.firstItem += itemDelta;
    }
    for (Root& r : roots_)
        if (r.node > index) r.node += nodeDelta;

    // Into place: [before][old][rest][new] becomes [before][new][rest], the old part dropped.
    auto splice = [](auto& list, size_t start, size_t end, size_t builtFrom, size_t built) {
        const auto first = list.begin() + static_cast<std::ptrdiff_t>(start);
        // The rotation gives [new][old][rest]. With start 3, builtFrom 10 and built 5, the new
        // part lands at 3 to 7 and the 3 old entries at 8 to 10, which are then erased.
        std::rotate(first, list.begin() + static_cast<std::ptrdiff_t>(builtFrom), list.end());
        const auto oldFirst = first + static_cast<std::ptrdiff_t>(built);
        list.erase(oldFirst, oldFirst + static_cast<std::ptrdiff_t>(end - start));
    };
    splice(nodes_, at, oldEnd, nodesBefore, newNodes);
    splice(components_, compStart, compEnd, compsBefore, newComps);
    // The shown texts keep their buffers: the old items' entries go past the live ones instead.
    const auto shownFirst = shown_.begin() + static_cast<std::ptrdiff_t>(itemStart);
    // Counts the live entries, old and new together, so items_ must not be spliced before this is
    // read.
    const auto shownLive = shown_.begin() + static_cast<std::ptrdiff_t>(items_.size());
    std::rotate(shownFirst, shown_.begin() + static_cast<std::ptrdiff_t>(itemsBefore), shownLive);
    // The first rotation gave [new][old][rest]; this one gives [new][rest][old], which leaves the
    // old entries past the end of the shortened items_.
    std::rotate(shownFirst + static_cast<std::ptrdiff_t>(newItems), shownFirst + static_cast<std::ptrdiff_t>(newItems + oldItems),
                shownLive);
    splice(items_, itemStart, itemEnd, itemsBefore, newItems);
    changed_ = true;
}

// Brings one node and its descendants up to date. The flags in above say whether the parent's
// placement or group state changed; the node adds its own changes and hands the result down.
void UILayout::Refresh(int index, const GameObject& go, const Above& above, bool isRoot) {
    Node& n = nodes_[static_cast<size_t>(index)];
    const bool visible = go.activeInHierarchy() && !go.IsDestroyed();
    // Reordered children are caught here too: the object in this slot is then another one, and the
    // slot is built again for it.
    if (&go != n.object || go.InstanceId() != n.id || visible != n.visible ||
        (visible && (go.componentCount() != n.componentCount || go.childCount() != n.childCount))) {
        RebuildSubtree(index, go, above, isRoot);
        return;
    }
    if (!visible) return;

    bool regrouped = above.regrouped;
    for (int i = 0; i < n.componentCount; ++i) {
        const Component* c = go.GetComponentAt(i);
        ComponentState& s = components_[static_cast<size_t>(n.firstComponent) + static_cast<size_t>(i)];
        // Enabling or disabling a graphic changes the number of items, which needs a rebuild. For
        // other components the flag is just updated below.
        if (c != s.component || c->InstanceId() != s.id || c->IsDestroyed() != s.destroyed ||
            (c->enabled() != s.enabled && IsGraphic(s.kind))) {  // a component replaced, an item come or gone
            RebuildSubtree(index, go, above, isRoot);
            return;
        }
        if (s.destroyed) continue;
        if (c->enabled() != s.enabled) {
            s.enabled = c->enabled();
            if (s.kind == Kind::Group) regrouped = true;
        }
        if (s.kind == Kind::Group) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            if (g->alpha != s.alpha || g->interactable != s.interactable || g->blocksRaycasts != s.blocksRaycasts ||
                g->ignoreParentGroups != s.ignoreParentGroups) {
                s.alpha = g->alpha;
                s.interactable = g->interactable;
                s.blocksRaycasts = g->blocksRaycasts;
                s.ignoreParentGroups = g->ignoreParentGroups;
                regrouped = true;
            }
        }
    }
    // The state is combined afresh from the parent's. If it comes out as before, regrouped turns
    // false and the children are spared.
    if (regrouped) {
        GroupState state = above.group;
        for (int i = 0; i < n.componentCount; ++i) {
            const ComponentState& s = components_[static_cast<size_t>(n.firstComponent) + static_cast<size_t>(i)];
            if (s.kind == Kind::Group && !s.destroyed && s.enabled) state = state.Under(*static_cast<const CanvasGroup*>(s.component));
        }
        regrouped = state != n.group;
        n.group = state;
    }

    bool moved = above.moved;
    // The stamp shows changes made through setters; the comparison below shows a Transform moved,
    // turned or scaled directly.
    if (!moved && n.rect && n.rect->layoutStamp() != n.rectStamp) moved = true;
    if (!moved) {
        const Transform& t = go.transform();
        moved = t.localPosition() != n.position || t.localRotation() != n.rotation || t.localScale() != n.scale;
    }
    // A suspected move counts only if the matrix or rectangle really came out different.
    if (moved) moved = Place(n, go, above, isRoot);

    if (moved || regrouped || ItemsStale(n)) {
        FillItems(n);
        changed_ = true;
    }
    // Copied by value, because a child's rebuild can reallocate nodes_ and leave n dangling.
    const Above next{n.matrix, n.local, n.group, moved, regrouped};
    int child = index + 1;
    const int children = n.childCount;  // `n` may move as a child's subtree is built again
    for (int i = 0; i < children; ++i) {
        Refresh(child, *go.GetChild(i), next, false);
        // Read after the child's Refresh, since a rebuild may have changed where its subtree ends.
        // The child's own index cannot shift, as a rebuild leaves the positions before it alone.
        child = nodes_[static_cast<size_t>(child)].end;
    }
}

// Compares with the raw colour in shown_. The item's own colour has the group alpha multiplied in
// and would differ from the graphic's under any faded group.
bool UILayout::ItemsStale(const Node& n) {
    for (int k = 0; k < n.itemCount; ++k) {
        const size_t at = static_cast<size_t>(n.firstItem) + static_cast<size_t>(k);
        const UIDrawItem& item = items_[at];
        if (item.graphic->color != shown_[at].color) return true;
        if (item.text && item.text->text != shown_[at].text) return true;
    }
    return false;
}

// Rewrites the node's items from its recorded placement, group and component states.
void UILayout::FillItems(const Node& n) {
    const Rect& local = n.local;
    const Mat4& m = n.matrix;
    const Vec2 pts[4] = {{local.xMin(), local.yMin()}, {local.xMin(), local.yMax()},
                         {local.xMax(), local.yMax()}, {local.xMax(), local.yMin()}};
    size_t at = static_cast<size_t>(n.firstItem);
    for (int i = 0; i < n.componentCount; ++i) {
        const ComponentState& s = components_[static_cast<size_t>(n.firstComponent) + static_cast<size_t>(i)];
        // Must accept exactly the components that Build counted into itemCount, or the writes
        // would run into the next node's items.
        if (s.destroyed || !s.enabled || !IsGraphic(s.kind)) continue;
        auto* g = const_cast<Graphic*>(static_cast<const Graphic*>(s.component));
        UIDrawItem& item = items_[at];
        item.object = const_cast<GameObject*>(n.object);
        item.graphic = g;
        item.image = s.kind == Kind::Image ? static_cast<Image*>(g) : nullptr;
        item.text = s.kind == Kind::Text ? static_cast<Text*>(g) : nullptr;
        item.localRect = local;
        item.localToPixel = m;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int c = 0; c < 4; ++c) {
            const Vec2 p(m * Vec4(pts[c], 0, 1));
            item.corners[static_cast<size_t>(c)] = p;
            // The first corner seeds the bounds; starting from zero would stretch them to the
            // screen's origin.
            x0 = c ? std::min(x0, p.x) : p.x;
            x1 = c ? std::max(x1, p.x) : p.x;
            y0 = c ? std::min(y0, p.y) : p.y;
            y1 = c ? std::max(y1, p.y) : p.y;
        }
        item.pixelRect = {x0, y0, x1 - x0, y1 - y0};
        // The first matrix column is where the own x axis points in pixels. A quarter turn at
        // scale 2 makes it (0, 2), giving a rotation of 90 and a scaleFactor of 2.
        item.rotation = glm::degrees(std::atan2(m[0][1], m[0][0]));
        item.scaleFactor = std::hypot(m[0][0], m[0][1]);
        item.group = n.group;
        // A colour alpha of 0.8 under groups at 0.5 gives 0.4. An alpha above 1 is clamped first,
        // so it cannot offset the groups' fading.
        item.effectiveAlpha = std::clamp(g->color.a, 0.0f, 1.0f) * n.group.alpha;
        item.color = g->color;
        item.color.a = item.effectiveAlpha;
        shown_[at].color = g->color;
        // ItemsStale compares against this copy next time; assign() can reuse the string's buffer.
        if (item.text) shown_[at].text.assign(item.text->text);
        ++at;
    }
}

}  // namespace engine
