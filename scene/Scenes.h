// The game's scenes: the start scene and "Main", assembled in code.
#pragma once

#include "engine/core/Engine.h"

namespace scenes {

inline constexpr const char* kStartScene = "Start";
inline constexpr const char* kMainScene = "Main";
// The save store's project prefix: every stored key starts with it.
inline constexpr const char* kSaveProject = "cafe_";

// Registers both scene builders with `_engine`; load kStartScene to run the game.
void RegisterScenes(engine::Engine& _engine);

// The builders themselves (RegisterScenes hands them to the engine).
void BuildStartScene(engine::Engine& _engine);
void BuildMainScene(engine::Engine& _engine);

}  // namespace scenes
