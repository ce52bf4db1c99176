/*
 * Routes engine clipboard writes to SDL for one object's lifetime; since each installation keeps
 * the writer it displaced, nested ones must be destroyed in reverse order.
 */
#include "Clipboard.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace frontend {

ClipboardInstallation::ClipboardInstallation() {
    previous_ = engine::Clipboard::SetWriter([](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            engine::Log::Warning("clipboard: SDL could not take the text: {}", SDL_GetError());
            return false;
        }
        return true;
    });
}

ClipboardInstallation::~ClipboardInstallation() { engine::Clipboard::SetWriter(std::move(previous_)); }

}  // namespace frontend
