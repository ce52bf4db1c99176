// The safe area: a panel's anchors from the screen's safe area and the Android API level in the
// operating-system text; the simulated cut-out's flag text and its scaling to the screen.
#include "framework/notch/NotchClient.h"
#include "framework/notch/NotchManager.h"
#include "framework/notch/SafeAreaSimulation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Brelk::Notch::ApiLevelFromDescription;
using Brelk::Notch::SafeAreaAnchors;
using Brelk::Notch::SafeAreaRead;

// Checks how a panel is fitted to the part of the screen that a cut-out leaves free. Tables feed
// three plain functions: screen pixels and operating-system text become anchors, the text yields
// an API level and a top factor, and a flag string becomes a rectangle. The later tests run the
// same path through a live engine, where a component on a panel reads Screen and Device and sets
// the anchors. Screen and Device hold static state, so tests set them before the component is
// added and put them back at the end.
constexpr const char* kApi29 = "Android OS 10 / API-29 (QKQ1.190910.002/V11.0.5.0.QFKMIXM)";
constexpr const char* kApi27 = "Android OS 8.1.0 / API-27 (OPM1.171019.026/V10.0.2.0.OEIMIFH)";
constexpr const char* kApi26 = "Android OS 8.0.0 / API-26 (R16NW/G950FXXU1CRAP)";
constexpr const char* kApi30 = "Android OS 11 / API-30 (RP1A.200720.012/V12.0.4.0.RJOMIXM)";

struct AnchorCase {
    const char* name;
    engine::SafeArea area;
    int width, height;
    const char* os;
    engine::Vec2 min, max;
};
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnchorCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class SafeAnchorsTable : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(SafeAnchorsTable, AnchorsFollowTheSafeAreaAndTheApiLevel) {
    const AnchorCase& c = GetParam();
    const Brelk::Notch::SafeAnchors a = SafeAreaAnchors(c.area, c.width, c.height, c.os);
    EXPECT_FLOAT_EQ(a.min.x, c.min.x);
    EXPECT_FLOAT_EQ(a.min.y, c.min.y);
    EXPECT_FLOAT_EQ(a.max.x, c.max.x);
    EXPECT_FLOAT_EQ(a.max.y, c.max.y);
}

// The lower anchor is the area's origin over the screen size, the upper one its far corner over
// the same size. For notch_api30 that is 80/2340 and (80 + 2200)/2340 = 2280/2340. With API 26 or
// 27 the top is also multiplied by 0.95, even when the area is the whole screen; the bottom and
// the sides stay as they are. A screen of zero pixels gives the full 0 to 1 range, so there is no
// division by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeAnchorsTable,
    ::testing::Values(AnchorCase{"whole_screen_api29", {0, 0, 1080, 1920}, 1080, 1920, kApi29, {0, 0}, {1, 1}},
                      AnchorCase{"whole_screen_api27", {0, 0, 1080, 1920}, 1080, 1920, kApi27, {0, 0}, {1, 0.95f}},
                      AnchorCase{"whole_screen_api26", {0, 0, 1080, 1920}, 1080, 1920, kApi26, {0, 0}, {1, 0.95f}},
                      AnchorCase{"notch_api30", {0, 80, 1080, 2200}, 1080, 2340, kApi30, {0, 80.0f / 2340},
                                 {1, 2280.0f / 2340}},
                      AnchorCase{"notch_api27_lowers_the_top", {0, 80, 1080, 2200}, 1080, 2340, kApi27,
                                 {0, 80.0f / 2340}, {1, 0.95f * 2280.0f / 2340}},
                      AnchorCase{"side_cut_desktop", {60, 0, 960, 1920}, 1080, 1920, "Linux 6.1.0-18-amd64",
                                 {60.0f / 1080, 0}, {1020.0f / 1080, 1}},
                      AnchorCase{"no_pixels", {0, 80, 100, 100}, 0, 0, kApi30, {0, 0}, {1, 1}}),
    [](const auto& i) { return std::string(i.param.name); });

// A level of nullopt means that no number could be read, and it goes with factor 1, the same as a
// level that needs no lowering.
struct DescriptionCase {
    const char* text;
    std::optional<int> level;
    float factor;
};

class DescriptionTable : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTable, TheThreeCharactersAfterTheFirstHyphen) {
    const DescriptionCase& c = GetParam();
    EXPECT_EQ(ApiLevelFromDescription(c.text), c.level) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(Brelk::Notch::TopFactorFor(c.text), c.factor) << '"' << c.text << '"';
}

