// A button that leads back to the main screen without code in the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
}

namespace Brelk::UI {

// UtilitBackToMainScreen: a component; the button is a borrowed scene reference, completeEvent holds
// the scene-configured handlers.
class UtilitBackToMainScreen : public engine::Component {
public:
    engine::Ref<engine::Button> buttonBackToMainScreen;
    // Raised when the main screen's show transition completes (never if it was already current).
    engine::Signal<> completeEvent;

    void OnClick();

protected:
    void Start() override;
};

}  // namespace Brelk::UI
