#include "scene/UiElements.h"

#include "scene/MainLayout.h"

#include "progression/localisation/Localizations.h"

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

std::shared_ptr<engine::Sprite> CoinSprite() {
    using engine::Color;
    constexpr int kSize = 32;
    auto texture = std::make_shared<engine::Texture>(kSize, kSize, Color::Clear());
    texture->name = "coin";
    const Color rim = Color::FromHex(0xB8862B), face = Color::FromHex(MainLayout::colors::kUiCoin);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 16.0f, dy = static_cast<float>(y) + 0.5f - 16.0f;
            const float d2 = dx * dx + dy * dy;
            if (d2 <= 15.5f * 15.5f) texture->SetPixel(x, y, d2 <= 12.0f * 12.0f ? face : rim);
        }
    texture->Apply();
    auto sprite = engine::Sprite::Create(texture, "coin");
    sprite->width = sprite->height = static_cast<float>(kSize);
    return sprite;
}

}  // namespace scenes::ui
