// The room view: the decorated café with only two buttons, back to the menu and share a picture.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

#include <vector>

class CameraController;
class Sharing;

// ViewScreen: a component on the view screen's root object. Every field is a borrowed scene
// reference (a missing one is skipped). At its creation it subscribes the buttons and, guarded by
// itself and never removed, the restore handler to `sharing`'s CompleteShare. Holds no state: what
// is hidden for the picture is the objects' own activity.
class ViewScreen : public engine::Component {
public:
    // --- scene fields, in declaration order ---
    engine::Ref<engine::Button> buttonMenu;
    engine::Ref<engine::Button> buttonShare;
    engine::Ref<CameraController> cameraController;
    engine::Ref<engine::GameObject> menuScreen;
    engine::Ref<Sharing> sharing;
    // Made inactive while the picture is taken (the interface that should not be in it).
    std::vector<engine::Ref<engine::GameObject>> hideObjects;
    // Made active only while the picture is taken (a caption meant for the picture).
    std::vector<engine::Ref<engine::GameObject>> showObjects;

    // The camera to the menu, the menu screen with the money panel shown, the tap sound.
    void ButtonMenu();
    // Analytics "Sharing" (every press), then hides hideObjects, shows showObjects and starts the
    // share. Without `sharing` only the analytics event is sent: nothing would put the objects back.
    void ButtonShare();
    // The CompleteShare handler: hideObjects active again, then showObjects inactive.
    void RestoreObjects();

protected:
    void Awake() override;
};
