// Drawing a mesh filter's mesh with materials: shared material assets and per-renderer instances.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

// MeshRenderer: draws the mesh of the MeshFilter on its object, submesh i (or the whole mesh, for a
// single-submesh mesh) with material slot i. Headless: the frontend reads it.
//
// Slots hold materials in one of two ways:
// - shared: the slot points at a material asset that other renderers may show too; writing to the
//   asset changes every renderer that shares it. sharedMaterial()/sharedMaterials() return the slots
//   as they are, without copying.
// - instance: the renderer's own copy. material()/materials() turn a shared slot into an instance
//   (a copy of its asset, Material::Instantiate) on first access and return the same instance from
//   then on; later changes of the asset no longer reach it.
// Writing slots (SetSharedMaterial(s), SetMaterial(s)) makes them shared, except that an entry that
// is the slot's own instance stays that instance: reading materials(), changing one entry and
// writing the list back keeps the other slots' instances.
// Ownership: slots hold std::shared_ptr; an instance lives as long as its slot (or whoever else was
// handed it). A copy made by Instantiate starts with every slot shared (the original's instances
// become the copy's assets), so the copy's first material() copies again and never writes through
// to the original.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    // --- shared (asset) access ---
    // Slot 0, or nullptr when there are no slots.
    std::shared_ptr<Material> sharedMaterial() const;
    // Slot i as it is (no copy of the list); i must be below materialCount().
    const std::shared_ptr<Material>& sharedMaterialAt(int i) const { return slots_[static_cast<size_t>(i)].material; }
    // A copy of the list of slots (changing it changes nothing until it is written back).
    std::vector<std::shared_ptr<Material>> sharedMaterials() const;
    // Slot 0 (created if there are none).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials);

    // --- instance access ---
    // The renderer's own material of slot 0 (made on first access); nullptr when slot 0 is empty.
    std::shared_ptr<Material> material();
    // Every slot as the renderer's own instance (made where needed), as a list copy.
    std::vector<std::shared_ptr<Material>> materials();
    // Same as SetSharedMaterial / SetSharedMaterials (named after the well-known engines' setters).
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    void SetMaterials(const std::vector<std::shared_ptr<Material>>& materials) { SetSharedMaterials(materials); }

    int materialCount() const { return static_cast<int>(slots_.size()); }
    // Whether slot i currently holds this renderer's own instance.
    bool HasInstance(int slot) const;

    // Draw settings.
    bool castShadows = true;
    bool receiveShadows = true;
    // Among transparent renderers, a higher order draws later (on top); then back to front.
    int sortingOrder = 0;

    std::string TypeName() const override { return "MeshRenderer"; }

private:
    struct Slot {
        std::shared_ptr<Material> material;
        bool instance = false;
    };
    Slot* At(int slot);
    void MakeInstance(Slot& s);

    std::vector<Slot> slots_;
};

}  // namespace engine
