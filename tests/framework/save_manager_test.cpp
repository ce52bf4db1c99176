// The save store: stored names, encodings, the write ban, the second-component rule, the tools.
#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

using Brelk::Save::SaveManager;
using engine::PlayerPrefs;

namespace {
struct SaveTest : ::testing::Test {
    void SetUp() override {
        PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        SaveManager::ResetSharedStateForTests();
    }
    void TearDown() override { SaveManager::ResetSharedStateForTests(); }
    SaveManager* MakeStore(const std::string& prefix, bool ban = false) {
        return engine.CreateObject("save")->AddComponentWith<SaveManager>([&](SaveManager& s) {
            s.nameProject = prefix;
            s.isBanSave = ban;
        });
    }
    engine::Engine engine;
};
}  // namespace

TEST_F(SaveTest, PrefixIsConcatenated) {
    SaveManager::SetKey("CurrentLevel", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 0), 5) << "before any component the key is bare";
    MakeStore("cafe_");
    SaveManager::SetKey("CurrentLevel", 7);
    EXPECT_EQ(PlayerPrefs::GetInt("cafe_CurrentLevel", 0), 7);
    EXPECT_EQ(SaveManager::GetKey("CurrentLevel", 1), 7);
    SaveManager::SetKey("", 250);
    EXPECT_EQ(PlayerPrefs::GetInt("cafe_", 0), 250) << "an empty key is the prefix alone";
    EXPECT_EQ(SaveManager::GetKey("", 100), 250);
    EXPECT_EQ(SaveManager::GetKeyProject(), "cafe_");
}

TEST_F(SaveTest, Encodings) {
    SaveManager::SetKey("t", true);
    SaveManager::SetKey("f", false);
    EXPECT_EQ(PlayerPrefs::GetInt("t", -5), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("f", -5), 0);
    struct Case {
        int stored;
        bool fallback;
        bool expected;
    } cases[] = {{1, false, true}, {0, true, false}, {2, true, false}, {-1, true, true}, {-1, false, false}};
    for (const auto& c : cases) {
        PlayerPrefs::SetInt("b", c.stored);
        EXPECT_EQ(SaveManager::GetKey("b", c.fallback), c.expected) << c.stored;
    }
    EXPECT_TRUE(SaveManager::GetKey("absent", true));
    SaveManager::SetKey("d", 0.1);
    EXPECT_EQ(SaveManager::GetKey("d", 0.0f), 0.1f);
    SaveManager::SetKey("s", std::string("текст"));
    EXPECT_EQ(SaveManager::GetKey("s", "x"), "текст");
    SaveManager::SetKey("long", 5L);  // unsupported type: nothing written
    EXPECT_FALSE(SaveManager::HasKey("long"));
}

TEST_F(SaveTest, WriteBanStopsOnlyWrites) {
    SaveManager::SetKey("k", 1);
    MakeStore("", true);
    SaveManager::SetKey("k", 2);
    SaveManager::SetKey("new", 2);
    EXPECT_EQ(SaveManager::GetKey("k", 0), 1);
    EXPECT_FALSE(SaveManager::HasKey("new"));
    SaveManager::DeleteKey("k");
    EXPECT_FALSE(SaveManager::HasKey("k"));
}

TEST_F(SaveTest, SecondComponentDestroysItsObjectAfterCopyingItsSettings) {
    engine.RegisterScene("Main", [](engine::Engine& e) {
        e.CreateObject("save")->AddComponentWith<SaveManager>([](SaveManager& s) { s.nameProject = "two_"; });
    });
    SaveManager* first = MakeStore("one_");
    engine::Ref<SaveManager> firstRef(first);
    engine.LoadScene("Main");
    ASSERT_TRUE(firstRef) << "the first store survives the scene load";
    EXPECT_EQ(engine.FindAllActive<SaveManager>().size(), 1u);
    EXPECT_EQ(SaveManager::GetKeyProject(), "two_");
}

TEST_F(SaveTest, MaintenanceToolsUseTheirOwnPrefixAndLogInRussian) {
    SaveManager* s = MakeStore("", true);
    s->nameProject = "ed_";
    engine::LogCapture log;
    s->EditorAddKey("k", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("ed_k", 0), 3) << "the tools ignore the ban";
    EXPECT_TRUE(log.Contains("Ключ создан"));
    s->EditorGetKey<int>("k");
    EXPECT_TRUE(log.Contains("3"));
    s->EditorGetKey<int>("missing");
    EXPECT_TRUE(log.Contains("Такого ключа не существует"));
    s->EditorDeleteKey("k");
    EXPECT_TRUE(log.Contains("Ключ удалён"));
    EXPECT_FALSE(PlayerPrefs::HasKey("ed_k"));
    log.Clear();
    s->EditorDeleteKey("k");
    EXPECT_TRUE(log.Contains("Такого ключа не существует"));
}
