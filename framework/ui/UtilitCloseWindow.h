// A button that closes the top window without code in the window.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
}

namespace Brelk::UI {

// UtilitCloseWindow: a component; the button is a borrowed scene reference, closeEvent holds the
// scene-configured handlers.
class UtilitCloseWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonCloseWindow;
    // false: the click plays no tap of its own, for a window whose close event plays its own sound
    // (one press, one sound).
    bool playTapSound = true;
    // Raised at the click, before the window is hidden.
    engine::Signal<> closeEvent;

    void OnClick();

protected:
    void Start() override;
};

}  // namespace Brelk::UI
