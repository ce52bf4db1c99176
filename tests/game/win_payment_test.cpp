// What the win window pays a player who is already rich: the money stops at the 32-bit maximum on
// both ways of paying, never wraps round to a debt.
#include "ResultFixture.h"

#include "screens/WinWindow.h"

#include "scene/MainLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct RichCase {
    const char* name;
    int nextLevel;  // 2 pays at once, 3 with the coins' flight
};
void PrintTo(const RichCase& c, std::ostream* os) { *os << c.name; }

class RichWin : public result_test::ResultScene, public ::testing::WithParamInterface<RichCase> {};

TEST_P(RichWin, RewardStopsAtTheLargestAmount) {
    money->SetCurrentValue(INT_MAX - 100);
    gm->SetIndexCurrentLevel(GetParam().nextLevel);
    gm->completedLevelsData = Results(100, 100, 100);
    parts.winWindow->Init(gm->completedLevelsData);
    Show(parts.winObject);
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));
    StepSeconds(3.0f);
    EXPECT_EQ(money->CurrentValue(), INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Paths, RichWin,
                         ::testing::Values(RichCase{"at_once", 2}, RichCase{"flying", 3}),
                         [](const auto& _info) { return std::string(_info.param.name); });

}  // namespace
