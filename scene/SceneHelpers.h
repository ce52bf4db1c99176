// Small components the assembled scenes use: the machine's indicator lamps and the visible column of
// the pouring stream.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"

#include <array>
#include <memory>
#include <vector>

namespace scenes {

// A new material of the named shader in one colour; an alpha below 1 makes it transparent.
std::shared_ptr<engine::Material> NewMaterial(const std::string& _name, unsigned _hex,
                                              std::string_view _shader = "Standard", float _alpha = 1.0f);

// A soft shade on the wall under a board that stands out of it (a little ambient occlusion instead of
// the sun's long shadow): a quad `_width` wide and `_height` tall hanging from `_top` (its upper edge's
// middle, on the wall's face, which faces -Z), darkest at the top. Casts no shadow.
engine::GameObject* WallShade(engine::Engine& _e, engine::GameObject* _parent, const engine::Vec3& _top, float _width,
                              float _height);

// IndicatorLamps: shows the machine body's light slots on three small lamp renderers (a mesh has one
// material per renderer, so the lights need objects of their own). Lamp i shows slot
// firstLightSlot - i. Both renderers are borrowed scene references.
class IndicatorLamps : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> source;
    std::array<engine::Ref<engine::MeshRenderer>, 3> lamps;
    int firstLightSlot = 3;

protected:
    void LateUpdate() override;
};

// StreamColumn: stretches `column` (a unit-height mesh centred on its origin) from this object's height,
// the stream's lower end, up to topY; hidden when the end is at or above topY. Borrowed reference.
class StreamColumn : public engine::Component {
public:
    engine::Ref<engine::GameObject> column;
    float topY = 0;
    float width = 0.1f;

protected:
    void LateUpdate() override;
};

// StepAsideUnder: fades `group` out while any of `windows` is shown and back in once none is (the
// game screen's corner buttons under the day's result card, whose own buttons stand where they are on
// some screens: a dimmed button peeking out beside them is clutter). Only the look changes: the dim
// layer under a window takes the touches already. Borrowed references.
class StepAsideUnder : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> group;
    std::vector<engine::Ref<engine::GameObject>> windows;

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
};

}  // namespace scenes
