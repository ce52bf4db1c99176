#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

#include <fmt/format.h>

namespace Brelk::Save {

using engine::PlayerPrefs;

void SaveManager::Awake() {
    if (!isDeleteObject) {
        isDeleteObject = true;
        engine().DontDestroyOnLoad(&gameObject());
    } else {
        engine().Destroy(&gameObject());
    }
    isBanSaveRuntime = isBanSave;
    nameProjectRuntime = nameProject;
}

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
    int stored = PlayerPrefs::GetInt(nameProjectRuntime + _key, -1);
    if (stored == -1) return _defaultValue;
    return stored == 1;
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
        default: return {};
    }
}

void SaveManager::LogMessage(const std::string& text) { engine::Log::Info("{}", text); }

void SaveManager::ResetSharedStateForTests() {
    isBanSaveRuntime = false;
    nameProjectRuntime.clear();
    isDeleteObject = false;
}

}  // namespace Brelk::Save
