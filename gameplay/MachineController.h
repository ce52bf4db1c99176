// The coffee machine: the three indicator lights of a level's cups, the arrow that swings while a
// drink flows, and the pouring stream with its particle effects.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include <memory>

// MachineController: a scene component driven by the round controller. Ownership: the scene objects
// it moves are referenced (Ref, read as none once destroyed) and belong to the scene; the materials are
// shared assets. A missing reference makes the operation that needs it do nothing.
class MachineController : public engine::Component {
public:
    // The machine body; material slots 3, 2 and 1 are the lights of cups 1, 2 and 3 of a level.
    engine::Ref<engine::MeshRenderer> machine;
    std::shared_ptr<engine::Material> indicatorDefault;   // a cup still to come
    std::shared_ptr<engine::Material> indicatorCurrent;   // the cup being poured
    std::shared_ptr<engine::Material> indicatorComplete;  // a finished cup

    // The arrow turns about its local forward axis: minAngle at rest, maxAngle while pouring (degrees).
    engine::Ref<engine::GameObject> arrow;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    bool lastState = false;  // run-time: the arrow's last commanded state

    // World heights where the stream starts when shown and where it goes when it stops.
    float upPositionY = 0.0f;
    float downPositionY = 0.0f;
    engine::Ref<engine::GameObject> pouring;            // the stream
    std::shared_ptr<engine::Material> pouringMaterial;  // two colours: "_Color_1", "_Color_2"
    bool isAnimation = false;                           // run-time: the stream is dropping or lifting

    engine::Ref<engine::ParticleSystem> effect;           // plays while pouring
    engine::Ref<engine::ParticleSystem> effectWithColor;  // takes the main pouring colour
    engine::Ref<engine::GameObject> effectTransform;      // run-time: the object of `effect`

    // Seconds of the arrow's swing and of the stream's drop or lift.
    static constexpr float kArrowTime = 0.5f;
    static constexpr float kPouringTime = 0.15f;

    // Lights cup `_indexCurrentLevel` (0..2) as current, the earlier ones complete, the later ones
    // default; -1 shows every light as default.
    void ShowIndicator(int _indexCurrentLevel);
    // Swings the arrow to its pouring (true) or resting (false) angle; nothing when already commanded.
    void SetArrowState(bool _state);
    void SetColorPouring(const engine::Color& _mainColor, const engine::Color& _secondColor);
    // The colour-blind help's stream: the drinks' layer textures (their symbols) flowing down the
    // two halves of the stream, "_MainTex" and "_SecondTex"; none puts the plain colours back.
    void SetPatternPouring(std::shared_ptr<engine::Texture> _main, std::shared_ptr<engine::Texture> _second);
    // The stream appears at upPositionY and drops to `_startPositionY`.
    void ShowPouring(float _startPositionY);
    // The stream follows the liquid surface; ignored while it drops or lifts.
    void UpdatePouringPosition(float _positionY);
    // The stream lifts away to downPositionY and the effect stops.
    void HidePouring();

protected:
    void Start() override;

private:
    // Kills the stream's tweens and starts one to world height `_y`; isAnimation until it arrives.
    void MovePouringTo(float _y);
};
