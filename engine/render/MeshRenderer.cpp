/*
 * Keeps a list of material slots, each flagged as shared or as this renderer's own copy. The
 * shared getters read slots as they stand, while material() and materials() pass them through
 * MakeInstance, which copies once and sets the flag. The setters work out whether a flag survives
 * by comparing each incoming pointer with what the slots held before.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other), castShadows(other.castShadows), receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder), slots_(other.slots_) {
    // The copied slots still point at the other renderer's materials; with the flag left on,
    // material() here would hand out that renderer's instance for writing.
    for (Slot& s : slots_) s.instance = false;
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_.front().material;
}

std::vector<std::shared_ptr<Material>> MeshRenderer::sharedMaterials() const {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(slots_.size());
    for (const Slot& s : slots_) out.push_back(s.material);
    return out;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (slots_.empty()) slots_.emplace_back();
    Slot& s = slots_.front();
    // Has to come before the move on the next line, which empties `material`. A null material
    // clears the flag.
    s.instance = s.instance && s.material == material && material;
    s.material = std::move(material);
}

void MeshRenderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
    // Built beside slots_ because the inner loop still needs the old flags. An instance may
    // therefore move to another slot, or fill several, and stay an instance.
    std::vector<Slot> next(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        next[i].material = materials[i];
        // An entry that is already this renderer's own instance (of any slot) stays its own.
        for (const Slot& s : slots_)
            if (s.instance && s.material && s.material == materials[i]) next[i].instance = true;
    }
    slots_ = std::move(next);
}

void MeshRenderer::MakeInstance(Slot& s) {
    // An existing instance is kept, so repeated calls return the same copy; an empty slot has
    // nothing to copy.
    if (s.instance || !s.material) return;
    s.material = Material::Instantiate(*s.material);
    s.instance = true;
}

MeshRenderer::Slot* MeshRenderer::At(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
    return &slots_[static_cast<size_t>(slot)];
}

std::shared_ptr<Material> MeshRenderer::material() {
    Slot* s = At(0);
    if (!s) return nullptr;
    MakeInstance(*s);
    return s->material;
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(slots_.size());
    for (Slot& s : slots_) {
        MakeInstance(s);
        out.push_back(s.material);
    }
    return out;
}

bool MeshRenderer::HasInstance(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < slots_.size() && slots_[static_cast<size_t>(slot)].instance;
}

}  // namespace engine
