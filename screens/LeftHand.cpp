/*
 * Keeps the left-hand choice and lays elements out by it. IsOn answers from a copy read once a
 * frame, Set writes the store and that copy, and LeftHandMirror polls IsOn through Follow, acting
 * only when the answer changes. Awake saves the built layout before the first Follow, because both
 * layouts are computed from it.
 */
#include "screens/LeftHand.h"

#include "framework/save/SaveManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include "engine/ui/RectTransform.h"

namespace LeftHand {
namespace {
// The choice as read in a frame, kept by each game (engine): every mirror asks each frame, the store
// is read once a frame.
struct Known final : engine::EngineSystem {
    std::uint64_t frame = 0;
    bool read = false;
    bool on = false;
    bool warned = false;  // a bad stored value was logged (once a game, until a good one is read)
};
}  // namespace

bool IsOn() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return false;
    Known& known = e->GetOrAddSystem<Known>();
    const std::uint64_t frame = e->time().frameCount;
    // `read` is needed besides the frame number: in frame 0 the untouched copy would otherwise
    // pass for a fresh one.
    if (!known.read || known.frame != frame) {
        using Stored = Brelk::Save::SaveManager::StoredInt;
        const Stored stored = Brelk::Save::SaveManager::ReadInt(kKey);
        const bool good = stored.kind == Stored::Kind::Absent ||
                          (stored.kind == Stored::Kind::Integer && (stored.value == 0 || stored.value == 1));
        if (!good && !known.warned) {
            engine::Log::Warning("LeftHand: stored \"{}\" is not 1 or 0; read as off", kKey);
            known.warned = true;
        }
        if (good) known.warned = false;
        known.read = true;
        known.frame = frame;
        known.on = stored.kind == Stored::Kind::Integer && stored.value == 1;
    }
    return known.on;
}

void Set(bool _on) {
    Brelk::Save::SaveManager::SetKey(kKey, _on ? 1 : 0);
    // Updates the copy too, so an IsOn later in the same frame already gives the new choice.
    if (engine::Engine* e = engine::Engine::Current()) e->GetOrAddSystem<Known>().on = _on;
}

}  // namespace LeftHand

void LeftHandMirror::Awake() {
    if (const auto* r = gameObject().GetComponent<engine::RectTransform>()) {
        anchorMin_ = r->anchorMin();
        anchorMax_ = r->anchorMax();
        pivot_ = r->pivot();
        offset_ = r->anchoredPosition();
    }
    Follow();
}

void LeftHandMirror::Follow() {
    const bool want = LeftHand::IsOn();
    if (want == mirrored_) return;
    auto* r = gameObject().GetComponent<engine::RectTransform>();
    if (!r) return;
    mirrored_ = want;
    // Computed from the saved layout, so repeated switching cannot drift. Anchors and pivot at x =
    // 1 with offset -40 become x = 0 with offset 40; y stays.
    const auto flip = [want](engine::Vec2 _v) { return want ? engine::Vec2(1.0f - _v.x, _v.y) : _v; };
    r->SetAnchors(flip(anchorMin_), flip(anchorMax_));
    r->SetPivot(flip(pivot_));
    r->SetAnchoredPosition(want ? engine::Vec2(-offset_.x, offset_.y) : offset_);
}
