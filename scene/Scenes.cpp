#include "scene/Scenes.h"

#include "framework/save/SaveManager.h"
#include "scene/SceneHelpers.h"

namespace scenes {

void RegisterScenes(engine::Engine& _engine) {
    _engine.RegisterScene(kStartScene, BuildStartScene);
    _engine.RegisterScene(kMainScene, BuildMainScene);
}

void BuildStartScene(engine::Engine& _engine) {
    // The save store first, so that every key read from here on carries the prefix.
    _engine.CreateObject("save_manager")->AddComponentWith<Brelk::Save::SaveManager>(
        [](Brelk::Save::SaveManager& _s) { _s.nameProject = kSaveProject; });
    // The loading screen comes later; until then the main scene loads at once.
    _engine.CreateObject("scene_loader")->AddComponentWith<SceneLoader>([](SceneLoader& _l) { _l.sceneName = kMainScene; });
}

}  // namespace scenes