// Three characters are taken after the first hyphen, blanks around them are dropped, and what is
// left must be digits. "API-29 (" gives "29 " and so 29; "API-2 7" gives "2 7", where the inner
// blank spoils the number. "A-B-27 " gives "B-2" and no level, because the search does not go on
// to a later hyphen. "API-261" reads as 261 and keeps factor 1, so the level is compared as a
// whole number and not by its leading digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionTable,
    ::testing::Values(DescriptionCase{kApi29, 29, 1.0f}, DescriptionCase{kApi27, 27, 0.95f},
                      DescriptionCase{kApi26, 26, 0.95f}, DescriptionCase{kApi30, 30, 1.0f},
                      DescriptionCase{"API-27", 27, 0.95f},          // the text ends after two digits
                      DescriptionCase{"API- 27", 27, 0.95f},         // blanks around the number
                      DescriptionCase{"API-\t26\n", 26, 0.95f},
                      DescriptionCase{"API-261", 261, 1.0f},         // three digits are one number
                      DescriptionCase{"API-2", 2, 1.0f},
                      DescriptionCase{"Linux 6.1.0-18-amd64", std::nullopt, 1.0f},  // "18-"
                      DescriptionCase{"Linux 6.1.0-27-amd64", std::nullopt, 1.0f},
                      DescriptionCase{"Mac OS X 14.1", std::nullopt, 1.0f},         // no hyphen
                      DescriptionCase{"", std::nullopt, 1.0f}, DescriptionCase{"-", std::nullopt, 1.0f},
                      DescriptionCase{"API-   ", std::nullopt, 1.0f}, DescriptionCase{"API-x27", std::nullopt, 1.0f},
                      DescriptionCase{"API-2 7", std::nullopt, 1.0f},
                      DescriptionCase{"x-17 API-27", 17, 1.0f},  // only the first hyphen counts
                      DescriptionCase{"A-B-27 ", std::nullopt, 1.0f}));

// The area counts only for rows that expect Ok; the rejected rows leave it empty.
struct SafeAreaFlagCase {
    const char* text;
    SafeAreaRead read;
    engine::SafeArea area;
};

class SafeAreaFlagTable : public ::testing::TestWithParam<SafeAreaFlagCase> {};

TEST_P(SafeAreaFlagTable, FourWholePixelNumbersInsideTheScreen) {
    const SafeAreaFlagCase& c = GetParam();
    // Starts from values that no row expects, so a parser that answers Ok without filling the area
    // fails the comparisons below.
    engine::SafeArea area{-1, -1, -1, -1};
    ASSERT_EQ(Brelk::Notch::ParseSafeArea(c.text, 540, 960, area), c.read) << '"' << c.text << '"';
    if (c.read != SafeAreaRead::Ok) return;
    EXPECT_FLOAT_EQ(area.x, c.area.x);
    EXPECT_FLOAT_EQ(area.y, c.area.y);
    EXPECT_FLOAT_EQ(area.width, c.area.width);
    EXPECT_FLOAT_EQ(area.height, c.area.height);
}

// The area may touch the screen's edge but not cross it: 539 + 1 = 540 and 959 + 1 = 960 pass,
// while 1 + 540 = 541 and 100 + 880 = 980 do not. A leading zero does not mean octal, so "010" is
// 10. Digits too long for an integer type still count as a number and end as OutsideScreen; if
// they wrapped round, a huge width could pass as a small one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SafeAreaFlagTable,
    ::testing::Values(SafeAreaFlagCase{"0,0,540,880", SafeAreaRead::Ok, {0, 0, 540, 880}},
                      SafeAreaFlagCase{"0,40,540,880", SafeAreaRead::Ok, {0, 40, 540, 880}},
                      SafeAreaFlagCase{"539,959,1,1", SafeAreaRead::Ok, {539, 959, 1, 1}},
                      SafeAreaFlagCase{"010,0,500,960", SafeAreaRead::Ok, {10, 0, 500, 960}},
                      SafeAreaFlagCase{"", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0,0,540", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0,0,540,880,1", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0,0,540,", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0, 0,540,880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"-1,0,540,880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"+1,0,540,880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0,0,540.5,880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0x10,0,540,880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0;0;540;880", SafeAreaRead::NotFourNumbers, {}},
                      SafeAreaFlagCase{"0,0,0,880", SafeAreaRead::Empty, {}},
                      SafeAreaFlagCase{"0,0,540,0", SafeAreaRead::Empty, {}},
                      SafeAreaFlagCase{"1,0,540,880", SafeAreaRead::OutsideScreen, {}},
                      SafeAreaFlagCase{"0,100,540,880", SafeAreaRead::OutsideScreen, {}},
                      SafeAreaFlagCase{"600,0,1,1", SafeAreaRead::OutsideScreen, {}},
                      SafeAreaFlagCase{"0,0,18446744073709551615,880", SafeAreaRead::OutsideScreen, {}},
                      SafeAreaFlagCase{"0,0,99999999999999999999999,880", SafeAreaRead::OutsideScreen, {}}));

