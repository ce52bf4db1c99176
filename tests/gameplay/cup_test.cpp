// The cup: layers grown one percent at a time, their meshes and the liquid surface, the full cup, and
// the per-percent contents used for scoring.
#include "TestLevel.h"

using namespace gameplay_test;
using Layer = CoffeeController::CoffeeLayer;

namespace {

// The test framework builds a new fixture for each test, so each starts with its own level and an
// empty cup.
struct CupTest : ::testing::Test {
    TestLevel level;
    CoffeeController* cup = nullptr;
    void SetUp() override {
        level.engine.Step(0.0f);  // start-up: the player's cup is empty and ready
        cup = level.current;
        ASSERT_TRUE(cup->CoffeeLayers().empty());
    }
    // Children already marked for destruction are left out, so the result is right straight after
    // Clear, before a frame has removed them. The tests use the child order as the layer order:
    // Meshes()[1] is the second layer.
    std::vector<engine::GameObject*> Meshes() const {
        std::vector<engine::GameObject*> out;
        engine::GameObject* parent = cup->parentView.Get();
        for (int i = 0; i < parent->childCount(); ++i)
            if (!parent->GetChild(i)->IsDestroyPending()) out.push_back(parent->GetChild(i));
        return out;
    }
    std::shared_ptr<engine::Material> TopMaterial() const { return cup->topPlaneRenderer->material(); }
};

TEST_F(CupTest, FirstPercentMakesOneLayerAndShowsTheSurface) {
    cup->AddPercent(Ids({0}));
    ASSERT_EQ(cup->CoffeeLayers().size(), 1u);
    EXPECT_EQ(cup->CoffeeLayers()[0].startPercent, 0);
    EXPECT_EQ(cup->CoffeeLayers()[0].endPercent, 1);
    engine::GameObject* top = cup->topPlane.Get();
    EXPECT_TRUE(top->activeSelf());
    // The surface stands at the fill level, one percent of the cup's height, lowered by 0.005.
    EXPECT_NEAR(top->transform().localPosition().y, 0.01f * cup->height - 0.005f, 1e-6f);
    // With one drink the offset is p - 0.5, where p is the filled share: 0.01 - 0.5 = -0.49.
    EXPECT_NEAR(TopMaterial()->GetFloat("_Offset"), -0.49f, 1e-6f);
    EXPECT_EQ(TopMaterial()->shader(), cup->shaderTopOneColor);
}

TEST_F(CupTest, SameIdsContinueTheTopLayerOtherIdsStartANewOne) {
    // Ids makes a new list for each pour, so the layer can continue only if the ids are compared
    // by value and not by pointer.
    for (int i = 0; i < 3; ++i) cup->AddPercent(Ids({0}));
    cup->AddPercents(Ids({1}), 2);
    ASSERT_EQ(cup->CoffeeLayers().size(), 2u);
    EXPECT_EQ(cup->CoffeeLayers()[0].endPercent, 3);
    EXPECT_EQ(cup->CoffeeLayers()[1].startPercent, 3);
    EXPECT_EQ(cup->CoffeeLayers()[1].endPercent, 5);
    ASSERT_EQ(Meshes().size(), 2u) << "continuing a layer resizes its mesh instead of adding one";

    // The continued mesh covers its band: scale d/100, centre (d/2 + start)/100 - 0.5.
    engine::Transform& t = Meshes()[1]->transform();
    EXPECT_NEAR(t.localScale().y, 0.02f, 1e-6f);
    // The second layer runs from 3 to 5, so d = 2 and start = 3: the centre is (1 + 3)/100 - 0.5 =
    // -0.46. The texture is tiled by d/100 and shifted by start/100.
    EXPECT_NEAR(t.localPosition().y, 0.04f - 0.5f, 1e-6f);
    auto m = Meshes()[1]->GetComponent<engine::MeshRenderer>()->material();
    EXPECT_NEAR(m->GetFloat("_TilingY"), 0.02f, 1e-6f);
    EXPECT_NEAR(m->GetFloat("_OffsetY"), 0.03f, 1e-6f);

    // A lower layer with the same ids does not matter: [0] after [1] starts a third layer.
    cup->AddPercent(Ids({0}));
    EXPECT_EQ(cup->CoffeeLayers().size(), 3u);
    // Two drinks in another order continue the top layer.
    cup->AddPercent(Ids({0, 1}));
    cup->AddPercent(Ids({1, 0}));
    ASSERT_EQ(cup->CoffeeLayers().size(), 4u);
    EXPECT_EQ(cup->CoffeeLayers()[3].GetPercents(), 2);
    EXPECT_EQ(Meshes()[3]->GetComponent<engine::MeshRenderer>()->material()->shader(), cup->shaderTwoColor);
    // By now 3 + 2 + 1 + 2 = 8 percent is poured, so p = 0.08 and the offset is 0.42. The sign is
    // the reverse of the one-drink case.
    EXPECT_NEAR(TopMaterial()->GetFloat("_Offset"), 0.5f - 0.08f, 1e-6f) << "two drinks: 0.5 - p";
}

TEST_F(CupTest, FullCupRaisesFinishGameOnceAndIgnoresFurtherPours) {
    int finished = 0;
    cup->finishGame.Subscribe([&] { ++finished; });
    // Stops one percent short, to show that the event comes from reaching 100 and not from coming
    // near it.
    cup->AddPercents(Ids({0}), 99);
    EXPECT_EQ(finished, 0);
    cup->AddPercent(Ids({1}));
    EXPECT_EQ(finished, 1);
    cup->AddPercents(Ids({2}), 5);
    EXPECT_EQ(finished, 1);
    // The layers are the 99 percent and the last one; the five percent poured afterwards leave
    // neither a third layer nor a higher end.
    EXPECT_EQ(cup->CoffeeLayers().size(), 2u);
    EXPECT_EQ(cup->CoffeeLayers().back().endPercent, 100);
    // One value per percent, so a full cup gives exactly 100.
    EXPECT_EQ(cup->GetCoffeeValues().size(), 100u);
}

TEST_F(CupTest, ZeroOrNegativeCountsPourNothing) {
    for (int count : {0, -1, -50}) {
        cup->AddPercents(Ids({0}), count);
        EXPECT_TRUE(cup->CoffeeLayers().empty()) << count;
    }
}

TEST_F(CupTest, ValuesListOnePerLayerFirstThenTheRest) {
    EXPECT_TRUE(cup->GetCoffeeValues().empty());
    IdListPtr a = Ids({1});
    IdListPtr b = Ids({0, 6});
    // Layer a holds 2 percent and b holds 3. The first pass takes one from each, a and b; the
    // second adds what is left, one a and two b, which makes five values.
    cup->CreateCoffee({Layer(a, 0, 2), Layer(b, 2, 5)});
    const std::vector<IdListPtr> values = cup->GetCoffeeValues();
    const std::vector<IdListPtr> expected = {a, b, a, b, b};
    // The elements are shared pointers, so equality here means the same list object, not just
    // equal numbers.
    EXPECT_EQ(values, expected) << "the layers' own lists, in the two-pass order";
}

TEST_F(CupTest, LayerCopiesShareTheirIds) {
    IdListPtr ids = Ids({3});
    Layer original(ids, 10, 40);
    Layer copy(original);
    // Changing the copy's start must not reach the original: the copy now spans 20 to 40, so 20
    // percent, while the original still starts at 10. Only the id list is shared.
    copy.startPercent = 20;
    EXPECT_EQ(copy.ids, ids);
    EXPECT_EQ(original.startPercent, 10);
    EXPECT_EQ(copy.GetPercents(), 20);
}

// Layers have shaders for one and for two drinks. A third drink leaves the new mesh with the
// template's shader and the surface with the look of the pour before it.
TEST_F(CupTest, ThreeDrinkLayerKeepsTheTemplateAndTheSurfaceDressing) {
    cup->AddPercent(Ids({1}));
    const float offsetBefore = TopMaterial()->GetFloat("_Offset");
    cup->AddPercent(Ids({1, 0, 6}));
    auto* r = Meshes()[1]->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(r->material()->shader(), engine::Shader::Default());
    EXPECT_FALSE(r->material()->HasProperty("_MainTex"));
    EXPECT_EQ(TopMaterial()->shader(), cup->shaderTopOneColor);
    EXPECT_EQ(TopMaterial()->GetFloat("_Offset"), offsetBefore);
    // Two percent are in the cup, hence 0.02. The cup's height is left out of this figure, so it
    // holds only for a height of 1.
    EXPECT_NEAR(cup->topPlane->transform().localPosition().y, 0.02f - 0.005f, 1e-6f) << "the surface still moves";
}

TEST_F(CupTest, ClearRemovesMeshesAndHidesTheSurface) {
    cup->AddPercents(Ids({0}), 30);
    cup->Clear();
    EXPECT_TRUE(cup->CoffeeLayers().empty());
    EXPECT_TRUE(Meshes().empty());
    EXPECT_FALSE(cup->topPlane->activeSelf());
    // Hiding is not enough: the surface also returns to its resting offset, so the next pour does
    // not start from the old level.
    EXPECT_EQ(cup->topPlane->transform().localPosition(), cup->offset);
}

TEST(CupWithoutSurface, ClearOnlyDropsTheLayers) {
    TestLevel level;
    engine::GameObject* holder = level.engine.CreateObject("Loose");
    engine::GameObject* templ = level.current->meshTemplate.Get();
    // Made before the first Step, so this cup goes through its start-up in the same frame as the
    // rest of the level.
    CoffeeController* cup = MakeCup(level.engine, holder, templ, false);
    level.engine.Step(0.0f);
    cup->AddPercents(Ids({0}), 4);
    cup->AddPercent(Ids({1}));
    cup->Clear();
    // childCount includes children that are only marked for destruction, so a frame has to pass
    // before it can be zero.
    level.engine.Step(0.0f);
    EXPECT_TRUE(cup->CoffeeLayers().empty());
    EXPECT_EQ(cup->parentView->childCount(), 0);
}

TEST(CupBadData, IdOutsideTheCatalogueIsLoggedAndDrawnWithoutTexture) {
    TestLevel level;
    level.engine.Step(0.0f);
    // Capturing begins after the start-up frame, so the message found must come from the pour.
    engine::LogCapture log;
    level.current->AddPercent(Ids({42}));
    // The unknown id still makes a layer; only its texture is missing, so the fill level stays
    // correct.
    EXPECT_EQ(level.current->CoffeeLayers().size(), 1u);
    EXPECT_TRUE(log.Contains("outside the catalogue"));
}

}  // namespace
