/*
 * Connects the game's two scenes to the engine and can make their costly art and sounds early. The
 * start scene sets up the save store, then a loading screen that is given the main scene's name.
 * The main scene has one stepwise builder, which the engine receives with its step count and
 * BuildMainScene drives to the end in a single call.
 */
#include "scene/Scenes.h"

#include "framework/save/SaveManager.h"
#include "scene/MainImprovements.h"
#include "scene/MainShop.h"
#include "scene/MainSceneData.h"
#include "scene/MainTutorial.h"
#include "scene/SoundBank.h"
#include "scene/StartScene.h"
#include "scene/UiIcons.h"

namespace scenes {

void RegisterScenes(engine::Engine& _engine) {
    _engine.RegisterScene(kStartScene, BuildStartScene);
    _engine.RegisterScene(kMainScene, BuildMainSceneSteps, kMainSceneSteps);
}

void DrawArtAhead() {
    // A later Synthesis copies this bank only if it asks for the same sample rate; at another rate
    // it makes the clips again.
    SoundBank::Prepare();
    MainSceneData::DrawCatalogueAhead();
    DrawRoomArtAhead();
    DrawHandsAhead();
    CupDesignLooks(false)->MakeNow();
    CupDesignLooks(true)->MakeNow();
    for (const icons::Icon icon : {icons::Icon::Gift, icons::Icon::Settings, icons::Icon::View, icons::Icon::Cups,
                                   icons::Icon::Back, icons::Icon::Close, icons::Icon::Share, icons::Icon::Coin})
        icons::Make(icon, 96)->texture->MakeNow();
    icons::Make(icons::Icon::Coin, 64)->texture->MakeNow();
    icons::Make(icons::Icon::Tick, 64)->texture->MakeNow();
    icons::Make(icons::Icon::LoadingCup, 256)->texture->MakeNow();
    icons::Make(icons::Icon::LoadingCoffee, 128)->texture->MakeNow();
}

void BuildStartScene(engine::Engine& _engine) {
    // The save store first, so that every key read from here on carries the prefix.
    _engine.CreateObject("save_manager")->AddComponentWith<Brelk::Save::SaveManager>(
        [](Brelk::Save::SaveManager& _s) { _s.nameProject = kSaveProject; });
    // The loading screen, which loads "Main" in the background.
    BuildStartLoadingScreen(_engine, kMainScene);
}

void BuildMainScene(engine::Engine& _engine) {
    engine::SceneBuild build = BuildMainSceneSteps(_engine);
    // The body is empty because RunStep does the work in the condition; its false result ends the
    // loop.
    while (build.RunStep()) {
    }
}

}  // namespace scenes
