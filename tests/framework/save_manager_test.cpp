// The save store: stored names, encodings, the write ban, the second-component rule, the tools.
#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using Brelk::Save::SaveManager;
using engine::PlayerPrefs;

namespace {
// Checks what a save manager writes to the preferences and what it makes of values it finds there.
// Its key functions are static and share one prefix and one write ban, which a component supplies
// when it is created. Tests therefore write through one side and look through the other:
// SaveManager writes and PlayerPrefs shows the stored name and type, or the reverse. Two tables
// further down cover integer reads that tolerate bad values and writes that change a value's type.
// Each test begins with an empty in-memory store and a reset of the shared state, so no key,
// prefix or ban carries over.
struct SaveTest : ::testing::Test {
    void SetUp() override {
        PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        SaveManager::ResetSharedStateForTests();
    }
    // Reset at the end as well, so that a prefix or ban set here does not reach tests that do not
    // use this fixture.
    void TearDown() override { SaveManager::ResetSharedStateForTests(); }
    // The callback fills in the settings while the component is being added. They are in force
    // when this returns: callers write keys straight away, without running a frame.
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
    // The default -5 is neither of the two encodings, so a missing key could not pass for a stored
    // false.
    EXPECT_EQ(PlayerPrefs::GetInt("t", -5), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("f", -5), 0);
    // Reading a bool has three outcomes: 1 is true, -1 gives the caller's fallback as if nothing
    // were stored, and the other numbers tried are false. That is why 2 reads as false even with
    // the fallback true, and -1 appears twice, once for each fallback.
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
    // The double is stored as a float. Exact equality holds because narrowing 0.1 gives the same
    // value as the literal 0.1f.
    SaveManager::SetKey("d", 0.1);
    EXPECT_EQ(SaveManager::GetKey("d", 0.0f), 0.1f);
    SaveManager::SetKey("s", std::string("текст"));
    EXPECT_EQ(SaveManager::GetKey("s", "x"), "текст");
    SaveManager::SetKey("long", 5L);  // unsupported type: nothing written
    EXPECT_FALSE(SaveManager::HasKey("long"));
}

TEST_F(SaveTest, WriteBanStopsOnlyWrites) {
    SaveManager::SetKey("k", 1);
    // The ban comes after the first write, so the test can tell a refused overwrite of "k" from a
    // refused creation of "new". Reading and deleting still work under it.
    MakeStore("", true);
    SaveManager::SetKey("k", 2);
    SaveManager::SetKey("new", 2);
    EXPECT_EQ(SaveManager::GetKey("k", 0), 1);
    EXPECT_FALSE(SaveManager::HasKey("new"));
    SaveManager::DeleteKey("k");
    EXPECT_FALSE(SaveManager::HasKey("k"));
}

// The first store is made outside the scene and the second by the scene's builder. The second
// passes its prefix to the shared state and then goes away with its object, so the survivor is the
// first store while the prefix in use is "two_".
TEST_F(SaveTest, SecondComponentDestroysItsObjectAfterCopyingItsSettings) {
    engine.RegisterScene("Main", [](engine::Engine& e) {
        e.CreateObject("save")->AddComponentWith<SaveManager>([](SaveManager& s) { s.nameProject = "two_"; });
    });
    SaveManager* first = MakeStore("one_");
    // A Ref tests false once its object is destroyed, which a raw pointer cannot show; the check
    // after the load depends on that.
    engine::Ref<SaveManager> firstRef(first);
    engine.LoadScene("Main");
    ASSERT_TRUE(firstRef) << "the first store survives the scene load";
    EXPECT_EQ(engine.FindAllActive<SaveManager>().size(), 1u);
    EXPECT_EQ(SaveManager::GetKeyProject(), "two_");
}

TEST_F(SaveTest, MaintenanceToolsUseTheirOwnPrefixAndLogInRussian) {
    SaveManager* s = MakeStore("", true);
    // Changed after creation, so "ed_k" below shows that the tools build the name from the
    // component's own field at the time of the call.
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
    // Drops the earlier "no such key" message; otherwise it would satisfy the last check even if
    // the second deletion logged nothing.
    log.Clear();
    s->EditorDeleteKey("k");
    EXPECT_TRUE(log.Contains("Такого ключа не существует"));
}

// The checked integer read: an integer in range as it is; out of range, the nearest end; another type,
// the whole number it holds, else the default; each stand-in with one line, the store untouched.
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

struct CheckedCase {
    const char* name;
    // These steps go straight to PlayerPrefs under the full name "p_k", because SetKey could not
    // produce some of the values, such as an int key holding text, without its own checks and log
    // lines.
    std::function<void()> store;  // what is under "k"
    int expected;                 // read with the default 5 and the range [1, 100]
    SaveManager::StoredInt::Kind kind;
    const char* logged;  // a fragment of the one warning; nullptr: none
};
void PrintTo(const CheckedCase& c, std::ostream* os) { *os << c.name; }

// SaveTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
struct CheckedRead : SaveTest, ::testing::WithParamInterface<CheckedCase> {};

TEST_P(CheckedRead, ReadsASoundValueWithOneLineAndLeavesTheStoreAlone) {
    using Kind = SaveManager::StoredInt::Kind;
    const CheckedCase& c = GetParam();
    // The prefix has to match the "p_k" that the cases store under, or the reads would find
    // nothing.
    MakeStore("p_");
    c.store();
    // The value is looked up as each of the three types, so a read that wrote back its converted
    // or clamped result would show as a difference in the comparisons below.
    const auto beforeInt = PlayerPrefs::Store().GetInt("p_k");
    const auto beforeFloat = PlayerPrefs::Store().GetFloat("p_k");
    const auto beforeText = PlayerPrefs::Store().GetString("p_k");
    // Capture begins after the store step, so the lines counted come from the two reads alone.
    engine::LogCapture log;
    // ReadInt only classifies what is stored. It must log nothing itself, since the single line
    // allowed for both calls has to carry the "Reader" name passed to GetKeyChecked.
    EXPECT_EQ(SaveManager::ReadInt("k").kind, c.kind);
    EXPECT_EQ(SaveManager::GetKeyChecked("k", 5, "Reader", 1, 100), c.expected);
    if (c.logged) {
        // An ASSERT, because the next lines index the first entry and need it to exist.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_TRUE(log.Contains("Reader: the stored \"p_k\"")) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains(c.logged)) << log.Lines()[0].text;
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(PlayerPrefs::Store().GetInt("p_k"), beforeInt) << "nothing written";
    EXPECT_EQ(PlayerPrefs::Store().GetFloat("p_k"), beforeFloat);
    EXPECT_EQ(PlayerPrefs::Store().GetString("p_k"), beforeText);
    // An unreadable value still counts as present; the key is missing only for the kind Absent.
    EXPECT_EQ(c.kind == Kind::Absent, !SaveManager::HasKey("k"));
}

using K = SaveManager::StoredInt::Kind;
// The kind tells how the value was stored, not whether it was in range: 0 is still Integer
// although it is read as 1. Text may have blanks around it and one sign, so " +42 " gives 42.
// Numbers too large for an int are clamped like others, so "99999999999" and 1e30 both give 100.
// What is not a whole number, such as 7.5, infinity or "abc", gives the default 5 rather than an
// end of the range.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CheckedRead,
    ::testing::Values(
        CheckedCase{"Absent", [] {}, 5, K::Absent, nullptr},
        CheckedCase{"InRange", [] { PlayerPrefs::SetInt("p_k", 7); }, 7, K::Integer, nullptr},
        CheckedCase{"RangeEnds", [] { PlayerPrefs::SetInt("p_k", 100); }, 100, K::Integer, nullptr},
        CheckedCase{"Below", [] { PlayerPrefs::SetInt("p_k", 0); }, 1, K::Integer, "is 0, below 1; read as 1"},
        CheckedCase{"Lowest", [] { PlayerPrefs::SetInt("p_k", kIntMin); }, 1, K::Integer, "is -2147483648, below 1"},
        CheckedCase{"Above", [] { PlayerPrefs::SetInt("p_k", kIntMax); }, 100, K::Integer,
                    "is 2147483647, above 100; read as 100"},
        CheckedCase{"NumberInText", [] { PlayerPrefs::SetString("p_k", "7"); }, 7, K::Converted,
                    "is the text \"7\"; read as 7"},
        CheckedCase{"SignedSpacedText", [] { PlayerPrefs::SetString("p_k", " +42 "); }, 42, K::Converted, "read as 42"},
        CheckedCase{"TextAbove", [] { PlayerPrefs::SetString("p_k", "99999999999"); }, 100, K::Converted,
                    "above 100; read as 100"},
        CheckedCase{"TextBelow", [] { PlayerPrefs::SetString("p_k", "-123456789012345678901234"); }, 1, K::Converted,
                    "below 1; read as 1"},
        CheckedCase{"Words", [] { PlayerPrefs::SetString("p_k", "abc"); }, 5, K::Unreadable,
                    "is the text \"abc\", not a number; read as 5, and kept"},
        CheckedCase{"EmptyText", [] { PlayerPrefs::SetString("p_k", ""); }, 5, K::Unreadable, "not a number"},
        CheckedCase{"TwoSigns", [] { PlayerPrefs::SetString("p_k", "+-7"); }, 5, K::Unreadable, "not a number"},
        CheckedCase{"SignAlone", [] { PlayerPrefs::SetString("p_k", " + "); }, 5, K::Unreadable, "not a number"},
        CheckedCase{"WholeFloat", [] { PlayerPrefs::SetFloat("p_k", 7.0f); }, 7, K::Converted,
                    "is the float 7; read as 7"},
        CheckedCase{"HugeFloat", [] { PlayerPrefs::SetFloat("p_k", 1e30f); }, 100, K::Converted, "read as 100"},
        CheckedCase{"FractionFloat", [] { PlayerPrefs::SetFloat("p_k", 7.5f); }, 5, K::Unreadable,
                    "is the float 7.5, not a whole number; read as 5"},
        CheckedCase{"InfiniteFloat", [] { PlayerPrefs::SetFloat("p_k", std::numeric_limits<float>::infinity()); }, 5,
                    K::Unreadable, "not a whole number"}),
    [](const auto& p) { return std::string(p.param.name); });

// A write that replaces a value of another type says so in one line; one over its own type or over
// nothing is silent, and the write ban writes nothing and says nothing.
struct ReplaceCase {
    const char* name;
    std::function<void()> store;  // what is under "k"
    std::function<void()> write;
    const char* logged;  // a fragment of the one warning; nullptr: none
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

struct ReplacingWrite : SaveTest, ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingWrite, SaysWhatItReplaces) {
    const ReplaceCase& c = GetParam();
    c.store();
    // Started after the old value is in place, so only the write under test can add lines.
    engine::LogCapture log;
    c.write();
    if (c.logged) {
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Lines()[0].text;
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
}

// No component is made here, so the key is the bare "k". A bool is stored as an integer, so over
// an int it is silent, and over the float 7.5 the message names the integer 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplacingWrite,
    ::testing::Values(
        ReplaceCase{"IntOverNothing", [] {}, [] { SaveManager::SetKey("k", 2); }, nullptr},
        ReplaceCase{"IntOverInt", [] { PlayerPrefs::SetInt("k", 1); }, [] { SaveManager::SetKey("k", 2); }, nullptr},
        ReplaceCase{"BoolOverInt", [] { PlayerPrefs::SetInt("k", 0); }, [] { SaveManager::SetKey("k", true); }, nullptr},
        ReplaceCase{"IntOverText", [] { PlayerPrefs::SetString("k", "abc"); }, [] { SaveManager::SetKey("k", 2); },
                    "SaveManager: \"k\" held the text \"abc\"; it is replaced by the integer 2"},
        ReplaceCase{"BoolOverFloat", [] { PlayerPrefs::SetFloat("k", 7.5f); }, [] { SaveManager::SetKey("k", true); },
                    "held the float 7.5; it is replaced by the integer 1"},
        ReplaceCase{"TextOverInt", [] { PlayerPrefs::SetInt("k", 3); },
                    [] { SaveManager::SetKey("k", std::string("x")); }, "held the integer 3; it is replaced by a text"},
        ReplaceCase{"BannedWrite", [] { PlayerPrefs::SetString("k", "abc"); },
                    [] {
                        // Sets the ban directly, without a component. The flag is static and would
                        // outlast this test, which is why the fixture resets the shared state.
                        SaveManager::isBanSaveRuntime = true;
                        SaveManager::SetKey("k", 2);
                    },
                    nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
