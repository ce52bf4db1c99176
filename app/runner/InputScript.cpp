/*
 * Reads input scripts into time-sorted actions and writes actions back as script lines.
 * LoadInputScript reads a file up to a size limit and passes the text to ParseInputScript, which
 * checks one line at a time and drops the whole script at the first bad one. FormatAction is the
 * way back, used for recordings and messages, so the words and number forms it writes must stay
 * ones that the parser accepts.
 */
#include "app/runner/InputScript.h"

#include "app/runner/FlagValues.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cafe {
namespace {

// Matches exact lower-case words. It must mirror VerbName: a verb written there but not read here
// would make a recorded script unreadable.
std::optional<ScriptVerb> VerbFrom(const std::string& word) {
    if (word == "down") return ScriptVerb::Down;
    if (word == "up") return ScriptVerb::Up;
    if (word == "click") return ScriptVerb::Click;
    if (word == "key-down") return ScriptVerb::KeyDown;
    if (word == "key-up") return ScriptVerb::KeyUp;
    if (word == "touch-down") return ScriptVerb::TouchDown;
    if (word == "touch-move") return ScriptVerb::TouchMove;
    if (word == "touch-up") return ScriptVerb::TouchUp;
    if (word == "focus") return ScriptVerb::Focus;
    if (word == "resize") return ScriptVerb::Resize;
    if (word == "pad-down") return ScriptVerb::PadDown;
    if (word == "pad-up") return ScriptVerb::PadUp;
    if (word == "pad-axis") return ScriptVerb::PadAxis;
    return std::nullopt;
}

std::string Trim(const std::string& s) {
    // The '\r' in the set lets files with Windows line endings parse like others, since they are
    // opened in binary mode and getline removes just the '\n'.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string VerbName(ScriptVerb verb) {
    switch (verb) {
        case ScriptVerb::Down: return "down";
        case ScriptVerb::Up: return "up";
        case ScriptVerb::Click: return "click";
        case ScriptVerb::KeyDown: return "key-down";
        case ScriptVerb::KeyUp: return "key-up";
        case ScriptVerb::TouchDown: return "touch-down";
        case ScriptVerb::TouchMove: return "touch-move";
        case ScriptVerb::TouchUp: return "touch-up";
        case ScriptVerb::Focus: return "focus";
        case ScriptVerb::Resize: return "resize";
        case ScriptVerb::PadDown: return "pad-down";
        case ScriptVerb::PadUp: return "pad-up";
        case ScriptVerb::PadAxis: return "pad-axis";
    }
    // Reached only by a value outside the enumeration.
    return "down";
}

bool IsPointTouch(ScriptVerb verb) {
    return verb == ScriptVerb::TouchDown || verb == ScriptVerb::TouchMove || verb == ScriptVerb::TouchUp;
}

// Returns the PadAxis value as an int, which the input driver casts back and the parser compares
// with LeftTrigger. The table is in lower case because the name is lowered first: "LeftX" is
// looked up as "leftx".
std::optional<int> PadAxisFromName(const std::string& name) {
    static constexpr std::pair<const char*, engine::PadAxis> kAxes[] = {
        {"leftx", engine::PadAxis::LeftX},
        {"lefty", engine::PadAxis::LeftY},
        {"lefttrigger", engine::PadAxis::LeftTrigger},
        {"righttrigger", engine::PadAxis::RightTrigger},
    };
    std::string lower = name;
    // The lambda takes an unsigned char because tolower is undefined for a negative char, which a
    // non-ASCII byte can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [n, axis] : kAxes)
        if (lower == n) return static_cast<int>(axis);
    return std::nullopt;
}

std::string FormatAction(const ScriptAction& a) {
    if (a.verb == ScriptVerb::PadAxis) return fmt::format("{} pad-axis {} {}", a.seconds, a.argument, a.x);
    if (IsPointTouch(a.verb)) return fmt::format("{} {} {} {} {}", a.seconds, VerbName(a.verb), a.finger, a.x, a.y);
    if (a.verb == ScriptVerb::Resize) return fmt::format("{} resize {}x{}", a.seconds, a.width, a.height);
    return fmt::format("{} {} {}", a.seconds, VerbName(a.verb), a.argument);
}

bool ParseScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "720x1280" gives 720 and 1280, while "720x12x8" leaves "12x8" for
    // the height, which is not a whole number and is refused.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (ReadWhole(text.substr(0, x), w) != NumberRead::Ok || ReadWhole(text.substr(x + 1), h) != NumberRead::Ok) return false;
    // The range is checked at 64 bits, before narrowing, so a huge number cannot wrap into a valid
    // int. The outputs are written only on success.
    if (w < 1 || h < 1 || w > static_cast<std::uint64_t>(kMaxScreenSide) || h > static_cast<std::uint64_t>(kMaxScreenSide))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

ScriptParseResult ParseInputScript(const std::string& text) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Empties the actions along with setting the error, so a caller cannot run the lines before
    // the bad one.
    auto fail = [&](const std::string& why) {
        result.actions.clear();
        result.error = fmt::format("line {}: {}", lineNo, why);
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' starts a comment even in the middle of a word, so no name can contain one. Without
        // a '#', find returns npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        line = Trim(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string time, verbWord, argument, xWord, yWord, extra;
        // A missing word leaves its string empty, which the checks below report. A line has three
        // words, a pad-axis line four and a point touch five; one more is refused, so a name
        // cannot hold a space.
        words >> time >> verbWord >> argument;
        const auto verb = VerbFrom(verbWord);
        if (verb && IsPointTouch(*verb)) words >> xWord >> yWord;
        if (verb == ScriptVerb::PadAxis) words >> xWord;
        if (words >> extra) return fail(fmt::format("unexpected {} after the action", Quote(extra)));
        if (verbWord.empty()) return fail(fmt::format("{} needs an action and a name", Quote(line)));
        double seconds = 0;
        if (ReadReal(time, seconds) != NumberRead::Ok || seconds < 0 || seconds > kMaxRunSeconds)
            return fail(fmt::format("{} is not a time in seconds (a number from 0 to {})", Quote(time), kMaxRunSeconds));
        if (!verb)
            return fail(fmt::format("unknown action {} (use down, up, click, key-*, touch-*, pad-*, focus, resize)",
                                    Quote(verbWord)));
        if (argument.empty()) return fail(fmt::format("{} needs a name", Quote(verbWord)));
        // No object, key or size has a longer name; a longer one is a bad line, never copied on.
        if (argument.size() > kMaxScriptName)
            return fail(fmt::format("the name {} is longer than {} characters", Quote(argument), kMaxScriptName));
        // The name reaches the run's messages: no byte there may steer a terminal.
        if (std::any_of(argument.begin(), argument.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }))
            return fail(fmt::format("the name {} holds control characters", Quote(argument)));
        ScriptAction action{seconds, *verb, argument, lineNo};
        if (*verb == ScriptVerb::KeyDown || *verb == ScriptVerb::KeyUp) {
            const engine::KeyCode key = engine::KeyFromName(argument);
            if (key == engine::KeyCode::None) return fail(fmt::format("unknown key {}", Quote(argument)));
            if (engine::IsPadKey(key))
                return fail(fmt::format("{} is a game controller's button: use pad-down and pad-up", Quote(argument)));
        }
        // Names are resolved here just to check them, so a misspelt button stops the script at
        // loading and not in the middle of a run.
        if ((*verb == ScriptVerb::PadDown || *verb == ScriptVerb::PadUp) &&
            engine::PadKeyFromName(argument) == engine::KeyCode::None)
            return fail(fmt::format("unknown controller button {} (A, B, X, Y, Up, Start, LeftTrigger...)", Quote(argument)));
        if (*verb == ScriptVerb::PadAxis) {
            if (!PadAxisFromName(argument))
                return fail(fmt::format("unknown controller axis {} (LeftX, LeftY, LeftTrigger, RightTrigger)", Quote(argument)));
            // Counts every axis from LeftTrigger on as a trigger, so the engine's enumeration must
            // keep the triggers after the stick axes. A value of -0.5 is then accepted for LeftX
            // and refused for LeftTrigger.
            const bool trigger = *PadAxisFromName(argument) >= static_cast<int>(engine::PadAxis::LeftTrigger);
            if (xWord.empty()) return fail(fmt::format("pad-axis {} needs a value", argument));
            if (ReadReal(xWord, action.x) != NumberRead::Ok || action.x < (trigger ? 0 : -1) || action.x > 1)
                return fail(fmt::format("{} is not a value of {} ({} to 1)", Quote(xWord), argument, trigger ? 0 : -1));
        }
        if (IsPointTouch(*verb)) {
            std::uint64_t finger = 0;
            if (ReadWhole(argument, finger) != NumberRead::Ok || finger > static_cast<std::uint64_t>(kMaxScriptFinger))
                return fail(fmt::format("{} is not a finger (0 to {})", Quote(argument), kMaxScriptFinger));
            action.finger = static_cast<int>(finger);
            // Runs the same checks on x and y, writing straight into the action. The limit is the
            // largest side a screen may have, not the present size, which the parser does not know
            // and a resize line can change.
            for (auto [word, out] : {std::pair{&xWord, &action.x}, std::pair{&yWord, &action.y}}) {
                if (word->empty()) return fail(fmt::format("{} needs a finger and a point x y", Quote(verbWord)));
                if (ReadReal(*word, *out) != NumberRead::Ok || *out < 0 || *out > kMaxScreenSide)
                    return fail(fmt::format("{} is not a pixel position (0 to {})", Quote(*word), kMaxScreenSide));
            }
        }
        if (*verb == ScriptVerb::Focus && argument != "in" && argument != "out")
            return fail(fmt::format("focus takes in or out (got {})", Quote(argument)));
        if (*verb == ScriptVerb::Resize && !ParseScreenSize(argument, action.width, action.height))
            return fail(fmt::format("resize takes WxH in whole pixels, 1 to {} (got {})", kMaxScreenSide, Quote(argument)));
        result.actions.push_back(std::move(action));
    }
    // InputDriver::FeedDue stops at the first action not yet due, so the order by time is
    // required. A stable sort keeps file order for equal times: "6.0 focus out" followed by "6.0
    // focus in" must not swap.
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.seconds < b.seconds; });
    return result;
}

