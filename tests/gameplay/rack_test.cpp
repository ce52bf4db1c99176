// The bottle rack: laying the bottles out, the swap of a shelf bottle with its lock, the buttons.
#include "TestLevel.h"

namespace rack_test {

using namespace gameplay_test;

namespace {

// A power of two is exact in binary, so frame sums carry no rounding error: 64 frames are exactly
// 0.5 s.
constexpr float kDt = 1.0f / 128.0f;

// The zero-length step in SetUp() lets the level start without advancing any animation. The trace
// is declared before the level, so it is constructed first and destroyed last.
struct RackTest : ::testing::Test {
    engine::TraceCapture trace;
    TestLevel level;
    BottleManager* rack = nullptr;
    void SetUp() override {
        level.engine.Step(0.0f);
        rack = level.rack;
    }
};

TEST_F(RackTest, InitShowsAndDressesOneBottlePerDrink) {
    engine::EventTrace::StartCapture();
    // The place in the list picks the bottle and the value picks the entry in layers: milk bottle
    // 1 is dressed from layer 3, syrup bottle 0 from layer 6.
    level.gm->SetMilkLevelIds(Ids({1, 3}));
    level.gm->SetSyrupLevelIds(Ids({6, 9}));
    rack->Init(false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rack->milks[static_cast<size_t>(i)]->gameObject().activeSelf(), i < 2) << i;
        EXPECT_EQ(rack->syrups[static_cast<size_t>(i)]->gameObject().activeSelf(), i < 2) << i;
    }
    auto milk1 = rack->milks[1]->materials();
    EXPECT_EQ(milk1[0]->color(), level.gm->layers[3].bottleView.color);
    EXPECT_EQ(milk1[0]->mainTexture(), level.gm->layers[3].bottleView.icon);
    auto syrup0 = rack->syrups[0]->materials();
    EXPECT_EQ(syrup0[0]->color(), level.gm->layers[6].bottleView.color);
    EXPECT_EQ(syrup0[1]->mainTexture(), level.gm->layers[6].bottleView.icon) << "the label is the second material";
    // Shelf slots lag the bottles by one, since one bottle of each kind stands in pouring
    // position: bottle 1 takes slot 0.
    EXPECT_EQ(rack->milks[1]->gameObject().parent(), rack->milkParents[0].Get());
    EXPECT_EQ(rack->milks[1]->gameObject().parent()->transform().localScale(), engine::Vec3(0)) << "slots grow in";
    EXPECT_TRUE(SoundsPlayed().empty());
    level.Steps(64, kDt);
    EXPECT_EQ(rack->milks[1]->gameObject().parent()->transform().localScale(), engine::Vec3(1));
}

TEST_F(RackTest, EmptyKindLocksItsButtonAndHidesItsBottles) {
    level.gm->SetMilkLevelIds(Ids({}));
    level.gm->SetSyrupLevelIds(Ids({}));
    rack->Init(true);
    for (const auto& b : rack->milks) EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(rack->buttonMilk->GetComponent<engine::MeshRenderer>()->sharedMaterial(), rack->lockButtonsView);
    EXPECT_EQ(rack->buttonSyrup->GetComponent<engine::MeshRenderer>()->sharedMaterial(), rack->lockButtonsView);
    // Coffee does not depend on either id list, so its button stays unlocked when both are empty.
    EXPECT_EQ(rack->buttonCoffee->GetComponent<engine::MeshRenderer>()->sharedMaterial(), rack->defaultButtonsView);
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>({"SpawnBottles"}));
}

TEST_F(RackTest, SelectionSwapsAtOnceAndLocksUntilTheBottlesArrive) {
    // Level 1: one shelf milk.
    ASSERT_EQ(level.gm->MilkLevelIds().size(), 1u);
    const int pouring = rack->MilkId();
    const int shelf = level.gm->MilkLevelIds()[0];
    // Fetched before the swap, which moves this bottle to another parent; afterwards the slot
    // could no longer lead to it.
    engine::GameObject* shelfBottle = rack->milkParents[0]->GetChild(0);

    rack->SelectMilk(1);
    EXPECT_EQ(rack->MilkId(), pouring) << "a slot beyond the shelf list is ignored";
    rack->SelectMilk(0);
    EXPECT_EQ(rack->MilkId(), shelf);
    // The two ids trade places, so the shelf list keeps its length and slot 0 stays selectable for
    // the way back.
    EXPECT_EQ(level.gm->MilkLevelIds()[0], pouring);
    EXPECT_TRUE(rack->BlockSelectMilk());
    // Each kind has its own lock, so a milk swap leaves the syrups selectable.
    EXPECT_FALSE(rack->BlockSelectSyrup());
    // The swap is still running after 32 frames, 0.25 s, and has finished by 64 frames, 0.5 s.
    level.Steps(32, kDt);
    rack->SelectMilk(0);
    EXPECT_EQ(rack->MilkId(), shelf) << "ignored while the swap runs";
    level.Steps(32, kDt);
    EXPECT_FALSE(rack->BlockSelectMilk());
    EXPECT_EQ(shelfBottle->parent(), rack->milkDefaultParent.Get());
    EXPECT_EQ(rack->milkDefaultParent->childCount(), 1);
    EXPECT_NEAR(glm::distance(shelfBottle->transform().position(), rack->milkDefaultParent->transform().position()), 0.0f,
                1e-5f);
    rack->SelectMilk(0);
    EXPECT_EQ(rack->MilkId(), pouring) << "after the sequence the swap goes back";
    // Four calls give two sounds: the out-of-range slot and the call during the lock are silent.
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>({"ChangeMilk", "ChangeMilk"}));
}

TEST_F(RackTest, ReleasingAButtonCancelsItsPress) {
    engine::GameObject* button = rack->buttonCoffee.Get();
    rack->StartTapButton(button);
    level.Steps(13, kDt);  // about half of the 0.2 s press
    const float mid = button->transform().localPosition().z;
    // Pressing lowers z from defaultButtonPosZ towards tapButtonPosZ, so a value strictly between
    // them proves the press is released midway.
    EXPECT_LT(mid, rack->defaultButtonPosZ);
    EXPECT_GT(mid, rack->tapButtonPosZ);
    rack->StopTapButton(button);
    level.Steps(26, kDt);
    EXPECT_NEAR(button->transform().localPosition().z, rack->defaultButtonPosZ, 1e-5f) << "back at rest in 0.2 s";
    // The cancelled press had about 0.1 s left. Another 20 frames, about 0.16 s, would reveal it
    // if it had only been paused.
    level.Steps(20, kDt);
    EXPECT_NEAR(button->transform().localPosition().z, rack->defaultButtonPosZ, 1e-5f) << "the press does not resume";
}

}  // namespace

}  // namespace rack_test
