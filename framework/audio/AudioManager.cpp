#include "framework/audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"

namespace Brelk::Audio {

engine::AudioSource* AudioManager::Play(const std::string& _key, std::function<void()> _funcAfterFinish) {
    return Instance()->PlayLocal(_key, std::move(_funcAfterFinish));
}

engine::AudioSource* AudioManager::PlayLoop(const std::string& _key) {
    return Instance()->PlayLoopLocal(_key);
}

engine::AudioSource* AudioManager::PlayLocal(const std::string& _key, std::function<void()> /*_funcAfterFinish*/) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "AudioManager.Play";
        j["args"] = nlohmann::json::array({_key});
    });
    return CreateSource(_key, false);
}

engine::AudioSource* AudioManager::PlayLoopLocal(const std::string& _key) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "AudioManager.PlayLoop";
        j["args"] = nlohmann::json::array({_key});
    });
    return CreateSource(_key, true);
}

engine::AudioSource* AudioManager::CreateSource(const std::string& _key, bool _loop) {
    // Holders whose source the caller has destroyed are dropped, so that stopping a sound by
    // destroying its source leaves nothing behind.
    engine::GameObject& self = gameObject();
    for (int i = self.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = self.GetChild(i);
        if (!child->IsDestroyPending() && !child->GetComponent<engine::AudioSource>()) engine().Destroy(child);
    }
    engine::GameObject* holder = self.CreateChild("Sound " + _key);
    auto* source = holder->AddComponent<engine::AudioSource>();
    source->loop = _loop;
    return source;
}

}  // namespace Brelk::Audio