ScriptParseResult LoadInputScript(const std::string& path) {
    ScriptParseResult r;
    const std::string name = Quote(path, 48);
    std::error_code ec;
    if (path.empty()) {
        r.error = "--input needs a file name";
        return r;
    }
    // The error_code form does not throw. If the path cannot be examined it returns false, and
    // opening the file then reports the problem.
    if (std::filesystem::is_directory(path, ec)) {
        r.error = fmt::format("cannot read the input script {}: it is a folder", name);
        return r;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        r.error = fmt::format("cannot read the input script {}", name);
        return r;
    }
    // Read in blocks up to the size limit, so that an endless source (a device) is refused too.
    std::string text;
    char block[65536];
    // The last read usually comes up short and fails, yet still delivers bytes, hence the gcount
    // test. A file of 100,000 bytes gives 65,536, then 34,464 with the stream failed; both are
    // appended before the break.
    while (f.read(block, sizeof block) || f.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(f.gcount()));
        if (text.size() > kMaxScriptBytes) {
            r.error = fmt::format("the input script {} is larger than {} bytes", name, kMaxScriptBytes);
            return r;
        }
        if (!f) break;
    }
    // Reaching the end also sets the fail state, so only bad() tells a real read error from a
    // finished file.
    if (f.bad()) {
        r.error = fmt::format("cannot read the input script {}", name);
        return r;
    }
    r = ParseInputScript(text);
    if (!r.ok()) r.error = name + ": " + r.error;
    return r;
}

}  // namespace cafe
