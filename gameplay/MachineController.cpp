/*
 * Drives the machine's lights by swapping materials, its arrow by a rotation tween and its stream
 * by world height. Control of that height changes hands: ShowPouring and HidePouring give it to a
 * tween and raise isAnimation, UpdatePouringPosition stands back meanwhile, and the tween's
 * completion gives it back. Start must have run before the effect can follow the stream.
 */
#include "gameplay/MachineController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

#include <vector>

namespace {

// Material slots of the three lights: cup i of the level is slot kFirstLightSlot - i.
constexpr int kFirstLightSlot = 3;
constexpr int kLightCount = 3;

}  // namespace

void MachineController::Start() {
    if (engine::ParticleSystem* e = effect.Get()) effectTransform = engine::Ref<engine::GameObject>(&e->gameObject());
}

void MachineController::ShowIndicator(int _indexCurrentLevel) {
    engine::MeshRenderer* body = machine.Get();
    if (!body) return;
    // Slots up to 3 are written below, so at least four materials must exist; slot 0 keeps its
    // material.
    if (body->materialCount() <= kFirstLightSlot) {
        engine::Log::Warning("MachineController: the machine has {} material slots, the lights need {}; left as is",
                             body->materialCount(), kFirstLightSlot + 1);
        return;
    }
    std::vector<std::shared_ptr<engine::Material>> list = body->materials();
    // With index 1, cup 0 in slot 3 becomes complete, cup 1 in slot 2 current and cup 2 in slot 1
    // default; an index of 3 or more shows all three complete.
    for (int i = 0; i < kLightCount; ++i) {
        std::shared_ptr<engine::Material>& slot = list[static_cast<size_t>(kFirstLightSlot - i)];
        if (i < _indexCurrentLevel)
            slot = indicatorComplete;
        else if (i == _indexCurrentLevel)
            slot = indicatorCurrent;
        else
            slot = indicatorDefault;
    }
    body->SetMaterials(list);
}

void MachineController::SetArrowState(bool _state) {
    // lastState begins false, so a first call with false leaves the arrow at its scene angle.
    if (_state == lastState) return;
    if (engine::GameObject* a = arrow.Get()) {
        const float angle = _state ? maxAngle : minAngle;
        engine().GetOrAddSystem<engine::TweenSystem>().To(a->transform(), engine::TransformChannel::LocalRotation,
                                                          engine::Vec3(0.0f, 0.0f, angle), kArrowTime,
                                                          engine::RotateMode::Shortest);
    }
    lastState = _state;
}

void MachineController::SetColorPouring(const engine::Color& _mainColor, const engine::Color& _secondColor) {
    if (pouringMaterial) {
        pouringMaterial->SetColor("_Color_1", _mainColor);
        pouringMaterial->SetColor("_Color_2", _secondColor);
    }
    if (engine::ParticleSystem* e = effectWithColor.Get()) e->startColor = _mainColor;
}

void MachineController::SetPatternPouring(std::shared_ptr<engine::Texture> _main, std::shared_ptr<engine::Texture> _second) {
    if (!pouringMaterial) return;
    // Set before the main texture because _main is moved from on the next line. A lone _main fills
    // both halves; without _main, _second is dropped.
    pouringMaterial->SetTexture("_SecondTex", _main ? (_second ? _second : _main) : nullptr);
    pouringMaterial->SetMainTexture(std::move(_main));
}

void MachineController::ShowPouring(float _startPositionY) {
    engine::GameObject* stream = pouring.Get();
    if (!stream) return;
    // An older tween left running would keep writing the height against the new one and clear
    // isAnimation early.
    engine().GetOrAddSystem<engine::TweenSystem>().Kill(stream);
    engine::Transform& t = stream->transform();
    const engine::Vec3 p = t.position();
    t.SetPosition(engine::Vec3(p.x, upPositionY, p.z));
    isAnimation = true;
    if (engine::ParticleSystem* e = effect.Get()) e->Play();
    MovePouringTo(_startPositionY);
}

void MachineController::UpdatePouringPosition(float _positionY) {
    if (isAnimation) return;
    engine::GameObject* stream = pouring.Get();
    if (!stream) return;
    engine::Transform& t = stream->transform();
    const engine::Vec3 p = t.position();
    t.SetPosition(engine::Vec3(p.x, _positionY, p.z));
    // The effect is moved only here, so this class leaves it in place while the stream drops or
    // lifts.
    if (engine::GameObject* e = effectTransform.Get()) e->transform().SetPosition(t.position());
}

void MachineController::HidePouring() {
    engine::GameObject* stream = pouring.Get();
    if (!stream) return;
    engine().GetOrAddSystem<engine::TweenSystem>().Kill(stream);
    if (engine::ParticleSystem* e = effect.Get()) e->Stop();
    isAnimation = true;
    // No start height is set, so the stream leaves from wherever it stands, even midway through a
    // drop.
    MovePouringTo(downPositionY);
}

void MachineController::MovePouringTo(float _y) {
    // Only the world height is animated: x and z are read back every frame, so they stay whatever
    // they are while the stream drops or lifts.
    engine::Ref<engine::GameObject> stream = pouring;
    engine::TweenProperty height;
    height.type = engine::TweenValueType::Float;
    height.get = [stream] {
        engine::GameObject* s = stream.Get();
        return engine::Vec4(s ? s->transform().position().y : 0.0f, 0.0f, 0.0f, 0.0f);
    };
    height.set = [stream](const engine::Vec4& v) {
        if (engine::GameObject* s = stream.Get()) {
            const engine::Vec3 p = s->transform().position();
            s->transform().SetPosition(engine::Vec3(p.x, v.x, p.z));
        }
    };
    // Held as a Ref so that a completion arriving after this component is destroyed writes
    // nothing.
    engine::Ref<MachineController> self(this);
    // Targeting the stream object is what lets Kill(stream) in ShowPouring and HidePouring find
    // this tween.
    engine()
        .GetOrAddSystem<engine::TweenSystem>()
        .To(std::move(height), engine::Vec4(_y, 0.0f, 0.0f, 0.0f), kPouringTime)
        .SetTarget(pouring.Get())
        .OnComplete([self] {
            if (MachineController* m = self.Get()) m->isAnimation = false;
        });
}
