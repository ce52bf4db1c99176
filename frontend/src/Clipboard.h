// The desktop's clipboard: engine::Clipboard's writer through SDL.
#pragma once

#include "engine/platform/Clipboard.h"

namespace frontend {

// ClipboardInstallation: while it exists, engine::Clipboard writes through SDL_SetClipboardText
// (SDL's video subsystem must be up); on destruction the previous writer is put back.
class ClipboardInstallation {
public:
    ClipboardInstallation();
    ~ClipboardInstallation();
    ClipboardInstallation(const ClipboardInstallation&) = delete;
    ClipboardInstallation& operator=(const ClipboardInstallation&) = delete;

private:
    engine::Clipboard::Writer previous_;
};

}  // namespace frontend
