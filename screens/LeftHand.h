// The left-hand choice: for a player who holds the phone in the left hand, the buttons that sit in a
// bottom corner move to the other one, out of the holding thumb's way.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// LeftHand: the stored choice, "LeftHand" (1 on, anything else off, default 0; a value other than 0
// or 1 is logged once and read as off).
namespace LeftHand {
inline constexpr const char* kKey = "LeftHand";
bool IsOn();
// Stores the choice; every LeftHandMirror follows it from its next frame (or when it is shown).
void Set(bool _on);
}  // namespace LeftHand

// LeftHandMirror: on an element anchored in a bottom corner. While the left-hand choice is on it is
// laid out mirrored across its parent's vertical middle (anchors, pivot and offset), otherwise as it
// was built. It keeps the built layout from its first wake; holds no references.
class LeftHandMirror : public engine::Component {
public:
    bool Mirrored() const { return mirrored_; }

protected:
    void Awake() override;
    void OnEnable() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
    engine::Vec2 anchorMin_{0, 0}, anchorMax_{0, 0}, pivot_{0, 0}, offset_{0, 0};
    bool mirrored_ = false;
};
