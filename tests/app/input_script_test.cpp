// Input scripts: parsing, the line-numbered errors, and the format's round trip.
#include "app/runner/InputScript.h"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        auto r = ParseInputScript(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
        EXPECT_TRUE(r.actions.empty());
    }
    EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt").ok());
}

TEST(InputScript, FormattedActionsParseBackTheSame) {
    ScriptAction a{1.0 / 60.0 * 37, ScriptVerb::Down, "ui_button_milk", 0};
    auto r = ParseInputScript(FormatAction(a));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.actions[0].seconds, a.seconds);
    EXPECT_EQ(r.actions[0].argument, a.argument);
}
