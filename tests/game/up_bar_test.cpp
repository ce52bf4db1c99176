// The top bar: the money panel following the screen manager's money state, the money label counting
// to each new amount, the day label in both languages after a win, and the bar as the scene builds it.
#include "gameplay/TestLevel.h"

#include "scene/MainTopBar.h"
#include "screens/UpBar.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyAnimation.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "progression/localisation/LocalizationBase.h"
#include "progression/localisation/LocalizationManager.h"
#include "progression/localisation/Localizations.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace up_bar_test {

namespace {

using Brelk::UI::UIManager;
using Language = LocalizationManager::EnTypeLocalization;

// One frame of these tests: 20 frames make a second, so the 10 frames of a full count are 0.5 s
// and the usual 12 frames leave 0.1 s to spare.
constexpr float kDt = 0.05f;

// Reads a label only when the whole text is one decimal integer: from_chars stops at the first
// character that does not fit, and any rest makes the result empty. The value has 64 bits, so a
// label that ran past the 32-bit range still parses and fails the caller's range check with its
// real number.
std::optional<std::int64_t> Number(const std::string& _text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(_text.data(), _text.data() + _text.size(), v);
    if (ec != std::errc() || end != _text.data() + _text.size() || _text.empty()) return std::nullopt;
    return v;
}

// A level saved at day 4 with the screen manager, the money currency (no fly animation: the bar
// only listens to the amount), the translation table and a top bar over it.
class UpBarTest : public ::testing::Test {
protected:
    // The level's engine creates the objects behind the pointers below. They stay null until Build
    // runs, so a test calls Build before Shown, CountTo or any direct use of them.
    gameplay_test::TestLevel level{4};
    engine::GameObject* panel = nullptr;
    engine::Text* moneyLabel = nullptr;
    engine::Text* dayLabel = nullptr;
    engine::GameObject* screenA = nullptr;
    Brelk::Currency::Currency* money = nullptr;
    UpBar* bar = nullptr;

    // Called by each test instead of a SetUp, so that a test can first store an amount, open a log
    // capture or choose the language. The bar comes last because it refers to the panel and labels
    // made before it.
    void Build(Language _language = Language::EN, bool _withTable = true) {
        engine::Engine& e = level.engine;
        e.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>([&](LocalizationManager& m) {
            m.typeLocalization = _language;
        });
        if (_withTable)
            e.CreateObject("localization_base")->AddComponentWith<LocalizationBase>([](LocalizationBase& b) {
                // The middle word is the Russian one. The key and the English word are equal, so
                // in English the label looks the same with or without the table; only the Russian
                // case and the warning count tell the two apart.
                b.elements = {{"Day", "День", "Day"}};
            });
        engine::GameObject* ui = e.CreateObject("ui_root");
        ui->AddComponent<engine::CanvasGroup>();
        ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
        // No main screen is set up here; the panel tests show screen_a themselves.
        ui->AddComponentWith<UIManager>([](UIManager& m) { m.showMainScreenOnStart = false; });
        screenA = e.CreateObject("screen_a", ui);
        screenA->AddComponent<engine::CanvasGroup>();
        screenA->SetActive(false);

        engine::GameObject* managerObject = e.CreateObject("currency_manager");
        money = managerObject->CreateChild("money")->AddComponent<Brelk::Currency::Currency>();
        managerObject->AddComponentWith<Brelk::Currency::CurrencyManager>(
            [&](Brelk::Currency::CurrencyManager& m) { m.money = money; });

        engine::GameObject* strip = e.CreateObject("top_bar", ui);
        panel = strip->CreateChild("money_panel");
        moneyLabel = panel->CreateChild("money")->AddComponent<engine::Text>();
        // The first count starts from this text, so it has to be a number: from any other text the
        // amount appears at once, without a count.
        moneyLabel->text = "0";
        dayLabel = strip->CreateChild("day")->AddComponent<engine::Text>();
        bar = strip->AddComponentWith<UpBar>([&](UpBar& u) {
            u.background = panel;
            u.moneyView = moneyLabel;
            u.levelView = dayLabel;
        });
    }

    void Steps(int _frames) { level.Steps(_frames, kDt); }
    // Precondition: the label holds a whole integer, since the optional is read without a check.
    int Shown() const { return static_cast<int>(*Number(moneyLabel->text)); }

