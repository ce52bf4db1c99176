// Input scripts: parsing, the line-numbered errors, and the format's round trip.
#include "app/runner/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cafe;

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
    ASSERT_EQ(r.actions.size(), 5u);
    EXPECT_EQ(r.actions[0].verb, ScriptVerb::KeyDown) << "sorted by time";
    EXPECT_EQ(r.actions[1].argument, "button_coffee");
    EXPECT_EQ(r.actions[1].line, 3);
    EXPECT_EQ(r.actions[2].verb, ScriptVerb::Up) << "equal times keep their order";
    EXPECT_EQ(r.actions[3].verb, ScriptVerb::Click);
}

TEST(InputScript, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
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
        // A name is echoed in the run's messages: control characters (a terminal's escapes) are refused.
        {"1 click a\x1b]0;title\x07\n", "line 1: the name \"a?]0;title?\" holds control characters"},
        {"1 down \x7f\n", "line 1: the name \"?\" holds control characters"},
    };
    for (const auto& c : cases) {
        auto r = ParseInputScript(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        EXPECT_TRUE(r.actions.empty());
    }
    EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt").ok());
}

TEST(InputScript, TimesUpToADayAreTaken) {
    auto r = ParseInputScript("86400 down a\n1e-3 up a\n010 click b\n");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.actions[0].seconds, 1e-3);
    EXPECT_EQ(r.actions[1].seconds, 10.0) << "decimal, not octal";
    EXPECT_EQ(r.actions[2].seconds, 86400.0);
}

TEST(InputScript, ErrorsQuoteAShortPrintablePart) {
    const std::string binary = std::string("\x1b[2J\x01\xff\xfe", 7) + std::string(300, 'z') + " down a\n";
    const std::vector<std::string> texts = {binary, "1 \x1b]0;title\x07 a\n", "1 key-down " + std::string(300, 'k') + "\n"};
    for (const std::string& text : texts) {
        auto r = ParseInputScript(text);
        ASSERT_FALSE(r.ok());
        EXPECT_LT(r.error.size(), 120u) << r.error;
        for (char c : r.error) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << r.error;
    }
}

TEST(InputScript, AFolderOrAnEndlessFileIsNotAScript) {
    EXPECT_NE(LoadInputScript("/tmp").error.find("folder"), std::string::npos);
    EXPECT_NE(LoadInputScript("/dev/zero").error.find("larger"), std::string::npos);
    EXPECT_FALSE(LoadInputScript("").ok());
}

TEST(InputScript, FormattedActionsParseBackTheSame) {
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
