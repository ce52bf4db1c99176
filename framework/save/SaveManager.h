// The save store: typed keys with a project prefix over the platform's stored settings.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace Brelk::Save {

// SaveManager: class-level operations over engine::PlayerPrefs. The stored name of a key is the
// project prefix in force immediately followed by the key. Booleans are stored as integers 1/0,
// doubles as 32-bit floats; writes of other types are dropped. With the write ban in force SetKey
// writes nothing. A SaveManager component in a scene carries the prefix and the ban; the first one
// created survives scene loads, later copies destroy their object (after copying their settings).
class SaveManager : public engine::Component {
public:
    enum class TypeOfKey { INTEGER = 0, FLOAT = 1, STRING = 2 };

    // Scene values.
    TypeOfKey enKeyType = TypeOfKey::INTEGER;
    bool isBanSave = false;
    std::string nameProject;
    std::string key;
    std::string value;

    // Shared state.
    static inline bool isBanSaveRuntime = false;
    static inline std::string nameProjectRuntime;
    static inline bool isDeleteObject = false;

    template <typename T>
    static void SetKey(const std::string& _key, T _value);

    static int GetKey(const std::string& _key, int _defaultValue);
    static float GetKey(const std::string& _key, float _defaultValue);
    static std::string GetKey(const std::string& _key, const std::string& _defaultValue);
    static std::string GetKey(const std::string& _key, const char* _defaultValue) {
        return GetKey(_key, std::string(_defaultValue));
    }
    static bool GetKey(const std::string& _key, bool _defaultValue);

    // What a key read as an integer holds: nothing, an integer, a value of another type that holds a
    // whole number (the text "7", the float 7.0), or a value that holds none (the text "abc", the
    // float 7.5).
    struct StoredInt {
        enum class Kind { Absent, Integer, Converted, Unreadable };
        Kind kind = Kind::Absent;
        // Integer and Converted: the number, widened so that a text past the 32-bit range is still
        // recognised (digits past the 64-bit range read as that range's end).
        std::int64_t value = 0;
        // Converted and Unreadable: what the key holds, as a log line names it ("the text \"7\"").
        std::string held;
    };
    static StoredInt ReadInt(const std::string& _key);

    // The integer under _key as a sound value within [_min, _max]. Absent: _defaultValue, without a
    // word. An integer outside the range reads as the nearest end of it; a value of another type as
    // the whole number it holds (then within the range), else as _defaultValue. Each of these logs
    // one warning that begins with _reader. The stored value is left as it is.
    static int GetKeyChecked(const std::string& _key, int _defaultValue, std::string_view _reader,
                             int _min = std::numeric_limits<int>::min(), int _max = std::numeric_limits<int>::max());

    static bool HasKey(const std::string& _key);
    static void DeleteKey(const std::string& _key);
    static std::string GetKeyProject() { return nameProjectRuntime; }

    // Maintenance tools for the authoring editor: they use this component's own prefix, ignore the
    // write ban and report through the engine log.
    template <typename T>
    void EditorAddKey(const std::string& _key, T _value);
    template <typename T>
    void EditorGetKey(const std::string& _key);
    void EditorDeleteKey(const std::string& _key);

    // Forgets the shared state (tests only: a process has one game).
    static void ResetSharedStateForTests();

protected:
    void Awake() override;

private:
    enum class Encoding { Int, Float, String, Bool, None };
    template <typename T>
    static constexpr Encoding EncodingOf();

    static void WriteInt(const std::string& storedName, int v);
    static void WriteFloat(const std::string& storedName, float v);
    static void WriteString(const std::string& storedName, const std::string& v);
    // Whether a write of this encoding would replace a value of another type under the stored name,
    // and the warning that says so.
    static bool ReplacesOtherType(const std::string& storedName, Encoding e);
    static void WarnReplacing(const std::string& storedName, const std::string& newValue);
    static void LogMessage(const std::string& text);
    bool EditorHas(const std::string& storedName) const;
    std::string EditorRead(const std::string& storedName, Encoding e) const;
};

template <typename T>
constexpr SaveManager::Encoding SaveManager::EncodingOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return Encoding::Bool;
    else if constexpr (std::is_same_v<U, std::int32_t>) return Encoding::Int;
    else if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) return Encoding::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return Encoding::String;
    else return Encoding::None;
}

template <typename T>
void SaveManager::SetKey(const std::string& _key, T _value) {
    if (isBanSaveRuntime) return;
    const std::string stored = nameProjectRuntime + _key;
    constexpr Encoding e = EncodingOf<T>();
    // A value of another type under the key (one that was read as a stand-in, or could not be read)
    // is not replaced without a word.
    if constexpr (e != Encoding::None) {
        if (ReplacesOtherType(stored, e)) {
            if constexpr (e == Encoding::Bool) WarnReplacing(stored, _value ? "the integer 1" : "the integer 0");
            else if constexpr (e == Encoding::Int) WarnReplacing(stored, "the integer " + std::to_string(_value));
            else if constexpr (e == Encoding::Float) WarnReplacing(stored, "a float");
            else WarnReplacing(stored, "a text");
        }
    }
    if constexpr (e == Encoding::Bool) WriteInt(stored, _value ? 1 : 0);
    else if constexpr (e == Encoding::Int) WriteInt(stored, _value);
    else if constexpr (e == Encoding::Float) WriteFloat(stored, static_cast<float>(_value));
    else if constexpr (e == Encoding::String) WriteString(stored, std::string(_value));
}

template <typename T>
void SaveManager::EditorAddKey(const std::string& _key, T _value) {
    constexpr Encoding e = EncodingOf<T>();
    if constexpr (e == Encoding::Int || e == Encoding::Float || e == Encoding::String) {
        const std::string stored = nameProject + _key;
        if constexpr (e == Encoding::Int) WriteInt(stored, _value);
        else if constexpr (e == Encoding::Float) WriteFloat(stored, static_cast<float>(_value));
        else WriteString(stored, std::string(_value));
        LogMessage("Ключ создан");
    }
}

template <typename T>
void SaveManager::EditorGetKey(const std::string& _key) {
    const std::string stored = nameProject + _key;
    if (!EditorHas(stored)) {
        LogMessage("Такого ключа не существует");
        return;
    }
    constexpr Encoding e = EncodingOf<T>();
    if constexpr (e == Encoding::Int || e == Encoding::Float || e == Encoding::String) LogMessage(EditorRead(stored, e));
}

}  // namespace Brelk::Save
