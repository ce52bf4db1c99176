// The start scene's loading screen: the café's colours, the game's title, a bar that fills with the
// load of the next scene and the percentage under it.
#pragma once

#include "engine/core/Engine.h"

namespace scenes {

inline constexpr const char* kLoadingCamera = "camera_loading";
inline constexpr const char* kLoadingScreen = "screen_loading";
inline constexpr const char* kLoadingBar = "loading_bar_fill";
inline constexpr const char* kLoadingPercent = "loading_percent";

// Builds the camera, the language setting and the canvas with the loading screen, whose
// StartLoadingScreen loads `_nextScene`, into the scene being built.
void BuildStartLoadingScreen(engine::Engine& _e, const char* _nextScene);

}  // namespace scenes
