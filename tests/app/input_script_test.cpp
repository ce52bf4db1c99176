// Input scripts: parsing, the line-numbered errors, and the format's round trip.
#include "app/runner/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cafe;

// The times are given out of order (1.5, 0.25, 3, 3, 4) and must come back as 0.25, 1.5, 3, 3, 4,
// so the indexes below follow time, not the place in the text.
TEST(InputScript, ParsesActionsCommentsAndBlankLines) {
    auto r = ParseInputScript(
        "# a comment\n"
        "\n"
        "1.5 down button_coffee   # trailing comment\n"
        "0.25 key-down 2\n"
        "3 up button_coffee\r\n"
        "3 click button_menu\n"
        "4 key-up J\n");
    ASSERT_TRUE(r.ok()) << r.error;
    // Seven lines give five actions, since the comment line and the blank line add none. The check
    // is an ASSERT because the indexing below would run past a shorter vector.
    ASSERT_EQ(r.actions.size(), 5u);
    EXPECT_EQ(r.actions[0].verb, ScriptVerb::KeyDown) << "sorted by time";
    // An exact match: neither the spaces nor the trailing comment may end up in the name.
    EXPECT_EQ(r.actions[1].argument, "button_coffee");
    // The line counts from 1 through the comment and the blank line, and sorting does not change
    // it: the action at index 1 still says 3.
    EXPECT_EQ(r.actions[1].line, 3);
    EXPECT_EQ(r.actions[2].verb, ScriptVerb::Up) << "equal times keep their order";
    EXPECT_EQ(r.actions[3].verb, ScriptVerb::Click);
}

TEST(InputScript, BadLinesNameTheirLine) {
    struct Case {
        // A std::string, since the over-long names are put together at run time; the fragments are
        // plain literals.
        std::string text;
        const char* fragment;
    } cases[] = {
        {"1 down a\nx down b\n", "line 2: \"x\" is not a time"},
        {"-1 down a\n", "line 1"},
        {"1 press a\n", "line 1: unknown action \"press\""},
        {"1 down\n", "line 1: \"down\" needs a name"},
        {"1\n", "line 1"},
        {"1 down a b\n", "line 1: unexpected \"b\""},
        {"1 key-down NoSuchKey\n", "line 1: unknown key"},
        {"nan down a\n", "line 1"},
        // A time is a plain decimal number of seconds the run can reach (at most a day).
        {"1 down a\n2e17 up a\n", "line 2: \"2e17\" is not a time"},
        {"86400.5 down a\n", "line 1: \"86400.5\" is not a time"},
        {"inf down a\n", "line 1: \"inf\" is not a time"},
        {"1e999 down a\n", "line 1: \"1e999\" is not a time"},
        {"0x10 down a\n", "line 1: \"0x10\" is not a time"},
        {"+1 down a\n", "line 1: \"+1\" is not a time"},
        // Point touches take a finger of 0 to 9 and a point; focus takes in or out; resize WxH.
        {"1 touch-down 10 5 5\n", "line 1: \"10\" is not a finger"},
        {"1 touch-down -1 5 5\n", "line 1: \"-1\" is not a finger"},
        {"1 touch-move 0 5\n", "line 1: \"touch-move\" needs a finger and a point"},
        {"1 touch-up 0 5 nan\n", "line 1: \"nan\" is not a pixel position"},
        {"1 touch-up 0 -2 5\n", "line 1: \"-2\" is not a pixel position"},
        {"1 touch-down 0 5 5 5\n", "line 1: unexpected \"5\""},
        {"1 focus away\n", "line 1: focus takes in or out"},
        {"1 resize 0x10\n", "line 1: resize takes WxH"},
        {"1 resize 100x99999\n", "line 1: resize takes WxH"},
        {"1 resize 100\n", "line 1: resize takes WxH"},
        {"1 resize 100x100 5\n", "line 1: unexpected \"5\""},
        // A controller's buttons and axes by their own lines; a keyboard line is not one of them.
        {"1 pad-down Z\n", "line 1: unknown controller button \"Z\""},
        {"1 pad-up Escape\n", "line 1: unknown controller button"},
        {"1 key-down PadA\n", "line 1: \"PadA\" is a game controller's button: use pad-down"},
        {"1 pad-axis RightX 0.5\n", "line 1: unknown controller axis \"RightX\""},
        {"1 pad-axis LeftX\n", "line 1: pad-axis LeftX needs a value"},
        {"1 pad-axis LeftX -1.5\n", "line 1: \"-1.5\" is not a value of LeftX (-1 to 1)"},
        {"1 pad-axis LeftTrigger -0.1\n", "line 1: \"-0.1\" is not a value of LeftTrigger (0 to 1)"},
        {"1 pad-axis LeftY nan\n", "line 1: \"nan\" is not a value"},
        {"1 pad-axis LeftY 0.5 2\n", "line 1: unexpected \"2\""},
        // A name is echoed in the run's messages: control characters (a terminal's escapes) are refused.
        {"1 click a\x1b]0;title\x07\n", "line 1: the name \"a?]0;title?\" holds control characters"},
        {"1 down \x7f\n", "line 1: the name \"?\" holds control characters"},
        // No name the game has is longer than the limit: a longer one is a bad line, not a lookup.
        {"1 click a\n2 down " + std::string(65, 'n') + "\n", "line 2: the name \"nnnn"},
        {"1 up " + std::string(5u << 20, 'n') + "\n", "is longer than 64 characters"},
    };
    for (const auto& c : cases) {
        auto r = ParseInputScript(c.text);
        // One case is a name of 5 MiB, so a failure prints just the first 80 characters.
        EXPECT_FALSE(r.ok()) << c.text.substr(0, 80);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        // Holds for the 5 MiB name too, so an error may quote only a part of what it refuses.
        EXPECT_LT(r.error.size(), 120u) << "a short line";
        // One bad line refuses the whole script: in the first case "1 down a" is good, yet no
        // action is handed back.
        EXPECT_TRUE(r.actions.empty());
    }
    EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt").ok());
    // The last length accepted; the table above refuses 65.
    EXPECT_TRUE(ParseInputScript("1 click " + std::string(64, 'n') + "\n").ok()) << "a name at the limit is taken";
}

