// The small builders every part of the scene lays its interface out with: a rectangle filling its
// parent, one pinned to a point of its parent, one centred on such a point; a filled image, a
// button, a label and its two languages; the coin beside prices.
#pragma once

#include "scene/MainLayout.h"
#include "scene/UiIcons.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace scenes::ui {

// The element's rectangle (every object these builders make has one).
inline engine::RectTransform* Rect(engine::GameObject* _go) { return _go->GetComponent<engine::RectTransform>(); }

// An element filling `_parent` exactly, whatever the parent's pivot.
engine::GameObject* Stretched(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent);

// An element whose pivot (by default the anchor itself) sits `_offset` away from the point `_anchor`
// of its parent (fractions of the parent).
engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size);
engine::GameObject* Anchored(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                             engine::Vec2 _anchor, engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _pivot);

// An element centred on the point `_anchor` of its parent (by default its centre), moved by `_offset`.
engine::GameObject* Node(engine::Engine& _e, const std::string& _name, engine::GameObject* _parent,
                         engine::Vec2 _offset, engine::Vec2 _size, engine::Vec2 _anchor = {0.5f, 0.5f});

// A plain image of one colour on `_go`; `_raycast` false lets touches through to what lies below.
engine::Image* Fill(engine::GameObject* _go, engine::Color _color, bool _raycast = true);

// A button on `_go` that shows its state on `_graphic`.
engine::Button* AddButton(engine::GameObject* _go, engine::Image* _graphic);

// A text on `_go` (in the interface's light colour unless told) that takes no touches.
engine::Text* AddText(engine::GameObject* _go, const std::string& _text, int _size,
                      engine::TextAnchor _align = engine::TextAnchor::MiddleCenter, unsigned _colorHex = MainLayout::colors::kUiText);

// Gives the text on `_go` its two languages: the one in force is put on it before its first frame.
void Localize(engine::GameObject* _go, const std::string& _rus, const std::string& _eng);

// The face of the numbers that matter (money, rewards, percentages): bold, so that they stand out
// from their captions.
inline constexpr const char* kFiguresFont = "DejaVuSans-Bold";

// The small gold coin shown beside prices (a new texture each call).
std::shared_ptr<engine::Sprite> CoinSprite();

// Where a button's icon goes: before its words (their box gives it room) or above them.
enum class IconPlace { Before, Above };

// Puts the icon inside the fixed-size element `_go` (a button), tinted `_tint` (the glyphs are white),
// and moves the element's labels (its children with a Text) to the room left. Takes no touches;
// the element's own rectangle, and so what a finger reaches, stays as it was.
engine::Image* AddIcon(engine::Engine& _e, engine::GameObject* _go, icons::Icon _icon, IconPlace _place = IconPlace::Before,
                       engine::Color _tint = engine::Color::FromHex(MainLayout::colors::kUiText));

}  // namespace scenes::ui
