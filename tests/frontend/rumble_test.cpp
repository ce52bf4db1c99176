// How the vibration plugin's calls become controller rumbles on the desktop.
#include "frontend/Rumble.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using frontend::RumbleCommand;
using I32 = std::vector<std::int32_t>;
using I64 = std::vector<std::int64_t>;

// An empty `rumble` means the call yields no command at all, unlike `RumbleCommand{0, 0}`, which
// is a command with zero strength and time, as "cancel" expects.
struct Case {
    const char* name;
    std::string method;
    engine::JavaArgs args;
    std::optional<RumbleCommand> rumble;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Case`.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Rumble : public testing::TestWithParam<Case> {};

TEST_P(Rumble, PluginCallBecomesOneRumble) {
    const Case& c = GetParam();
    const std::optional<RumbleCommand> got = frontend::RumbleFor(c.method, c.args);
    // Stops the test on a mismatch, so `c.rumble` surely holds a value wherever it is dereferenced
    // below.
    ASSERT_EQ(got.has_value(), c.rumble.has_value());
    if (got) {
        EXPECT_EQ(got->strength, c.rumble->strength);
        EXPECT_EQ(got->milliseconds, c.rumble->milliseconds);
    }
}

// Strength scales by 257 so that 255 lands exactly on 0xFFFF; 900 is held to that too, and
// negatives to 0. A pattern becomes one rumble: its strongest amplitude, 90, for the summed 20 +
// 20 + 20 = 60 ms. Argument types count: a 32-bit duration gives no command.
INSTANTIATE_TEST_SUITE_P(
    Calls, Rumble,
    testing::Values(
        Case{"pop", "VibrateOneShot", {std::int64_t{55}, std::int32_t{75}}, RumbleCommand{75 * 257, 55}},
        Case{"full", "VibrateOneShot", {std::int64_t{70}, std::int32_t{255}}, RumbleCommand{0xFFFF, 70}},
        Case{"too_strong", "VibrateOneShot", {std::int64_t{10}, std::int32_t{900}}, RumbleCommand{0xFFFF, 10}},
        Case{"negative", "VibrateOneShot", {std::int64_t{-5}, std::int32_t{-1}}, RumbleCommand{0, 0}},
        Case{"pattern", "VibratePattern", {I64{20, 20, 20}, I32{50, 90, 50}, std::int32_t{-1}}, RumbleCommand{90 * 257, 60}},
        Case{"empty_pattern", "VibratePattern", {I64{}, I32{}, std::int32_t{-1}}, RumbleCommand{0, 0}},
        Case{"cancel", "CancelVibration", {}, RumbleCommand{0, 0}},
        Case{"mistyped", "VibrateOneShot", {std::int32_t{55}, std::int32_t{75}}, std::nullopt},
        Case{"missing", "VibratePattern", {I64{20}}, std::nullopt},
        Case{"init", "Init", {engine::JavaObject{3}}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
