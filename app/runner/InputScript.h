// Input scripts: one action per line, "<seconds> <verb> <argument>", "#" starts a comment.
//   1.0 down button_coffee     a finger goes down on the named object (interface element: at its centre;
//   2.5 up button_coffee       3D object: at its screen position) and later comes up
//   3.0 click button_menu      down, then up in the next frame
//   4.0 key-down 2             a key goes down / up (key names as in engine/input/KeyCode.h)
//   4.4 key-up 2
//   5.0 touch-down 0 540 960   finger 0 to 9 goes down at a point (pixels, origin bottom-left), moves,
//   5.1 touch-move 0 600 900   and comes up (at a point); fingers of these lines are not the named ones
//   5.2 touch-up 0 600 900
//   4.6 pad-down A             a game controller's button goes down / up (A B X Y, Up Down Left Right,
//   4.8 pad-up A               Start Back, LeftShoulder RightShoulder, LeftTrigger RightTrigger, and
//                              the left stick's StickUp StickDown StickLeft StickRight)
//   4.9 pad-axis LeftX -0.8    a controller's axis moves (LeftX LeftY: -1 to 1, up and right positive;
//                              LeftTrigger RightTrigger: 0 to 1)
//   6.0 focus out              the window loses the focus (the game pauses, every finger and key is
//   6.0 focus in               dropped) and gets it back
//   7.0 resize 720x1280        the screen changes size (whole pixels, 1 to 16384 each way)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cafe {

enum class ScriptVerb { Down, Up, Click, KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, Focus, Resize, PadDown, PadUp, PadAxis };

// Point-touch fingers of a script: 0 to kMaxScriptFinger.
inline constexpr int kMaxScriptFinger = 9;
// The largest screen side a resize line may ask for.
inline constexpr int kMaxScreenSide = 16384;

struct ScriptAction {
    double seconds = 0;
    ScriptVerb verb = ScriptVerb::Down;
    std::string argument;  // object name, key name, finger number, "in"/"out", or WxH
    int line = 0;
    // touch-*: the finger (0 to kMaxScriptFinger) and the point in pixels; resize: the size;
    // pad-axis: the value in x.
    int finger = 0;
    double x = 0, y = 0;
    int width = 0, height = 0;
};

struct ScriptParseResult {
    std::vector<ScriptAction> actions;  // sorted by time, stable for equal times
    std::string error;                  // "line N: ..." when the script is bad; actions is then empty
    bool ok() const { return error.empty(); }
};

ScriptParseResult ParseInputScript(const std::string& text);
// The largest input script read.
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;
// The longest name a line may give (the game's longest object name has 33 characters).
inline constexpr std::size_t kMaxScriptName = 64;

// A time is a plain decimal number of seconds from 0 to a day (kMaxRunSeconds); anything else, like
// an unknown action or key, or a name holding control characters, is a bad line, and the error
// quotes a short, printable part of it.
// Reads and parses a file; a missing, unreadable or too large file, or a folder, is an error like a
// bad line.
ScriptParseResult LoadInputScript(const std::string& path);

std::string VerbName(ScriptVerb verb);
// The axis of a pad-axis line by its name (ignoring case).
std::optional<int> PadAxisFromName(const std::string& name);
// Whether the verb is one of touch-down, touch-move, touch-up.
bool IsPointTouch(ScriptVerb verb);
// "WxH" in whole pixels, each 1 to kMaxScreenSide.
bool ParseScreenSize(const std::string& text, int& width, int& height);
// One line of the script format, with the time written so that parsing it gives the same value.
std::string FormatAction(const ScriptAction& action);

}  // namespace cafe
