/*
 * Serves the player's choices straight from the save store and keeps no copy here. Both switches
 * and the text size pass through ReadChoice, which accepts a stored integer only within the
 * choice's range. Each setter stores first and raises `changed` afterwards, so a subscriber that
 * reads the choice back gets the new value.
 */
#include "framework/access/Options.h"

#include "framework/save/SaveManager.h"

#include "engine/core/Log.h"

#include <string>

namespace Brelk::Access {

namespace {

bool ReadSwitch(const char* _key) { return Options::ReadChoice(_key, 0, 2, "Options") == 1; }

}  // namespace

int Options::ReadChoice(const char* _key, int _defaultValue, int _count, std::string_view _reader) {
    const Save::SaveManager::StoredInt read = Save::SaveManager::ReadInt(_key);
    using Kind = Save::SaveManager::StoredInt::Kind;
    if (read.kind == Kind::Absent) return _defaultValue;
    // The range is tested before the cast to int, so a stored number too large for an int is
    // refused, not cut down to one that fits. With a _count of 2, 0 and 1 pass while 2 goes on to
    // the warning.
    if (read.kind == Kind::Integer && read.value >= 0 && read.value < _count) return static_cast<int>(read.value);
    const std::string what = read.kind == Kind::Integer ? std::to_string(read.value) : read.held;
    engine::Log::Warning("{}: the stored \"{}\" is {}, not one of 0..{}; refused, {} is kept until it is set", _reader,
                         Save::SaveManager::GetKeyProject() + _key, what, _count - 1, _defaultValue);
    return _defaultValue;
}

bool Options::ColourHelp() { return ReadSwitch(kColourHelpKey); }
bool Options::ReduceMotion() { return ReadSwitch(kReduceMotionKey); }
TextSize Options::GetTextSize() { return static_cast<TextSize>(ReadChoice(kTextSizeKey, 0, 2, "Options")); }

float Options::TextScale() { return GetTextSize() == TextSize::LARGE ? kLargeTextScale : 1.0f; }

void Options::SetColourHelp(bool _on) {
    Save::SaveManager::SetKey(kColourHelpKey, _on ? 1 : 0);
    changed().Raise();
}

void Options::SetReduceMotion(bool _on) {
    Save::SaveManager::SetKey(kReduceMotionKey, _on ? 1 : 0);
    changed().Raise();
}

void Options::SetTextSize(TextSize _size) {
    Save::SaveManager::SetKey(kTextSizeKey, static_cast<int>(_size));
    changed().Raise();
}

engine::Signal<>& Options::changed() {
    static engine::Signal<> signal;
    return signal;
}

}  // namespace Brelk::Access
