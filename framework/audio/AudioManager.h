// The audio manager: plays sounds by name. This is a stand-in that only reports each call to the
// event trace (type "seam"); it plays nothing.
#pragma once

#include "framework/Singleton.h"

#include <functional>
#include <string>

namespace engine {
class AudioSource;
}

namespace Brelk::Audio {

// AudioManager: stand-in single instance. Play and PlayLoop hand back a source without a clip on a
// child object of the manager's object (owned by it, as a scene object); the caller may keep it and
// destroy it to stop the sound. Holders left empty that way are dropped at the next call.
class AudioManager : public Brelk::Singleton<AudioManager> {
public:
    static engine::AudioSource* Play(const std::string& _key, std::function<void()> _funcAfterFinish = nullptr);
    static engine::AudioSource* PlayLoop(const std::string& _key);

    engine::AudioSource* PlayLocal(const std::string& _key, std::function<void()> _funcAfterFinish);
    engine::AudioSource* PlayLoopLocal(const std::string& _key);

private:
    engine::AudioSource* CreateSource(const std::string& _key, bool _loop);
};

}  // namespace Brelk::Audio
