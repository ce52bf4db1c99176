// The player's comfort and colour-vision choices: their defaults, what a stored value that is no
// choice reads as (refused, with a warning, and left stored), setting them, and large text on labels.
#include "framework/access/Options.h"
#include "framework/access/TextScaler.h"
#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Brelk::Access::Options;
using Brelk::Access::TextSize;
using Brelk::Save::SaveManager;

namespace {

class OptionsTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Kept by the test as well as installed, so that tests can plant raw values and look at what
    // was really written.
    std::shared_ptr<engine::MemorySettingsStore> store = std::make_shared<engine::MemorySettingsStore>();

    void SetUp() override {
        // The store is installed before the save manager is created, and the project name "cafe_"
        // makes the keys the tests use, such as "cafe_ColourHelp".
        engine::PlayerPrefs::Install(store);
        SaveManager::ResetSharedStateForTests();
        engine.CreateObject("save")->AddComponentWith<SaveManager>([](SaveManager& s) { s.nameProject = "cafe_"; });
    }
    // Runs while the engine member still exists, since members are destroyed after TearDown.
    void TearDown() override { SaveManager::ResetSharedStateForTests(); }
};

TEST_F(OptionsTest, StoredValuesThatAreNoChoiceAreRefusedAndKept) {
    // A key with nothing stored reads as 0 without a warning. A number out of range, like 2 or -1,
    // and a value of another type read as 0 with one; that includes the float 1.0, although it
    // equals a valid choice.
    struct Case {
        const char* key;
        void (*store)(engine::MemorySettingsStore&);
        int read;  // ColourHelp/ReduceMotion 0 or 1, TextSize 0 or 1
        bool warned;
    } cases[] = {
        {"ColourHelp", [](engine::MemorySettingsStore&) {}, 0, false},
        {"ColourHelp", [](engine::MemorySettingsStore& s) { s.SetInt("cafe_ColourHelp", 1); }, 1, false},
        {"ColourHelp", [](engine::MemorySettingsStore& s) { s.SetInt("cafe_ColourHelp", 2); }, 0, true},
        {"ReduceMotion", [](engine::MemorySettingsStore& s) { s.SetInt("cafe_ReduceMotion", 1); }, 1, false},
        {"ReduceMotion", [](engine::MemorySettingsStore& s) { s.SetString("cafe_ReduceMotion", "yes"); }, 0, true},
        {"TextSize", [](engine::MemorySettingsStore& s) { s.SetInt("cafe_TextSize", 1); }, 1, false},
        {"TextSize", [](engine::MemorySettingsStore& s) { s.SetInt("cafe_TextSize", -1); }, 0, true},
        {"TextSize", [](engine::MemorySettingsStore& s) { s.SetFloat("cafe_TextSize", 1.0f); }, 0, true},
    };
    for (const Case& c : cases) {
        // Empties the store, so that the value planted by one case cannot answer for the next.
        store->DeleteAll();
        c.store(*store);
        const std::string key = std::string("cafe_") + c.key;
        // Noted before the read, so that the last check catches a key being added as well as one
        // being removed.
        const bool had = store->HasKey(key);
        // A new capture for each case, so that a warning from an earlier one is not found again.
        engine::LogCapture log;
        // Picks the getter by the key and brings all three to an int; any other key falls through
        // to the text size.
        const int read = std::string(c.key) == "ColourHelp"     ? Options::ColourHelp()
                         : std::string(c.key) == "ReduceMotion" ? Options::ReduceMotion()
                                                                : static_cast<int>(Options::GetTextSize());
        EXPECT_EQ(read, c.read) << key;
        EXPECT_EQ(log.Contains("refused"), c.warned) << key;
        EXPECT_EQ(store->HasKey(key), had) << "reading writes nothing";
    }
}

