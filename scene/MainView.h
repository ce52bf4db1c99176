// The room view's part of the scene "Main": the view screen over the room with its two buttons and
// the caption meant for the shared picture, the sharing component, and on the desktop the share
// panel that stands in for the system's share sheet, plus the X-key screenshots.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

class CameraController;
class SharePanel;
class Sharing;
class ViewScreen;

namespace scenes {

// What the view's builders made.
struct ViewParts {
    engine::GameObject* viewScreen = nullptr;  // "screen_view", inactive until the menu shows it
    ViewScreen* view = nullptr;
    Sharing* sharing = nullptr;                // on its own root object "sharing", always active
    engine::GameObject* caption = nullptr;     // "view_caption", shown only while the picture is taken
};

// Builds the view screen as a child of `_uiRoot` (the caller places it among the screens) and the
// sharing object at the scene root. `_menuScreen` is where the menu button leads; `_camera` moves
// with it (either may be missing, with a warning).
ViewParts BuildView(engine::Engine& _e, engine::GameObject* _uiRoot, CameraController* _camera,
                    engine::GameObject* _menuScreen);

// Completes the view once the rest of the interface exists: the top bar joins what the picture
// leaves out, the share panel is built as the last child of `_uiRoot` (over everything) and
// installed as the share sheet, and a ScreenShot component goes on its own root object. Returns the
// panel (nullptr without an interface root).
SharePanel* FinishView(engine::Engine& _e, engine::GameObject* _uiRoot, engine::GameObject* _viewScreen,
                       engine::GameObject* _topBar);

}  // namespace scenes
