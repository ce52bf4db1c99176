// The browser platform's own logic: where the safe area falls on the canvas, what a
// vibration-plugin call becomes for navigator.vibrate, and when the stored files are synced.
#include "WebPlatform.h"

#include "engine/storage/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One row of the safe-area table. The canvas size and `expected` are in canvas pixels, the insets
// in CSS pixels, and `ratio` is the canvas pixels per CSS pixel that links them.
struct SafeAreaCase {
    const char* what;
    int canvasW, canvasH;
    // Filled by position, so the four numbers in a row read top, right, bottom, left.
    web::Insets insets;
    double ratio;
    engine::SafeArea expected;
};

TEST(WebSafeArea, InsetsBecomeTheCanvasSafeArea) {
    // `y` is measured from the bottom edge, so it takes the bottom inset, while the top inset only
    // shortens the height. For the notch and home bar at ratio 3, 34 * 3 = 102 becomes `y`, 47 * 3
    // = 141 comes off the top, and the height is 2532 - 141 - 102 = 2289.
    const SafeAreaCase cases[] = {
        {"no insets: the whole canvas", 1170, 2532, {}, 3, {0, 0, 1170, 2532}},
        // A portrait phone at 3 canvas pixels per CSS pixel: a 47 px notch and a 34 px home bar.
        {"notch and home bar", 1170, 2532, {47, 0, 34, 0}, 3, {0, 102, 1170, 2532 - 141 - 102}},
        // Sideways: the notch is at a side, the home bar still at the bottom.
        {"landscape side insets and home bar", 2532, 1170, {0, 47, 21, 47}, 3, {141, 63, 2532 - 282, 1170 - 63}},
        {"a backing store below the device ratio", 780, 1688, {47, 0, 34, 0}, 2, {0, 68, 780, 1688 - 94 - 68}},
        {"insets that leave nothing are ignored", 900, 1600, {900, 0, 900, 0}, 1, {0, 0, 900, 1600}},
        {"negative insets count as none", 900, 1600, {-10, -10, -10, -10}, 1, {0, 0, 900, 1600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::SafeArea a = web::PictureSafeArea(c.canvasW, c.canvasH, c.insets, c.ratio);
        EXPECT_FLOAT_EQ(a.x, c.expected.x);
        EXPECT_FLOAT_EQ(a.y, c.expected.y);
        EXPECT_FLOAT_EQ(a.width, c.expected.width);
        EXPECT_FLOAT_EQ(a.height, c.expected.height);
    }
}

struct VibrateCase {
    const char* what;
    const char* method;
    // The integer widths matter: durations are 64-bit and amplitudes 32-bit, and the mistyped row
    // differs from a valid one shot only in passing a 32-bit duration.
    engine::JavaArgs args;
    // An empty vector means stop vibrating, while nullopt means the call yields no pattern at all;
    // the two compare unequal.
    std::optional<std::vector<int>> expected;
};

TEST(WebVibrate, PluginCallsBecomeBrowserPatterns) {
    using L = std::vector<std::int64_t>;
    using I = std::vector<std::int32_t>;
    // Patterns begin with an on time, so a leading pause needs a 0 before it. In the zero-length
    // row, the steps 0, 30, 0, 40 lose both zeros, leaving a 30 ms pause and 40 ms on, hence {0,
    // 30, 40}.
    const VibrateCase cases[] = {
        {"one shot", "VibrateOneShot", {std::int64_t{55}, std::int32_t{75}}, std::vector<int>{55}},
        {"one shot at zero amplitude is a stop", "VibrateOneShot", {std::int64_t{55}, std::int32_t{0}}, std::vector<int>{}},
        {"one shot longer than browsers allow", "VibrateOneShot", {std::int64_t{60000}, std::int32_t{1}},
         std::vector<int>{10000}},
        {"a pattern alternates on and off", "VibratePattern", {L{20, 20, 20}, I{50, 0, 50}, std::int32_t{-1}},
         std::vector<int>{20, 20, 20}},
        {"equal neighbours merge", "VibratePattern", {L{20, 20, 20}, I{50, 50, 50}, std::int32_t{-1}},
         std::vector<int>{60}},
        {"a pattern starting with a pause", "VibratePattern", {L{30, 40}, I{0, 90}, std::int32_t{-1}},
         std::vector<int>{0, 30, 40}},
        {"a trailing pause is dropped", "VibratePattern", {L{30, 40}, I{90, 0}, std::int32_t{-1}}, std::vector<int>{30}},
        {"zero-length steps are skipped", "VibratePattern", {L{0, 30, 0, 40}, I{90, 0, 90, 90}, std::int32_t{-1}},
         std::vector<int>{0, 30, 40}},
        {"mismatched lists", "VibratePattern", {L{30, 40}, I{90}, std::int32_t{-1}}, std::nullopt},
        {"mistyped arguments", "VibrateOneShot", {std::int32_t{55}, std::int32_t{75}}, std::nullopt},
        {"cancel", "CancelVibration", {}, std::vector<int>{}},
        {"not a vibration", "Init", {engine::JavaObject{1}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(web::VibratePatternFor(c.method, c.args), c.expected);
    }
}

TEST(WebSyncedStore, SyncsAfterCommitsThatWroteAndOnlyThen) {
    // Kept beside the wrapper so that the test can read the wrapped store directly.
    auto inner = std::make_shared<engine::MemorySettingsStore>();
    web::SyncedSettingsStore store(inner);
    // Commit succeeds even with nothing to write, so its result cannot show whether a sync was
    // requested; the counter does.
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.syncsRequested(), 0) << "nothing written, nothing to sync";
    store.SetInt("level", 2);
    EXPECT_EQ(inner->GetInt("level"), 2) << "writes go straight to the wrapped store";
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.syncsRequested(), 1);
    EXPECT_FALSE(store.HasPendingWrites());
    // Relies on the key set and committed above. The counter is cumulative, so this second writing
    // commit brings it to 2.
    store.DeleteKey("level");
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.syncsRequested(), 2) << "a delete is a write too";
    EXPECT_FALSE(store.HasKey("level"));
}

}  // namespace
