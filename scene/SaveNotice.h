// The banner that tells the player their progress is not being saved (a full disk, a data folder
// that cannot be written), and the watcher that shows it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace Brelk::UI {
class Notification;
}

namespace scenes {

// The banner's texts.
inline constexpr const char* kSaveNoticeRus = "Прогресс не сохраняется";
inline constexpr const char* kSaveNoticeEng = "Progress cannot be saved";

// SaveNotice: reads the stored settings' save state (PlayerPrefs::Store().saveState(), one virtual
// call a frame) in LateUpdate, after the frame's writes and before their commit at the end of the
// frame, so it sees the state the last commit left. When saving stops working it shows the
// interface's notification (UIManager::ShowNotification) once; it shows it again only after saving
// has worked in between. Holds no references.
class SaveNotice : public engine::Component {
protected:
    void LateUpdate() override;

private:
    bool shown_ = false;
};

// Builds the notification banner, hidden, as the last child of `_uiRoot` (drawn over what is already
// there), and a SaveNotice on `_uiRoot`; returns the banner's Notification, for UIManager::notification.
Brelk::UI::Notification* BuildSaveNotice(engine::Engine& _e, engine::GameObject* _uiRoot);

}  // namespace scenes