class NotchClientOnAPanel : public ::testing::Test {
protected:
    void SetUp() override { os = engine::Device::operatingSystem(); }
    // The engine member is still alive here, as it is destroyed after TearDown. SetSize also
    // resets the safe area to the whole screen, so this one call undoes both screen changes.
    void TearDown() override {
        engine::Device::SetOperatingSystem(os);
        engine::Screen::SetSize(1080, 1920);
    }
    // Builds a panel stretched over its whole parent. The client goes on last, when the rectangle
    // it has to fit already exists with its starting anchors. Set the screen, the safe area and
    // the system text before calling this, because the fit is made once.
    engine::RectTransform* Panel() {
        engine::GameObject* go = engine::CreateUIObject(e, "panel", nullptr);
        auto* rect = go->GetComponent<engine::RectTransform>();
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
        go->AddComponent<Brelk::Notch::NotchClient>();
        return rect;
    }
    std::string os;
    engine::Engine e;
};

TEST_F(NotchClientOnAPanel, FitsBeforeTheFirstFrameAndDoesNotFollowLaterChanges) {
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 80, 1080, 2200});
    engine::Device::SetOperatingSystem(kApi30);
    engine::RectTransform* rect = Panel();
    e.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(rect->anchorMin().y, 80.0f / 2340);
    EXPECT_FLOAT_EQ(rect->anchorMax().y, 2280.0f / 2340);
    // Following this change would move the top anchor to 1, so the unchanged 2280/2340 after the
    // next frame shows that the fit is not repeated.
    engine::Screen::SetSafeArea({0, 0, 1080, 2340});
    e.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(rect->anchorMax().y, 2280.0f / 2340) << "applied once only";
}

TEST_F(NotchClientOnAPanel, AnObjectWithoutARectangleIsLeftAlone) {
    // CreateObject, unlike CreateUIObject in Panel, is used here to get an object without a
    // RectTransform. The test has no expectation of its own: it passes if the frame completes.
    e.CreateObject("plain")->AddComponent<Brelk::Notch::NotchClient>();
    e.Step(1.0f / 60);  // nothing to fit, nothing fails
}

TEST(NotchManager, IsOneInstanceWithTheEditorSwitchOff) {
    engine::Engine e;
    // Nothing was added to the engine beforehand, so the first call has to supply the instance
    // itself and the second has to return the same pointer.
    Brelk::Notch::NotchManager* m = Brelk::Notch::NotchManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Brelk::Notch::NotchManager::Instance(), m);
    EXPECT_FALSE(m->simulateInEditor);
}

TEST(SimulatedSafeArea, KeepsItsProportionWhenTheScreenChangesSize) {
    engine::Engine e;
    engine::Screen::SetSize(540, 960);
    // The last two numbers are the screen size the area was measured on. They fix the proportion:
    // 880 of 960 becomes 880 / 960 * 1920 = 1760 on the larger screen.
    Brelk::Notch::SimulateSafeArea(e, {0, 0, 540, 880}, 540, 960);
    EXPECT_FLOAT_EQ(engine::Screen::safeArea().height, 880) << "applied at once";
    engine::Screen::SetSize(1080, 1920);  // resets the safe area to the whole screen...
    e.Step(1.0f / 60);                    // ... and the next frame puts the cut-out back, scaled
    EXPECT_FLOAT_EQ(engine::Screen::safeArea().width, 1080);
    EXPECT_FLOAT_EQ(engine::Screen::safeArea().height, 1760);
    // Leaves the default size and a whole-screen safe area for later tests. No frame may run after
    // this line, since the next one would put the cut-out back.
    engine::Screen::SetSize(1080, 1920);
}

}  // namespace
