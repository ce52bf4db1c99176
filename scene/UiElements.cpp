#include "scene/UiElements.h"

namespace scenes::ui {

engine::GameObject* Stretched(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors({0, 0}, {1, 1});
    Rect(go)->SetSizeDelta({0, 0});
    Rect(go)->SetAnchoredPosition({0, 0});
    return go;
}

engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _pivot) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors(_anchor, _anchor);
    Rect(go)->SetPivot(_pivot);
    Rect(go)->SetSizeDelta(_size);
    Rect(go)->SetAnchoredPosition(_offset);
    return go;
}

engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size) {
    return Anchored(_e, _name, _parent, _anchor, _offset, _size, _anchor);
}

engine::GameObject* Node(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                         engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _anchor) {
    engine::GameObject* go = engine::CreateUIObject(_e, _name, _parent);
    Rect(go)->SetAnchors(_anchor, _anchor);
    Rect(go)->SetSizeDelta(_size);
    Rect(go)->SetAnchoredPosition(_offset);
    return go;
}

}  // namespace scenes::ui
