/*
 * Presents a share request as a window of the game. Install places a callback in the engine's
 * share sheet, the callback passes each request to Show, and Show stores the path before filling
 * the widgets. The two buttons, wired in Awake, work later from that stored path, so they act on
 * the latest request.
 */
#include "services/sharing/SharePanel.h"

#include "framework/audio/AudioManager.h"
#include "framework/ui/UIManager.h"
#include "services/sharing/PngTexture.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"

#include <filesystem>

engine::ShareSheet::Sheet SharePanel::Install(SharePanel* _panel) {
    if (!_panel) {
        engine::Log::Warning("SharePanel: no panel to install; the share sheet is left as it was");
        return nullptr;
    }
    // The callback can outlive the panel, so it holds a Ref and resolves it at each request
    // instead of keeping the raw pointer.
    engine::Ref<SharePanel> panel(_panel);
    return engine::ShareSheet::SetSheet([panel](const engine::ShareRequest& _request) {
        SharePanel* p = panel.Get();
        if (!p) {
            engine::Log::Warning("SharePanel: the panel is gone; {} not shown", _request.path);
            return false;
        }
        return p->Show(_request);
    });
}

void SharePanel::Awake() {
    if (engine::Button* b = buttonOpenFolder.Get()) b->onClick.Subscribe(*this, [this] { ButtonOpenFolder(); });
    if (engine::Button* b = buttonCopyPath.Get()) b->onClick.Subscribe(*this, [this] { ButtonCopyPath(); });
}

bool SharePanel::Show(const engine::ShareRequest& _request) {
    sharedPath = _request.path;
    if (engine::Text* t = title.Get()) t->text = _request.title.value_or("");
    if (engine::Text* t = description.Get()) t->text = _request.text.value_or("");
    if (engine::Text* t = pathLabel.Get()) t->text = _request.path;
    if (engine::Image* image = thumbnail.Get()) {
        // Cleared before loading, so a picture that cannot be read leaves no thumbnail of the
        // previous request beside the new title and path.
        image->sprite = nullptr;
        if (auto texture = sharing::LoadPngTexture(_request.path, thumbnailMaxWidth, thumbnailMaxHeight)) {
            auto sprite = engine::Sprite::Create(texture, "share thumbnail");
            image->sprite = sprite;
            image->color = engine::Color::White();
        }
    }
    // Shown only after the fields are filled, so the window opens with the new contents. The
    // result is true even when no thumbnail could be loaded.
    if (!gameObject().activeSelf()) Brelk::UI::UIManager::ShowWindow(&gameObject());
    return true;
}

void SharePanel::ButtonOpenFolder() {
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
    if (sharedPath.empty()) {
        engine::Log::Warning("SharePanel: nothing shared yet; no folder to open");
        return;
    }
    // The last path component is dropped: "/data/screenshot.png" opens "/data".
    engine::Application::OpenFolder(std::filesystem::path(sharedPath).parent_path().string());
}

void SharePanel::ButtonCopyPath() {
    Brelk::Audio::AudioManager::Play(Brelk::Audio::AudioManager::Instance()->tapButton);
    if (sharedPath.empty()) {
        engine::Log::Warning("SharePanel: nothing shared yet; no path to copy");
        return;
    }
    engine::Clipboard::SetText(sharedPath);
}
