// Input scripts: one action per line, "<seconds> <verb> <argument>", "#" starts a comment.
//   1.0 down button_coffee     a finger goes down on the named object (interface element: at its centre;
//   2.5 up button_coffee       3D object: at its screen position) and later comes up
//   3.0 click button_menu      down, then up in the next frame
//   4.0 key-down 2             a key goes down / up (key names as in engine/input/KeyCode.h)
//   4.4 key-up 2
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cafe {

enum class ScriptVerb { Down, Up, Click, KeyDown, KeyUp };

struct ScriptAction {
    double seconds = 0;
    ScriptVerb verb = ScriptVerb::Down;
    std::string argument;  // object name, or key name
    int line = 0;
};

struct ScriptParseResult {
    std::vector<ScriptAction> actions;  // sorted by time, stable for equal times
    std::string error;                  // "line N: ..." when the script is bad; actions is then empty
    bool ok() const { return error.empty(); }
};

ScriptParseResult ParseInputScript(const std::string& text);
// The largest input script read.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

// A time is a plain decimal number of seconds from 0 to a day (kMaxRunSeconds); anything else, like
// an unknown action or key, or a name holding control characters, is a bad line, and the error
// quotes a short, printable part of it.
// Reads and parses a file; a missing, unreadable or too large file, or a folder, is an error like a
// bad line.
ScriptParseResult LoadInputScript(const std::string& path);

std::string VerbName(ScriptVerb verb);
// One line of the script format, with the time written so that parsing it gives the same value.
std::string FormatAction(const ScriptAction& action);

}  // namespace cafe
