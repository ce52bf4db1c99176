// PlayerPrefs (the installed store, the event trace), the commit system in the frame loop, and the
// default data folder.
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsCommitSystem.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace engine;

// Counts commits; can be told to fail them.
class CountingStore final : public OverlaySettingsStore {
public:
    // The attempt is counted before the failure check, so refused commits show up in the total as
    // well. A refused commit leaves the overlay's writes pending, which gives the commit system
    // something to retry.
    bool Commit() override {
        ++commits;
        if (fail) return false;
        overlay().MarkCommitted();
        return true;
    }
    int commits = 0;
    bool fail = false;
};

// Installs a store for one test and a fresh in-memory one afterwards.
class PrefsTest : public ::testing::Test {
protected:
    // The fixture keeps its own reference, so a test can read the counts and pending state of the
    // very store PlayerPrefs writes to. GoogleTest builds a new fixture for each test, so the
    // counts start at 0.
    void SetUp() override { PlayerPrefs::Install(store_); }
    // PlayerPrefs is static and outlives the test; without this the next test would write into
    // this one's store.
    void TearDown() override { PlayerPrefs::Install(std::make_shared<MemorySettingsStore>()); }
    std::shared_ptr<CountingStore> store_ = std::make_shared<CountingStore>();
};

TEST_F(PrefsTest, ReadsAndWritesGoToTheInstalledStoreWithTheCallersDefaults) {
    PlayerPrefs::SetInt("level", 4);
    PlayerPrefs::SetString("name", "Ann");
    EXPECT_EQ(store_->GetInt("level"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 1), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("name", 1), 1);  // another type reads as absent
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "none"), "none");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(store_->commits, 1);
}

