// Key codes of the keyboard input: printable keys by their lower-case ASCII value, the rest above 255.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift = 304, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    AndroidBack = 330,  // a phone's Back key (the desktop's "AC Back" of a media keyboard)
    // A game controller's buttons, in the usual layout: A at the bottom of the four face buttons, B on
    // the right, X on the left, Y at the top. The triggers and the left stick's four directions are
    // buttons too: held while pulled (pushed) past half way (InputSystem::SetPadAxis).
    PadA = 400, PadB, PadX, PadY, PadBack, PadStart, PadLeftShoulder, PadRightShoulder,
    PadUp, PadDown, PadLeft, PadRight, PadLeftTrigger, PadRightTrigger,
    PadStickUp, PadStickDown, PadStickLeft, PadStickRight,
};

// Whether the key is one of a game controller's (PadA .. PadStickRight).
constexpr bool IsPadKey(KeyCode key) { return key >= KeyCode::PadA && key <= KeyCode::PadStickRight; }

// The key of a printable character ('a'..'z' in either case, '0'..'9', ' '); None for any other.
KeyCode KeyFromChar(char c);

// Names as written in input scripts and logs: "A", "7" (or "Alpha7"), "Escape", "Space", "Return",
// "F11", "LeftArrow", "AndroidBack" (or "Back"), "PadA", "PadLeftTrigger"... Matching ignores case.
// Unknown names give None.
KeyCode KeyFromName(std::string_view name);
std::string KeyName(KeyCode key);
// A game controller's button by its name without "Pad" ("A", "Start", "Up", "LeftTrigger",
// "StickLeft"...; ignoring case); None for any other name.
KeyCode PadKeyFromName(std::string_view name);

}  // namespace engine
