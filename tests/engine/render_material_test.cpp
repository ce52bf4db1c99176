/*
 * Checks when renderers share a material and when they own a private copy. Two renderers start on
 * one shared asset; asking for material() swaps a slot to its own instance, while sharedMaterial()
 * returns what the slot holds without copying. The tests then write on one side and read on the
 * other to see whether the change crosses over. Material properties, fallbacks and version
 * counting are checked without a renderer.
 */
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class RenderMaterial : public testing::Test {
protected:
    RenderMaterial() {
        asset->SetFloat("_TilingY", 0.25f);
        asset->SetColor("_BaseColor", Color(1, 0, 0));
        a = engine.CreateObject("a")->AddComponent<MeshRenderer>();
        b = engine.CreateObject("b")->AddComponent<MeshRenderer>();
        // Both renderers hold the same pointer, not copies, so a write to the asset is visible
        // through either until one asks for an instance.
        a->SetSharedMaterial(asset);
        b->SetSharedMaterial(asset);
    }
    Engine engine;
    std::shared_ptr<Material> asset = std::make_shared<Material>(Shader::Find("Cup/Layer"), "layer");
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
};

TEST_F(RenderMaterial, InstanceIsACopyMadeOnceAndDetachedFromTheAsset) {
    // The first access copies the asset and stores the copy in the slot, which is why
    // sharedMaterial() returns the instance as well afterwards.
    auto inst = a->material();
    ASSERT_TRUE(inst);
    EXPECT_NE(inst, asset);
    EXPECT_EQ(inst->shader(), asset->shader());
    EXPECT_FLOAT_EQ(inst->GetFloat("_TilingY"), 0.25f);
    EXPECT_EQ(a->material(), inst) << "the second access must return the same instance";
    EXPECT_EQ(a->sharedMaterial(), inst);

    inst->SetFloat("_TilingY", 0.5f);
    EXPECT_FLOAT_EQ(asset->GetFloat("_TilingY"), 0.25f) << "writing the instance must not touch the asset";

    asset->SetColor("_BaseColor", Color(0, 0, 1));
    EXPECT_EQ(b->sharedMaterial()->GetColor("_BaseColor"), Color(0, 0, 1)) << "a sharing renderer sees asset writes";
    EXPECT_EQ(a->material()->GetColor("_BaseColor"), Color(1, 0, 0)) << "an instance does not";

    // Assigning a shared material drops the slot's instance. The test still holds the old one in
    // inst, so a fresh copy cannot reuse its address and the comparison below is meaningful.
    a->SetSharedMaterial(asset);
    EXPECT_FALSE(a->HasInstance(0));
    EXPECT_NE(a->material(), inst) << "back on the asset, the next access copies afresh";
}

// The game reads the list, replaces one slot and writes the list back.
TEST_F(RenderMaterial, ListCopyRoundTripKeepsTheOtherInstances) {
    auto other = std::make_shared<Material>(nullptr, "other");
    auto light = std::make_shared<Material>(nullptr, "light");
    // Repeated entries are deliberate: slots 0 and 1 share one asset and slots 2 and 3 another, so
    // instances must be made per slot and not per asset.
    a->SetSharedMaterials({asset, asset, other, other});

    auto list = a->materials();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[0], list[1]) << "each slot gets its own instance";
    list[3] = light;
    EXPECT_NE(a->sharedMaterials()[3], light) << "the list is a copy until written back";
    // Slots that get their own instance back stay owned. Slot 3 receives a material that was not
    // its instance, so it becomes shared, and later writes to light show through it.
    a->SetMaterials(list);

    auto shared = a->sharedMaterials();
    EXPECT_EQ(shared[0], list[0]);
    EXPECT_EQ(shared[2], list[2]);
    EXPECT_EQ(shared[3], light);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(a->HasInstance(i)) << i;
    EXPECT_FALSE(a->HasInstance(3)) << "a written asset is shared, not owned";

    light->SetColor(Color(0, 1, 0));
    EXPECT_EQ(a->sharedMaterials()[3]->color(), Color(0, 1, 0));
    // Only slot 3 lacks an instance now, so this call copies light and returns the existing
    // instances for the other three.
    auto again = a->materials();
    EXPECT_EQ(again[0], list[0]) << "existing instances are not copied again";
    EXPECT_NE(again[3], light);
}

// A copied object must not write through to the template's materials.
TEST_F(RenderMaterial, InstantiatedObjectGetsItsOwnInstance) {
    // Gives the template an instance before copying. The new renderer starts out pointing at that
    // instance but does not own it, so its first material() call makes another copy and the
    // template keeps 0.25.
    auto templateInstance = a->material();
    GameObject* copy = engine.Instantiate(a->gameObject());
    auto* r = copy->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sharedMaterial(), templateInstance);
    r->material()->SetFloat("_TilingY", 0.9f);
    EXPECT_FLOAT_EQ(templateInstance->GetFloat("_TilingY"), 0.25f);
}

TEST(RenderMaterialProperties, KindsAreSeparateAndFallbacksApply) {
    // An unknown shader name still yields a shader object carrying that name, not null.
    Material m(Shader::Find("No/Such/Shader"));
    EXPECT_EQ(m.shader()->name(), "No/Such/Shader");
    EXPECT_EQ(Shader::Find("No/Such/Shader"), m.shader()) << "one shader object per name";
    EXPECT_FALSE(m.HasProperty("_FirstTex"));
    EXPECT_EQ(m.GetTexture("_FirstTex"), nullptr);
    // The second argument is returned when the property was never set.
    EXPECT_FLOAT_EQ(m.GetFloat("_Offset", -1.0f), -1.0f);
    auto version = m.version();
    m.SetTexture("_FirstTex", std::make_shared<Texture>(2, 2));
    m.SetFloat("_Offset", 0.5f);
    EXPECT_TRUE(m.HasProperty("_FirstTex"));
    // Values are kept by kind, so a name set as a float does not appear among the colours.
    EXPECT_FALSE(m.colors().contains("_Offset"));
    EXPECT_GT(m.version(), version);
    auto copy = Material::Instantiate(m);
    // The texture pointer is equal in both, so a copied material shares its textures and does not
    // duplicate their pixels.
    EXPECT_EQ(copy->GetTexture("_FirstTex"), m.GetTexture("_FirstTex"));
    EXPECT_FLOAT_EQ(copy->GetFloat("_Offset"), 0.5f);
}

}  // namespace
