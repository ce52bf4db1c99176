// The stored level as the round controller finds it: a value that is no level is played as the
// nearest one (or the first) with one line and stays in the store until a win writes the next level;
// a win at the largest level keeps it. The other integer keys are read through the same reader.
#include "TestLevel.h"

#include "framework/vibrate/VibrateManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"

#include <functional>
#include <limits>
#include <optional>

using namespace gameplay_test;

namespace {

// The table writes through PlayerPrefs, the test reads the store directly and LevelLines searches
// the log, all with this one key. Writes and reads reach the same entry only while nothing is put
// in front of the key.
constexpr const char* kKey = "CurrentLevel";  // the store's prefix is empty in the test level
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// One row of the table. `store` prepares the saved value, `played` is the level the start must
// choose and `storedAfterWin` the one a win must leave. For -5 that is 1, then 2.
struct StoredLevelCase {
    const char* name;
    std::function<void()> store;
    int played;
    const char* readLine;  // a fragment of the one line at the start; nullptr: none
    int storedAfterWin;
    const char* winLine;  // a fragment of the one line at the win; nullptr: none
};
// GoogleTest finds this by argument lookup and prints the row's name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const StoredLevelCase& c, std::ostream* os) { *os << c.name; }

struct StoredLevel : ::testing::TestWithParam<StoredLevelCase> {};

// The lines that name the level's key or speak of the level.
size_t LevelLines(const engine::LogCapture& _log) {
    // A line that holds both the key and the phrase counts once, so a count of 1 means one line
    // and not one match.
    size_t n = 0;
    for (const auto& line : _log.Lines())
        if (line.text.find(kKey) != std::string::npos || line.text.find("GameManager: level") != std::string::npos) ++n;
    return n;
}

TEST_P(StoredLevel, IsPlayedAsASoundLevelAndWrittenOnlyByAWin) {
    const StoredLevelCase& c = GetParam();
    TestLevel level;
    // The value goes in after the test level has set up its store and before the first frame,
    // which is where the round controller reads it.
    c.store();
    const engine::SettingsStore& store = engine::PlayerPrefs::Store();
    // The same key is read as each of the three types. Comparing all three after the start shows
    // that neither the value nor its type was changed, so the text "7" must still be the text "7".
    const std::optional<std::int32_t> beforeInt = store.GetInt(kKey);
    const std::optional<float> beforeFloat = store.GetFloat(kKey);
    const std::optional<std::string> beforeText = store.GetString(kKey);
    std::vector<int> announced;
    // Subscribing before the first frame catches the announcement made by the start. The later
    // comparison with a one-element vector fails on a missing announcement as well as on a second
    // one.
    level.gm->OnLevelChange().Subscribe([&](int _level) { announced.push_back(_level); });

    // Opened after the value is stored, so anything logged while storing is not counted as a line
    // of the start.
    engine::LogCapture log;
    level.engine.Step(0.0f);
    EXPECT_EQ(level.gm->IndexCurrentLevel(), c.played);
    EXPECT_EQ(announced, std::vector<int>{c.played});
    if (c.readLine) {
        EXPECT_EQ(LevelLines(log), 1u);
        EXPECT_TRUE(log.Contains(c.readLine));
    } else {
        EXPECT_EQ(LevelLines(log), 0u);
    }
    EXPECT_EQ(store.GetInt(kKey), beforeInt) << "the start writes nothing";
    EXPECT_EQ(store.GetFloat(kKey), beforeFloat);
    EXPECT_EQ(store.GetString(kKey), beforeText);

    // Drops the start's line. Otherwise the text and float rows would count two lines at the win,
    // where one is expected.
    log.Clear();
    level.gm->Win();
    // A win goes one up from the level played, not from the raw value: -5 is played as 1 and
    // becomes 2. At the largest int there is no next value without overflow, so the level stays.
    EXPECT_EQ(level.gm->IndexCurrentLevel(), c.storedAfterWin);
    // The integer getter must answer here even for rows that began as text or float, which shows
    // that the win replaced the old type.
    EXPECT_EQ(store.GetInt(kKey), std::optional<std::int32_t>(c.storedAfterWin));
    // Only the last announcement is compared. At the largest level this holds whether or not the
    // win announces the unchanged number again.
    EXPECT_EQ(announced.back(), c.storedAfterWin);
    if (c.winLine) {
        EXPECT_EQ(LevelLines(log), 1u);
        EXPECT_TRUE(log.Contains(c.winLine));
    } else {
        EXPECT_EQ(LevelLines(log), 0u);
    }
}

void StoreInt(int _v) { engine::PlayerPrefs::SetInt(kKey, _v); }

// Rows with an integer below 1 expect a line at the start only, because the win writes an integer
// over an integer. Text and float rows expect a second line at the win for the change of type. The
// row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredLevel,
    ::testing::Values(
        StoredLevelCase{"Level", [] { StoreInt(4); }, 4, nullptr, 5, nullptr},
        StoredLevelCase{"Absent", [] {}, 1, nullptr, 2, nullptr},
        StoredLevelCase{"LargestThenWin", [] { StoreInt(kMax); }, kMax, nullptr, kMax,
                        "GameManager: level 2147483647 is the last one"},
        StoredLevelCase{"Negative", [] { StoreInt(-5); }, 1, "is -5, below 1; read as 1", 2, nullptr},
        StoredLevelCase{"Zero", [] { StoreInt(0); }, 1, "is 0, below 1; read as 1", 2, nullptr},
        StoredLevelCase{"Lowest", [] { StoreInt(kMin); }, 1, "is -2147483648, below 1; read as 1", 2, nullptr},
        StoredLevelCase{"NumberInText", [] { engine::PlayerPrefs::SetString(kKey, "7"); }, 7,
                        "is the text \"7\"; read as 7", 8, "held the text \"7\"; it is replaced by the integer 8"},
        StoredLevelCase{"Words", [] { engine::PlayerPrefs::SetString(kKey, "abc"); }, 1,
                        "is the text \"abc\", not a number; read as 1", 2,
                        "held the text \"abc\"; it is replaced by the integer 2"},
        StoredLevelCase{"WholeFloat", [] { engine::PlayerPrefs::SetFloat(kKey, 7.0f); }, 7, "is the float 7; read as 7",
                        8, "held the float 7; it is replaced by the integer 8"},
        StoredLevelCase{"FractionFloat", [] { engine::PlayerPrefs::SetFloat(kKey, 7.5f); }, 1,
                        "is the float 7.5, not a whole number; read as 1", 2,
                        "held the float 7.5; it is replaced by the integer 2"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each reader of an integer key takes a value stored under another type for the number it holds.
struct OtherKeyCase {
    const char* name;
    const char* key;
    // Runs before the engine and the reading component exist, so the component meets the value the
    // first time it reads.
    std::function<void()> store;
    std::function<int(engine::Engine&)> read;  // builds the reader and gives what it read
    int expected;
};
void PrintTo(const OtherKeyCase& c, std::ostream* os) { *os << c.name; }

// These tests use no TestLevel, so the fixture installs an empty in-memory store itself. The save
// manager's state is shared across tests in the process, and it is reset on both sides so that no
// value passes in or out.
struct OtherKey : ::testing::TestWithParam<OtherKeyCase> {
    void SetUp() override {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
};

TEST_P(OtherKey, ReadsTheNumberAValueOfAnotherTypeHolds) {
    const OtherKeyCase& c = GetParam();
    c.store();
    // Opened before the reader is built, because the line may already be logged while the
    // component is being added.
    engine::LogCapture log;
    engine::Engine engine;
    EXPECT_EQ(c.read(engine), c.expected);
    EXPECT_EQ(log.Count(c.key), 1u) << "one line names the key";
}

int ReadVibrate(engine::Engine& _e) {
    return _e.CreateObject("Vibrate")->AddComponent<Brelk::Vibrate::VibrateManager>()->IsVibrate() ? 1 : 0;
}
// The component is added first and the answer is then taken from the static getter, so no pointer
// to the component is needed.
int ReadSound(engine::Engine& _e) {
    _e.CreateObject("Audio")->AddComponent<Brelk::Audio::AudioManager>();
    return Brelk::Audio::AudioManager::GetStateSound() ? 1 : 0;
}
int ReadMusic(engine::Engine& _e) {
    _e.CreateObject("Audio")->AddComponent<Brelk::Audio::AudioManager>();
    return Brelk::Audio::AudioManager::GetStateMusic() ? 1 : 0;
}
// The component gets the short key "Stikers" while the rows store "ImproveStikers", so the prefix
// added by the component is tested too. Three object slots leave room for the expected level 2,
// and a frame runs before the level is asked.
int ReadImprovement(engine::Engine& _e) {
    auto* line = _e.CreateObject("Line")->AddComponentWith<SpawnerImprovementObjects>([](SpawnerImprovementObjects& _s) {
        _s.key = "Stikers";
        _s.objects.resize(3);
    });
    _e.Step(0.05f);
    return line->Level();
}

// The last row differs from the others: its type is already right and its range is wrong, so -4
// must be read as 0 and still give one line.
INSTANTIATE_TEST_SUITE_P(
    Keys, OtherKey,
    ::testing::Values(
        OtherKeyCase{"VibrateOffAsText", "Vibrate", [] { engine::PlayerPrefs::SetString("Vibrate", "0"); }, ReadVibrate, 0},
        OtherKeyCase{"SoundOffAsText", "Sound", [] { engine::PlayerPrefs::SetString("Sound", "0"); }, ReadSound, 0},
        OtherKeyCase{"MusicOffAsFloat", "Music", [] { engine::PlayerPrefs::SetFloat("Music", 0.0f); }, ReadMusic, 0},
        OtherKeyCase{"ImprovementAsText", "ImproveStikers", [] { engine::PlayerPrefs::SetString("ImproveStikers", "2"); },
                     ReadImprovement, 2},
        OtherKeyCase{"ImprovementBelowZero", "ImproveStikers", [] { engine::PlayerPrefs::SetInt("ImproveStikers", -4); },
                     ReadImprovement, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
