/*
 * Turns key names and characters into KeyCode values and back by scanning fixed tables in order.
 * KeyFromName tries a single character first, then AlphaN, then the two keyboard tables, and last
 * the Pad prefix, whose remainder goes to PadKeyFromName. KeyName walks the same tables the other
 * way and takes the first entry with the code, so the order of entries decides which of two
 * aliases is written out.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// Return stands before Enter and Escape before Esc because KeyName takes the first match: code 13
// is written "Return", though both names are read.
constexpr std::array<std::pair<std::string_view, KeyCode>, 25> kNamed{{
    {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},           {"Return", KeyCode::Return},
    {"Escape", KeyCode::Escape},       {"Space", KeyCode::Space},       {"Delete", KeyCode::Delete},
    {"UpArrow", KeyCode::UpArrow},     {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow},
    {"LeftArrow", KeyCode::LeftArrow}, {"LeftShift", KeyCode::LeftShift}, {"RightShift", KeyCode::RightShift},
    {"LeftControl", KeyCode::LeftControl}, {"RightControl", KeyCode::RightControl},
    {"LeftAlt", KeyCode::LeftAlt},     {"RightAlt", KeyCode::RightAlt}, {"Enter", KeyCode::Return},
    {"Esc", KeyCode::Escape},          {"F1", KeyCode::F1},             {"F2", KeyCode::F2},
    {"F3", KeyCode::F3},               {"F4", KeyCode::F4},             {"F5", KeyCode::F5},
    {"F6", KeyCode::F6},               {"F7", KeyCode::F7},
}};
constexpr std::array<std::pair<std::string_view, KeyCode>, 7> kMoreF{{
    {"F8", KeyCode::F8}, {"F9", KeyCode::F9}, {"F10", KeyCode::F10}, {"F11", KeyCode::F11}, {"F12", KeyCode::F12},
    {"AndroidBack", KeyCode::AndroidBack}, {"Back", KeyCode::AndroidBack},
}};

// Kept without the prefix and apart from the keyboard tables, since some names occur in both:
// "Back" is AndroidBack, "PadBack" is PadBack.
constexpr std::array<std::pair<std::string_view, KeyCode>, 18> kPad{{
    {"A", KeyCode::PadA}, {"B", KeyCode::PadB}, {"X", KeyCode::PadX}, {"Y", KeyCode::PadY},
    {"Back", KeyCode::PadBack}, {"Start", KeyCode::PadStart},
    {"LeftShoulder", KeyCode::PadLeftShoulder}, {"RightShoulder", KeyCode::PadRightShoulder},
    {"Up", KeyCode::PadUp}, {"Down", KeyCode::PadDown}, {"Left", KeyCode::PadLeft}, {"Right", KeyCode::PadRight},
    {"LeftTrigger", KeyCode::PadLeftTrigger}, {"RightTrigger", KeyCode::PadRightTrigger},
    {"StickUp", KeyCode::PadStickUp}, {"StickDown", KeyCode::PadStickDown},
    {"StickLeft", KeyCode::PadStickLeft}, {"StickRight", KeyCode::PadStickRight},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

KeyCode KeyFromChar(char c) {
    // tolower is undefined for a negative char other than EOF, hence the step through unsigned
    // char. 'Q' becomes 'q', whose ASCII value 113 is already the key code.
    const unsigned char u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ') return static_cast<KeyCode>(u);
    return KeyCode::None;
}

KeyCode KeyFromName(std::string_view name) {
    // A single character never reaches the tables, so "A" is the letter key and "PadA" the button.
    if (name.size() == 1) return KeyFromChar(name[0]);
    if (name.size() == 6 && EqualNoCase(name.substr(0, 5), "Alpha") && name[5] >= '0' && name[5] <= '9')
        return static_cast<KeyCode>(name[5]);
    for (const auto& [n, k] : kNamed)
        if (EqualNoCase(n, name)) return k;
    for (const auto& [n, k] : kMoreF)
        if (EqualNoCase(n, name)) return k;
    // The length test makes a bare "Pad" None.
    if (name.size() > 3 && EqualNoCase(name.substr(0, 3), "Pad")) return PadKeyFromName(name.substr(3));
    return KeyCode::None;
}

KeyCode PadKeyFromName(std::string_view name) {
    for (const auto& [n, k] : kPad)
        if (EqualNoCase(n, name)) return k;
    return KeyCode::None;
}

// Letters come out in upper case and digits bare (Alpha7 gives "7"). A code in no table becomes a
// number such as "Key999", which KeyFromName does not read back.
std::string KeyName(KeyCode key) {
    const int v = static_cast<int>(key);
    if (v >= 'a' && v <= 'z') return std::string(1, static_cast<char>(std::toupper(v)));
    if (v >= '0' && v <= '9') return std::string(1, static_cast<char>(v));
    for (const auto& [n, k] : kNamed)
        if (k == key) return std::string(n);
    for (const auto& [n, k] : kMoreF)
        if (k == key) return std::string(n);
    for (const auto& [n, k] : kPad)
        if (k == key) return "Pad" + std::string(n);
    return key == KeyCode::None ? "None" : "Key" + std::to_string(v);
}

}  // namespace engine
