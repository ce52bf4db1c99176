// The desktop's share sheet: a window of the game showing the picture to share, its title and text,
// and what a desktop can do with the file (show its folder, copy its path).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/ShareSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

// SharePanel: a component on the panel's window object. Every field is a borrowed scene reference (a
// missing one is skipped). Install makes it the process's share sheet: each request fills the panel
// (thumbnail, title, text and path; an absent title or text shows nothing) and shows it through the
// UI manager as a window. Owns only the path of the last request.
class SharePanel : public engine::Component {
public:
    // --- scene fields ---
    engine::Ref<engine::Image> thumbnail;  // the picture, its aspect kept
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> pathLabel;
    engine::Ref<engine::Button> buttonOpenFolder;
    engine::Ref<engine::Button> buttonCopyPath;
    int thumbnailMaxWidth = 540;   // pixels of the loaded picture, at most
    int thumbnailMaxHeight = 960;

    // Installs `_panel` as engine::ShareSheet's sheet (while it exists; once destroyed, requests are
    // refused with a log line) and returns the sheet it replaces.
    static engine::ShareSheet::Sheet Install(SharePanel* _panel);

    // Fills the panel from the request and shows it (a panel already in view is only refilled).
    bool Show(const engine::ShareRequest& _request);
    // Shows the folder holding the last request's file.
    void ButtonOpenFolder();
    // Copies the last request's file path to the clipboard.
    void ButtonCopyPath();

    const std::string& SharedPath() const { return sharedPath; }

protected:
    void Awake() override;

private:
    std::string sharedPath;
};