TEST_F(OptionsTest, SettingAChoiceStoresItAndTellsTheListeners) {
    int heard = 0;
    auto listener = engine.CreateObject("listener");
    // Bound to the listener object, so that destroying the object ends the subscription; each of
    // the three setters below raises the callback once.
    Options::changed().Subscribe(*listener, [&heard] { ++heard; });
    Options::SetColourHelp(true);
    Options::SetReduceMotion(true);
    Options::SetTextSize(TextSize::LARGE);
    EXPECT_EQ(heard, 3);
    EXPECT_TRUE(Options::ColourHelp());
    EXPECT_TRUE(Options::ReduceMotion());
    EXPECT_FLOAT_EQ(Options::TextScale(), Options::kLargeTextScale);
    // The getters above already answer with the new choices, but the store is read directly below,
    // so a frame has to end first; a step of 0 s is enough.
    engine.Step(0.0f);  // the frame's writes reach the store
    EXPECT_EQ(store->GetInt("cafe_ColourHelp").value_or(-1), 1);
    EXPECT_EQ(store->GetInt("cafe_ReduceMotion").value_or(-1), 1);
    EXPECT_EQ(store->GetInt("cafe_TextSize").value_or(-1), 1);
    // The change after this is a real one, from true to false, so the count would reach 4 if the
    // subscription had outlived its object.
    engine.DestroyImmediate(listener);
    Options::SetColourHelp(false);
    EXPECT_EQ(heard, 3) << "a destroyed listener hears nothing";
}

// Large text scales every label, lets it shrink back into its box (never below the size it was
// built with, unless it already shrank further), and normal text puts each label back as built.
TEST_F(OptionsTest, LargeTextScalesLabelsWithinTheirBoxesAndNormalPutsThemBack) {
    engine::GameObject* root = engine.CreateObject("ui_root");
    // A label with a fixed size; the next one already shrinks to fit, down to 20, so the two cover
    // both branches of the minimum size.
    auto* plain = engine.CreateObject("plain", root)->AddComponentWith<engine::Text>([](engine::Text& _t) { _t.fontSize = 50; });
    auto* fitted = engine.CreateObject("fitted", root)->AddComponentWith<engine::Text>([](engine::Text& _t) {
        _t.fontSize = 40;
        _t.shrinkToFit = true;
        _t.minFontSize = 20;
    });
    root->AddComponent<Brelk::Access::TextScaler>();
    // Gives the scaler a frame with the normal size, which must leave the labels as they were
    // built.
    engine.Step(0.05f);
    EXPECT_EQ(plain->fontSize, 50);
    EXPECT_FALSE(plain->shrinkToFit);

    // The labels follow during the call itself, with no frame in between. The scale is 1.2: 50
    // becomes 60 and 40 becomes 48.
    Options::SetTextSize(TextSize::LARGE);
    EXPECT_EQ(plain->fontSize, 60);
    EXPECT_TRUE(plain->shrinkToFit);
    // The built size of 50 becomes the floor, so large text in a tight box is never smaller than
    // normal text. The other label keeps its own lower floor of 20.
    EXPECT_EQ(plain->minFontSize, 50);
    EXPECT_EQ(fitted->fontSize, 48);
    EXPECT_EQ(fitted->minFontSize, 20);

    // A label made later joins at the next rescan.
    auto* late = engine.CreateObject("late", root)->AddComponentWith<engine::Text>([](engine::Text& _t) { _t.fontSize = 30; });
    // One frame more than the rescan interval, so that a rescan falls within the loop wherever the
    // count stood; the new label then goes from 30 to 36.
    for (int i = 0; i < Brelk::Access::TextScaler::kRescanFrames + 1; ++i) engine.Step(0.05f);
    EXPECT_EQ(late->fontSize, 36);

    // Each label returns to its own built values, not to common defaults: shrinking goes off for
    // the first and stays on for the second, and the late label is back at 30 although it joined
    // while large text was on.
    Options::SetTextSize(TextSize::NORMAL);
    EXPECT_EQ(plain->fontSize, 50);
    EXPECT_FALSE(plain->shrinkToFit);
    EXPECT_EQ(fitted->fontSize, 40);
    EXPECT_TRUE(fitted->shrinkToFit);
    EXPECT_EQ(late->fontSize, 30);
}

}  // namespace