// The limit itself is included: 86400 is taken here, while 86400.5 is refused among the bad lines.
// Exponents are fine as long as the value is in range.
TEST(InputScript, TimesUpToADayAreTaken) {
    auto r = ParseInputScript("86400 down a\n1e-3 up a\n010 click b\n");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.actions[0].seconds, 1e-3);
    EXPECT_EQ(r.actions[1].seconds, 10.0) << "decimal, not octal";
    EXPECT_EQ(r.actions[2].seconds, 86400.0);
}

TEST(InputScript, ErrorsQuoteAShortPrintablePart) {
    // These seven bytes and the 300 letters hold no space, so all 307 stand where the time
    // belongs.
    const std::string binary = std::string("\x1b[2J\x01\xff\xfe", 7) + std::string(300, 'z') + " down a\n";
    // The bad part sits in a different place each time: the time, the action, then the key's name.
    const std::vector<std::string> texts = {binary, "1 \x1b]0;title\x07 a\n", "1 key-down " + std::string(300, 'k') + "\n"};
    for (const std::string& text : texts) {
        auto r = ParseInputScript(text);
        ASSERT_FALSE(r.ok());
        EXPECT_LT(r.error.size(), 120u) << r.error;
        // The range works whether char is signed or not: a byte from 0x80 up is either negative or
        // above 0x7f. It also rules out a line break within the error.
        for (char c : r.error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << r.error;
    }
}

TEST(InputScript, AFolderOrAnEndlessFileIsNotAScript) {
    EXPECT_NE(LoadInputScript("/tmp").error.find("folder"), std::string::npos);
    // Reading /dev/zero never reaches an end, so loading has to give up at a size limit; otherwise
    // this test would hang.
    EXPECT_NE(LoadInputScript("/dev/zero").error.find("larger"), std::string::npos);
    EXPECT_FALSE(LoadInputScript("").ok());
}

TEST(InputScript, FormattedActionsParseBackTheSame) {
    // 37 frames at 60 per second is no short decimal. The comparison below is exact, so the
    // formatted time needs enough digits to give back the same double.
    ScriptAction a{1.0 / 60.0 * 37, ScriptVerb::Down, "ui_button_milk", 0};
    auto r = ParseInputScript(FormatAction(a));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.actions[0].seconds, a.seconds);
    EXPECT_EQ(r.actions[0].argument, a.argument);
    // A time fmt writes with an exponent reads back too.
    ScriptAction tiny{1e-5, ScriptVerb::Up, "b", 0};
    auto t = ParseInputScript(FormatAction(tiny));
    ASSERT_TRUE(t.ok()) << FormatAction(tiny) << ": " << t.error;
    EXPECT_EQ(t.actions[0].seconds, tiny.seconds);
}

TEST(InputScript, PointTouchesFocusAndResizeRoundTrip) {
    auto r = ParseInputScript("1 touch-down 3 10.5 20\n1.5 touch-move 3 11 21\n2 touch-up 3 12 22\n"
                              "3 focus out\n3 focus in\n4 resize 720x1280\n"
                              "5 pad-down a\n5 pad-up LeftTrigger\n6 pad-axis LeftY -0.75\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.actions.size(), 9u);
    EXPECT_EQ(r.actions[6].verb, ScriptVerb::PadDown);
    EXPECT_EQ(r.actions[8].verb, ScriptVerb::PadAxis);
    // An axis value travels in x, the field that holds the horizontal position for a touch.
    EXPECT_EQ(r.actions[8].x, -0.75);
    EXPECT_EQ(r.actions[0].verb, ScriptVerb::TouchDown);
    EXPECT_EQ(r.actions[0].finger, 3);
    EXPECT_EQ(r.actions[0].x, 10.5);
    EXPECT_EQ(r.actions[0].y, 20.0);
    EXPECT_EQ(r.actions[3].argument, "out");
    EXPECT_EQ(r.actions[5].width, 720);
    EXPECT_EQ(r.actions[5].height, 1280);
    for (const ScriptAction& a : r.actions) {
        auto again = ParseInputScript(FormatAction(a));
        ASSERT_TRUE(again.ok()) << FormatAction(a) << ": " << again.error;
        // Each action is formatted and parsed alone, so it is the only one in its result.
        const ScriptAction& b = again.actions[0];
        EXPECT_EQ(FormatAction(b), FormatAction(a));
        EXPECT_EQ(b.verb, a.verb);
        EXPECT_EQ(b.finger, a.finger);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.argument, a.argument);
    }
}