    // The label after every frame of one count to `_amount`.
    std::vector<std::string> CountTo(int _amount, int _frames) {
        // The text is recorded after each step, so the first entry is already one frame into the
        // count and the label's old text is not in the list.
        money->SetCurrentValue(_amount);
        std::vector<std::string> seen;
        for (int i = 0; i < _frames; ++i) {
            level.engine.Step(kDt);
            seen.push_back(moneyLabel->text);
        }
        return seen;
    }
};

struct PanelCase {
    const char* name;
    std::optional<UIManager::EnTypeShow> state;  // none: the screen brings no money state
    bool shown;
};
// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class UpBarPanel : public UpBarTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(UpBarPanel, IsShownExactlyForTheShowState) {
    Build();
    Steps(2);
    // Start from the opposite of the expected result: a bar that ignored the screen change would
    // then fail in every case, the hidden ones too.
    panel->SetActive(!GetParam().shown);
    UIManager::ElementState state;
    if (GetParam().state) state.SetShow(*GetParam().state).SetColor(engine::Color(1, 0, 0, 1));
    // The None case passes a null state instead of an empty one, and the panel must still be
    // hidden.
    UIManager::ShowScreen(screenA, nullptr, GetParam().state ? &state : nullptr);
    Steps(8);
    EXPECT_EQ(panel->activeSelf(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(States, UpBarPanel,
                         ::testing::Values(PanelCase{"Show", UIManager::EnTypeShow::SHOW, true},
                                           PanelCase{"Hide", UIManager::EnTypeShow::HIDE, false},
                                           PanelCase{"Custom", UIManager::EnTypeShow::CUSTOM, false},
                                           PanelCase{"None", std::nullopt, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UpBarTest, AtStartTheLabelCountsFromItsSceneTextToTheStoredAmount) {
    // Stored before Build, so that the currency finds the amount when it starts.
    Brelk::Save::SaveManager::SetKey("", 80);
    Build();
    Steps(1);
    EXPECT_LT(Shown(), 80);
    Steps(10);
    EXPECT_EQ(moneyLabel->text, "80");
}

TEST_F(UpBarTest, AChangeCountsThroughTheIntegersAndEndsOnTheAmountAfterTheCountTime) {
    Build();
    Steps(1);
    // Brings the label to a known 120, replacing the start's own count, before the measured
    // change.
    money->SetCurrentValue(120);
    Steps(12);
    ASSERT_EQ(moneyLabel->text, "120");

    const std::vector<std::string> seen = CountTo(150, 10);  // 0.5 s
    int previous = 120;
    bool between = false;
    for (const std::string& text : seen) {
        const std::optional<std::int64_t> n = Number(text);
        ASSERT_TRUE(n) << "\"" << text << "\" is not a decimal integer";
        EXPECT_GE(*n, previous) << "counts up";
        EXPECT_LE(*n, 150);
        // Without this, a label that jumped straight from 120 to 150 would pass the two range
        // checks.
        between = between || (*n > 120 && *n < 150);
        previous = static_cast<int>(*n);
    }
    EXPECT_TRUE(between) << "the label runs through the amounts in between";
    EXPECT_EQ(seen.back(), "150");
    Steps(5);
    EXPECT_EQ(moneyLabel->text, "150");

    const std::vector<std::string> down = CountTo(90, 10);
    EXPECT_EQ(down.back(), "90") << "a payment counts down";
}

TEST_F(UpBarTest, TwoChangesCloseTogetherEndOnTheLastAmount) {
    Build();
    Steps(1);
    money->SetCurrentValue(100);
    Steps(12);
    money->SetCurrentValue(120);
    Steps(4);  // 0.2 s
    money->SetCurrentValue(160);
    // The change to 160 comes at 0.2 s, so these six frames end at 0.5 s, just when the count to
    // 120 would have finished. The second count ends at 0.7 s, within the six frames that follow
    // (0.8 s).
    Steps(6);
    EXPECT_NE(moneyLabel->text, "120") << "the first count's end does not stay";
    Steps(6);
    EXPECT_EQ(moneyLabel->text, "160");
}

// Two counts started in one frame finish in one frame: the later change must still be what stays.
TEST_F(UpBarTest, ChangesInOneFrameEndOnTheLastAmount) {
    Build();
    Steps(1);  // the start's count to 100 is under way
    money->SetCurrentValue(120);
    money->SetCurrentValue(70);
    // 0.6 s is past the end of all three counts: the start's, the one to 120 and the one to 70.
    Steps(12);
    EXPECT_EQ(moneyLabel->text, "70");
}

TEST_F(UpBarTest, AmountsNearTheLimitEndExactly) {
    // 2147483647. Floats just below this are 128 apart, so a count worked out in float could not
    // tell the last four amounts from each other and would round them up to 2147483648, outside
    // the range.
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    Build();
    Steps(1);
    money->SetCurrentValue(kMax - 3);
    Steps(12);
    EXPECT_EQ(moneyLabel->text, std::to_string(kMax - 3));
    const std::vector<std::string> seen = CountTo(kMax, 12);
    for (const std::string& text : seen) {
        const std::optional<std::int64_t> n = Number(text);
        ASSERT_TRUE(n);
        EXPECT_GE(*n, kMax - 3);
        EXPECT_LE(*n, kMax);
    }
    EXPECT_EQ(seen.back(), std::to_string(kMax));
}

// Labels that are not one whole 32-bit number: no count starts from a part of them.
class UpBarOddLabel : public UpBarTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpBarOddLabel, ShowsTheAmountAtOnce) {
    Build();
    // Lets the start's count finish first; a running one would write over the odd text set next.
    Steps(12);
    moneyLabel->text = GetParam();
    engine::LogCapture log;
    money->SetCurrentValue(40);
    // No frame has passed since the change: the amount has to be written within SetCurrentValue
    // itself.
    EXPECT_EQ(moneyLabel->text, "40");
    EXPECT_EQ(log.Count("not a number"), 1u);
    Steps(12);
    EXPECT_EQ(moneyLabel->text, "40");
}

// Read only in part, "12 coins" would count from 12 and "1 000" from 1. The last label is all
// digits but does not fit 32 bits. The cases keep GoogleTest's default index names, as these texts
// could not serve as test names.
INSTANTIATE_TEST_SUITE_P(Labels, UpBarOddLabel,
                         ::testing::Values("—", "", "12 coins", "1 000", "99999999999"));

struct DayCase {
    const char* name;
    Language language;
    const char* day4;
    const char* day5;
};
void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.name;
}

class UpBarDay : public UpBarTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(UpBarDay, ShowsTheSavedDayAndTheNextOneAfterAWin) {
    Build(GetParam().language);
    Steps(1);
    EXPECT_EQ(dayLabel->text, GetParam().day4);
    level.gm->Win();
    // Again no frame in between: the win itself updates the label.
    EXPECT_EQ(dayLabel->text, GetParam().day5);
}

INSTANTIATE_TEST_SUITE_P(Languages, UpBarDay,
                         ::testing::Values(DayCase{"English", Language::EN, "Day 4", "Day 5"},
                                           DayCase{"Russian", Language::RU, "День 4", "День 5"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UpBarTest, WithoutATranslationTheKeyStandsInWithOneWarning) {
    // Opened before Build, because the day is first written at the start. It is written again
    // after the win, yet the warning may appear only once.
    engine::LogCapture log;
    Build(Language::EN, false);
    Steps(1);
    level.gm->Win();
    EXPECT_EQ(dayLabel->text, "Day 5");
    EXPECT_EQ(log.Count("no translation of \"Day\""), 1u);
}

// The bar as the scene builds it, over the same level.
TEST(MainTopBar, BuildsTheBarTheMoneyAndTheCoinsWiredTogether) {
    gameplay_test::TestLevel level{4};
    engine::Engine& e = level.engine;
    engine::GameObject* ui = engine::CreateUIObject(e, "ui_root", nullptr);
    // Made before the bar, under the same parent, so the sibling comparison below has a window to
    // compare the coin layer with.
    engine::GameObject* window = engine::CreateUIObject(e, "window", ui);
    const scenes::TopBarParts parts = scenes::BuildTopBar(e, ui);

    ASSERT_NE(parts.money, nullptr);
    EXPECT_EQ(Brelk::Currency::CurrencyManager::Money(), parts.money);
    EXPECT_EQ(parts.money->startValue, 100);
    EXPECT_EQ(parts.money->currencyAnimation.Get(), parts.coins);
    EXPECT_EQ(parts.coins->finishTransform.Get(), parts.moneyPanel->GetComponent<engine::RectTransform>());
    EXPECT_EQ(parts.coins->finishIcon.Get(), parts.coinIcon);
    EXPECT_FLOAT_EQ(parts.coins->finishScale, 1.3f);
    EXPECT_GT(parts.coinLayer->GetSiblingIndex(), window->GetSiblingIndex()) << "coins fly over the windows";
    for (engine::Text* label : {parts.upBar->moneyView.Get(), parts.upBar->levelView.Get()}) {
        ASSERT_NE(label, nullptr);
        // The bar writes these itself: a placed translation would overwrite the amount and the day.
        EXPECT_EQ(label->gameObject().GetComponent<Localizations>(), nullptr);
    }

    level.Steps(12, kDt);
    EXPECT_EQ(parts.upBar->moneyView->text, "100") << "the start value, counted up from 0";
    EXPECT_EQ(parts.upBar->levelView->text, "Day 4");

    parts.money->Add(25, nullptr);
    // The last coin lands by 2.1 s at the latest; 60 frames are 3 s, which leaves 0.9 s for the
    // label's 0.5 s count and for the icon to be back at scale 1.
    level.Steps(60, kDt);  // the last coin leaves at 0.9 s and flies at most 1.2 s
    EXPECT_EQ(parts.money->Value(), 125);
    EXPECT_EQ(parts.upBar->moneyView->text, "125");
    EXPECT_EQ(parts.coinIcon->transform().localScale(), engine::Vec3(1.0f));
}

}  // namespace

}  // namespace up_bar_test