TEST(PlayerPrefsInstall, ANullStoreFallsBackToMemory) {
    LogCapture log;
    PlayerPrefs::Install(nullptr);
    // The fallback is reported with exactly one log line.
    EXPECT_EQ(log.Lines().size(), 1u);
    PlayerPrefs::SetInt("k", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Install(std::make_shared<MemorySettingsStore>());
}

TEST_F(PrefsTest, EveryWriteIsTracedWhileTheTraceIsOn) {
    PlayerPrefs::SetInt("untraced", 1);  // trace off: nothing recorded, nothing to check but no crash
    TraceCapture trace;
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetFloat("volume", NAN);  // refused, so not a write
    PlayerPrefs::SetString("name", "Кофе");
    PlayerPrefs::DeleteKey("level");
    PlayerPrefs::DeleteAll();
    const auto records = trace.Of("setting");
    const nlohmann::json expected[] = {
        {{"op", "set"}, {"key", "level"}, {"value", 3}, {"valueType", "int"}},
        {{"op", "set"}, {"key", "volume"}, {"value", 0.5}, {"valueType", "float"}},
        {{"op", "set"}, {"key", "name"}, {"value", "Кофе"}, {"valueType", "string"}},
        {{"op", "delete"}, {"key", "level"}},
        {{"op", "delete_all"}},
    };
    // This must be an ASSERT: the loop below runs to records.size(), and a surplus record would
    // index past the end of expected.
    ASSERT_EQ(records.size(), std::size(expected));
    // Only the listed fields are compared, so a record may carry others. A missing field reads as
    // a null JSON value and fails the comparison.
    for (size_t i = 0; i < records.size(); ++i)
        for (const auto& [field, value] : expected[i].items())
            EXPECT_EQ(records[i].value(field, nlohmann::json()), value) << "record " << i << " field " << field;
}

TEST_F(PrefsTest, TheCommitSystemCommitsFramesThatWroteAndOnPauseAndQuit) {
    Engine engine;
    engine.GetOrAddSystem<SettingsCommitSystem>();
    struct Step {
        const char* what;
        std::function<void()> write;  // may be empty
        std::function<void()> then;
        int commitsAfter;
        bool pendingAfter;
    };
    // The rows share one engine and store and run in order, so commitsAfter is a running total.
    // For example, the write before the resume leaves the total at 2 with a write pending, and the
    // next frame, which writes nothing itself, brings it to 3. The pause and quit rows commit
    // without a Step.
    const Step steps[] = {
        {"quiet frame", {}, [&] { engine.Step(0.016f); }, 0, false},
        {"frame with a write", [] { PlayerPrefs::SetInt("a", 1); }, [&] { engine.Step(0.016f); }, 1, false},
        {"quiet frame after it", {}, [&] { engine.Step(0.016f); }, 1, false},
        {"write then pause", [] { PlayerPrefs::SetInt("a", 2); }, [&] { engine.SetPaused(true); }, 2, false},
        {"resume does not commit", [] { PlayerPrefs::SetInt("a", 3); }, [&] { engine.SetPaused(false); }, 2, true},
        {"the next frame commits it", {}, [&] { engine.Step(0.016f); }, 3, false},
        {"write then quit", [] { PlayerPrefs::DeleteKey("a"); }, [&] { engine.Quit(); }, 4, false},
    };
    for (const Step& s : steps) {
        // Quiet rows have no write, and calling an empty std::function throws.
        if (s.write) s.write();
        s.then();
        EXPECT_EQ(store_->commits, s.commitsAfter) << s.what;
        EXPECT_EQ(store_->HasPendingWrites(), s.pendingAfter) << s.what;
    }
}

TEST_F(PrefsTest, AFailedCommitIsRetriedNextFrame) {
    Engine engine;
    engine.GetOrAddSystem<SettingsCommitSystem>();
    store_->fail = true;
    PlayerPrefs::SetInt("a", 1);
    engine.Step(0.016f);
    engine.Step(0.016f);
    // One write and two refused frames make two attempts: the retry needs no new write.
    EXPECT_EQ(store_->commits, 2);
    store_->fail = false;
    engine.Step(0.016f);
    engine.Step(0.016f);
    // The third frame succeeds and the fourth finds nothing pending, so the total stops at 3
    // instead of reaching 4.
    EXPECT_EQ(store_->commits, 3);
    EXPECT_FALSE(store_->HasPendingWrites());
}

TEST(PlayerPrefsSqlite, AFrameCommitReachesTheFile) {
    storage_test::TempDir dir;
    PlayerPrefs::Install(SqliteSettingsStore::Open(dir.str()));
    {
        // The scope ends the engine before the store under it is replaced and the file is opened
        // again.
        Engine engine;
        engine.GetOrAddSystem<SettingsCommitSystem>();
        PlayerPrefs::SetInt("CurrentLevel", 5);
        engine.Step(0.016f);
    }
    PlayerPrefs::Install(std::make_shared<MemorySettingsStore>());  // closes the file
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("CurrentLevel"), 5);
}

// Sets or unsets an environment variable for a scope.
class EnvOverride {
public:
    // A null value unsets the variable, while an empty string sets it to empty; the data folder
    // cases need both. The name is kept as a pointer, so it must outlive this object, as the
    // string literals used here do.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // The old value is copied, since the pointer from getenv may not survive the setenv or
        // unsetenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a later override.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set before, so the destructor unsets it rather than leaving
    // it as an empty string.
    std::optional<std::string> old_;
};

TEST(DataDir, FollowsTheXdgRules) {
    const std::string cwdData = (std::filesystem::current_path() / "cafe-data").string();
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
        size_t logLines;
    };
    // An empty or relative XDG_DATA_HOME counts as unset and gives way to the folder under HOME.
    // With neither variable the result is a folder in the working directory, the one case that
    // logs a line.
    const Case cases[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/cafe", 0},
        {nullptr, "/home/ann", "/home/ann/.local/share/cafe", 0},
        {"", "/home/ann", "/home/ann/.local/share/cafe", 0},
        {"relative/xdg", "/home/ann", "/home/ann/.local/share/cafe", 0},
        {nullptr, nullptr, cwdData, 1},
    };
    for (const Case& c : cases) {
        // Both overrides end with each pass, so no case sees the variables of the one before.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        LogCapture log;
        EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
        EXPECT_EQ(log.Lines().size(), c.logLines);
    }
}

}  // namespace
