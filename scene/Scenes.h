// The game's scenes: the start scene and "Main", assembled in code.
#pragma once

#include "engine/core/Engine.h"

namespace scenes {

inline constexpr const char* kStartScene = "Start";
inline constexpr const char* kMainScene = "Main";
// The save store's project prefix: every stored key starts with it.
inline constexpr const char* kSaveProject = "cafe_";
// The steps "Main" is built in (an asynchronous load runs one a frame): the save store, the
// translations and the audio manager (its sounds are synthesized on a worker meanwhile); the room,
// the machine, the cups, the tray and the rack; the interface up to the menu; the windows, the
// screens, the top bar, the input and the round controller, and the sounds handed to the manager.
inline constexpr int kMainSceneSteps = 4;

// Registers both scene builders with `_engine` ("Main" in its steps); load kStartScene to run the game.
void RegisterScenes(engine::Engine& _engine);

// Makes now, once for the process, what every build of "Main" makes alike and is costly to make: the
// sounds, the drink catalogue's textures, the stickers, the tutorial's hands, the cup designs' looks
// and the interface's icons. Later builds share them
// (the same samples and pixels). For a process that forks sessions of the game, as the balance lab
// does: each session starts with them made. A game never needs it.
void DrawArtAhead();

// The builders themselves (RegisterScenes hands them to the engine).
void BuildStartScene(engine::Engine& _engine);
// "Main" in kMainSceneSteps steps.
engine::SceneBuild BuildMainSceneSteps(engine::Engine& _engine);
// "Main" all at once.
void BuildMainScene(engine::Engine& _engine);

}  // namespace scenes
