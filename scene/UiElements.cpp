/*
 * Makes interface elements and puts the common components on them. The placing functions each
 * create an object under a parent and set its anchors, size and offset; the others add an image,
 * button, text or translation to an object that already exists. AddIcon builds on both kinds and
 * also shifts labels already present, so it has to come after them.
 */
#include "scene/UiElements.h"

#include "scene/MainLayout.h"

#include "progression/localisation/Localizations.h"

#include <algorithm>

namespace scenes::ui {

// With anchors at opposite corners the size delta is the difference from the parent's size, so
// zero makes the element follow the parent when that is resized.
engine::GameObject* Stretched(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors({0, 0}, {1, 1});
    Rect(go)->SetSizeDelta({0, 0});
    Rect(go)->SetAnchoredPosition({0, 0});
    return go;
}

// Both anchors are the same point, which makes the size delta the element's actual size.
engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _pivot) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors(_anchor, _anchor);
    Rect(go)->SetPivot(_pivot);
    Rect(go)->SetSizeDelta(_size);
    Rect(go)->SetAnchoredPosition(_offset);
    return go;
}

// Using the anchor as pivot turns the offset into an inset: anchor {1, 1} with offset {-20, -20}
// puts the top right corner 20 units in from the parent's.
engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size) {
    return Anchored(_e, _name, _parent, _anchor, _offset, _size, _anchor);
}

// Does not set the pivot, so the centring rests on the one CreateUIObject gives.
engine::GameObject* Node(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                         engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _anchor) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors(_anchor, _anchor);
    Rect(go)->SetSizeDelta(_size);
    Rect(go)->SetAnchoredPosition(_offset);
    return go;
}

engine::Image* Fill(engine::GameObject* _go, engine::Color _color, bool _raycast) {
    return _go->AddComponentWith<engine::Image>([&](engine::Image& _i) {
        _i.color = _color;
        _i.raycastTarget = _raycast;
    });
}

engine::Button* AddButton(engine::GameObject* _go, engine::Image* _graphic) {
    return _go->AddComponentWith<engine::Button>([&](engine::Button& _b) { _b.targetGraphic = _graphic; });
}

engine::Text* AddText(engine::GameObject* _go, const std::string& _text, int _size, engine::TextAnchor _align,
                      unsigned _colorHex) {
    return _go->AddComponentWith<engine::Text>([&](engine::Text& _t) {
        _t.text = _text;
        _t.fontSize = _size;
        _t.alignment = _align;
        _t.color = engine::Color::FromHex(_colorHex);
        _t.raycastTarget = false;
        _t.shrinkToFit = true;  // every label here has a box of fixed size
    });
}

void Localize(engine::GameObject* _go, const std::string& _rus, const std::string& _eng) {
    _go->AddComponentWith<Localizations>([&](Localizations& _l) {
        _l.typeContent = Localizations::enTypeContent::TEXT;
        _l.rusText = _rus;
        _l.engText = _eng;
    });
}

std::shared_ptr<engine::Sprite> CoinSprite() { return icons::Make(icons::Icon::Coin, 64); }

// The size is read from the size delta, so `_go` needs coinciding anchors; a Stretched element
// would read as 0 by 0 and get an icon of no size. Labels added after this call are not moved, and
// a second call would narrow the existing ones again.
engine::Image* AddIcon(engine::Engine& _e, engine::GameObject* _go, icons::Icon _icon, IconPlace _place, engine::Color _tint) {
    const engine::Vec2 size = Rect(_go)->sizeDelta();
    const float h = size.y;
    // Before: a square of half the height, its margin a fifth of the height; above: half the
    // height at the top, the words in the lower two fifths.
    const float side = _place == IconPlace::Before ? std::min(h * 0.5f, size.x * 0.25f) : h * 0.5f;
    // In a 300 by 120 button the side before the words is min(60, 75) = 60 and the margin 24; at
    // 200 wide the quarter-width cap takes over and the side is 50.
    const float margin = h * 0.2f;
    // The pivot lies on the same edge as the anchor, so the offset is the gap between the icon and
    // that edge.
    engine::GameObject* icon = _place == IconPlace::Before
                                   ? Anchored(_e, "icon", _go, {0.0f, 0.5f}, {margin, 0}, {side, side}, {0.0f, 0.5f})
                                   : Anchored(_e, "icon", _go, {0.5f, 1.0f}, {0, -h * 0.1f}, {side, side}, {0.5f, 1.0f});
    engine::Image* image = icon->AddComponentWith<engine::Image>([&](engine::Image& _i) {
        _i.sprite = icons::Make(_icon, 96);
        _i.preserveAspect = true;
        _i.raycastTarget = false;
        _i.color = _tint;
    });
    // Only direct children are looked at; a text nested deeper or on `_go` itself stays where it
    // is.
    for (int i = 0; i < _go->childCount(); ++i) {
        engine::GameObject* child = _go->GetChild(i);
        if (child == icon || !child->GetComponent<engine::Text>()) continue;
        engine::RectTransform* r = Rect(child);
        if (_place == IconPlace::Before) {
            // For 300 by 120, room is 24 * 1.3 + 60 = 91.2. Moving a centred label right by half
            // of that while narrowing it by the whole keeps its right edge in place and frees the
            // space on the left.
            const float room = margin * 1.3f + side;  // the words start a little after the icon
            r->SetAnchoredPosition(r->anchoredPosition() + engine::Vec2(room * 0.5f, 0));
            r->SetSizeDelta(r->sizeDelta() - engine::Vec2(room, 0));
        } else {
            // The lower part of the element: its height less the icon's.
            const float room = h * 0.1f + side;
            // The same trick downwards: at height 120 room is 12 + 60 = 72, so a full-height label
            // keeps its bottom edge and is left 48 units, two fifths.
            r->SetAnchoredPosition(r->anchoredPosition() - engine::Vec2(0, room * 0.5f));
            r->SetSizeDelta(r->sizeDelta() - engine::Vec2(0, room));
        }
    }
    return image;
}

}  // namespace scenes::ui
