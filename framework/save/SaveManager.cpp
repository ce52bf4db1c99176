/*
 * Reads and writes typed settings in PlayerPrefs and reports values of an unexpected type. Awake
 * copies a component's prefix and ban into static state, which the static accessors use, so a key
 * read earlier is looked up under the prefix in force until then. GetKeyChecked builds on ReadInt,
 * which classifies a stored value without changing it. ReplacesOtherType and WarnReplacing inspect
 * the store before SetKey overwrites a value.
 */
#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace Brelk::Save {

using engine::PlayerPrefs;

namespace {

// The integer a text holds (surrounding spaces and a leading '+' allowed), widened; nullopt for
// anything else. Digits past the 64-bit range read as that range's end.
std::optional<std::int64_t> ParseInteger(const std::string& _text) {
    size_t first = 0, last = _text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(_text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(_text[last - 1]))) --last;
    if (first == last) return std::nullopt;
    const char* begin = _text.data() + first;
    const char* end = _text.data() + last;
    // One sign at most: from_chars would take the '-' of "+-7".
    if (*begin == '+' && ++begin != end && *begin == '-') return std::nullopt;
    std::int64_t value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // On overflow from_chars still moves past the remaining digits, so this test refuses trailing
    // characters before the range case is considered.
    if (stop != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves value untouched on overflow, so the sign in the text decides which end
        // of the range is meant.
        return *begin == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    // A lone "+" gets this far: begin already equals end, so the stop test passes and only the
    // error code refuses it.
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// The whole number a float holds; nullopt for a fraction, an infinity or NaN. Beyond the 64-bit
// range it reads as that range's end.
std::optional<std::int64_t> WholeNumber(float _value) {
    if (!std::isfinite(_value) || std::trunc(_value) != _value) return std::nullopt;
    constexpr double kLimit = 9.2e18;  // inside the 64-bit range, far outside the 32-bit one
    // Converting a double that does not fit into 64 bits, such as 1e30, is undefined, so the clamp
    // has to come before the cast.
    const double v = std::clamp(static_cast<double>(_value), -kLimit, kLimit);
    return static_cast<std::int64_t>(v);
}

// GetKeyChecked recognises the kind of value by the openings "the text" and "the float", so
// rewording them here would change its warnings.
std::string Described(const engine::SettingsStore& _store, const std::string& _storedName) {
    if (std::optional<std::int32_t> v = _store.GetInt(_storedName)) return fmt::format("the integer {}", *v);
    if (std::optional<std::string> text = _store.GetString(_storedName)) return fmt::format("the text \"{}\"", *text);
    if (std::optional<float> f = _store.GetFloat(_storedName)) return fmt::format("the float {}", *f);
    return "a value of a type that cannot be read";
}

}  // namespace

void SaveManager::Awake() {
    if (!isDeleteObject) {
        isDeleteObject = true;
        engine().DontDestroyOnLoad(&gameObject());
    } else {
        engine().Destroy(&gameObject());
    }
    // Both branches reach this point, so the prefix and ban of the manager that woke last are the
    // ones in force.
    isBanSaveRuntime = isBanSave;
    nameProjectRuntime = nameProject;
}

// The three writers take the full stored name and do not look at the ban: SetKey tests it before
// calling them, and EditorAddKey passes it by.
void SaveManager::WriteInt(const std::string& storedName, int v) { PlayerPrefs::SetInt(storedName, v); }
void SaveManager::WriteFloat(const std::string& storedName, float v) { PlayerPrefs::SetFloat(storedName, v); }
void SaveManager::WriteString(const std::string& storedName, const std::string& v) { PlayerPrefs::SetString(storedName, v); }

int SaveManager::GetKey(const std::string& _key, int _defaultValue) {
    return PlayerPrefs::GetInt(nameProjectRuntime + _key, _defaultValue);
}

float SaveManager::GetKey(const std::string& _key, float _defaultValue) {
    return PlayerPrefs::GetFloat(nameProjectRuntime + _key, _defaultValue);
}

std::string SaveManager::GetKey(const std::string& _key, const std::string& _defaultValue) {
    return PlayerPrefs::GetString(nameProjectRuntime + _key, _defaultValue);
}

bool SaveManager::GetKey(const std::string& _key, bool _defaultValue) {
    // The -1 marks an absent key, which works because SetKey stores booleans as 1 or 0. A stored 7
    // therefore reads as false, while a stored -1 gives the default.
    int stored = PlayerPrefs::GetInt(nameProjectRuntime + _key, -1);
    if (stored == -1) return _defaultValue;
    return stored == 1;
}

SaveManager::StoredInt SaveManager::ReadInt(const std::string& _key) {
    const std::string stored = nameProjectRuntime + _key;
    const engine::SettingsStore& store = PlayerPrefs::Store();
    StoredInt out;
    if (std::optional<std::int32_t> v = store.GetInt(stored)) {
        out.kind = StoredInt::Kind::Integer;
        out.value = *v;
        return out;
    }
    // Returns the initial Absent; past this line the key exists but did not read as an integer.
    if (!store.HasKey(stored)) return out;
    out.held = Described(store, stored);
    std::optional<std::int64_t> number;
    if (std::optional<std::string> text = store.GetString(stored)) number = ParseInteger(*text);
    else if (std::optional<float> f = store.GetFloat(stored)) number = WholeNumber(*f);
    out.kind = number ? StoredInt::Kind::Converted : StoredInt::Kind::Unreadable;
    // For Unreadable the 0 is a mere filler: GetKeyChecked returns its default without looking at
    // it.
    out.value = number.value_or(0);
    return out;
}

int SaveManager::GetKeyChecked(const std::string& _key, int _defaultValue, std::string_view _reader, int _min,
                               int _max) {
    const StoredInt read = ReadInt(_key);
    const std::string stored = nameProjectRuntime + _key;
    switch (read.kind) {
        // The default is returned as given here and for Unreadable; it is not held to _min and
        // _max.
        case StoredInt::Kind::Absent: return _defaultValue;
        case StoredInt::Kind::Unreadable: {
            const char* why = read.held.starts_with("the text")    ? ", not a number"
                              : read.held.starts_with("the float") ? ", not a whole number"
                                                                   : "";
            engine::Log::Warning("{}: the stored \"{}\" is {}{}; read as {}, and kept as it is until the game writes it",
                                 _reader, stored, read.held, why, _defaultValue);
            return _defaultValue;
        }
        case StoredInt::Kind::Integer:
        case StoredInt::Kind::Converted: break;
    }
    // Clamping in 64 bits first makes the final cast to int lossless: the text "5000000000" with
    // the default bounds reads as 2147483647. std::clamp requires _min to be no greater than _max.
    const std::int64_t v = std::clamp<std::int64_t>(read.value, _min, _max);
    const std::string what = read.kind == StoredInt::Kind::Integer ? std::to_string(read.value) : read.held;
    // The chain logs at most one warning. The text "12" with a _max of 10 is reported as above 10,
    // with no second line about its type, and an integer within the range is silent.
    if (read.value < _min)
        engine::Log::Warning("{}: the stored \"{}\" is {}, below {}; read as {}", _reader, stored, what, _min, v);
    else if (read.value > _max)
        engine::Log::Warning("{}: the stored \"{}\" is {}, above {}; read as {}", _reader, stored, what, _max, v);
    else if (read.kind == StoredInt::Kind::Converted)
        engine::Log::Warning("{}: the stored \"{}\" is {}; read as {}", _reader, stored, what, v);
    return static_cast<int>(v);
}

bool SaveManager::ReplacesOtherType(const std::string& storedName, Encoding e) {
    const engine::SettingsStore& store = PlayerPrefs::Store();
    bool same = false;
    switch (e) {
        case Encoding::Int:
        // Booleans share the integer encoding, so writing true over a stored 5 does not count as a
        // change of type.
        case Encoding::Bool: same = store.GetInt(storedName).has_value(); break;
        case Encoding::Float: same = store.GetFloat(storedName).has_value(); break;
        case Encoding::String: same = store.GetString(storedName).has_value(); break;
        case Encoding::None: return false;
    }
    return !same && store.HasKey(storedName);
}

void SaveManager::WarnReplacing(const std::string& storedName, const std::string& newValue) {
    // This must run before the write, because Described reads the old value from the store.
    engine::Log::Warning("SaveManager: \"{}\" held {}; it is replaced by {}", storedName,
                         Described(PlayerPrefs::Store(), storedName), newValue);
}

bool SaveManager::HasKey(const std::string& _key) { return PlayerPrefs::HasKey(nameProjectRuntime + _key); }

void SaveManager::DeleteKey(const std::string& _key) { PlayerPrefs::DeleteKey(nameProjectRuntime + _key); }

void SaveManager::EditorDeleteKey(const std::string& _key) {
    const std::string stored = nameProject + _key;
    if (PlayerPrefs::HasKey(stored)) {
        PlayerPrefs::DeleteKey(stored);
        LogMessage("Ключ удалён");
    } else {
        LogMessage("Такого ключа не существует");
    }
}

bool SaveManager::EditorHas(const std::string& storedName) const { return PlayerPrefs::HasKey(storedName); }

std::string SaveManager::EditorRead(const std::string& storedName, Encoding e) const {
    switch (e) {
        case Encoding::Int: return std::to_string(PlayerPrefs::GetInt(storedName, 0));
        case Encoding::Float: return fmt::format("{}", PlayerPrefs::GetFloat(storedName, 0.0f));
        case Encoding::String: return PlayerPrefs::GetString(storedName, "");
        // Bool and None end here; EditorGetKey calls this for the other three encodings only.
        default: return {};
    }
}

void SaveManager::LogMessage(const std::string& text) { engine::Log::Info("{}", text); }

void SaveManager::ResetSharedStateForTests() {
    isBanSaveRuntime = false;
    nameProjectRuntime.clear();
    // Without this the next SaveManager to wake would be taken for a later copy and its object
    // destroyed. Values already stored are not removed.
    isDeleteObject = false;
}

}  // namespace Brelk::Save
