/*
 * Hands writes over without waiting at the end of a frame, but commits synchronously on pause and
 * quit, when a later frame may not come.
 */
#include "engine/storage/SettingsCommitSystem.h"

#include "engine/storage/SettingsStore.h"

namespace engine {

bool SettingsCommitSystem::CommitPending() {
    SettingsStore& store = PlayerPrefs::Store();
    // With nothing pending this returns true without calling Commit().
    return !store.HasPendingWrites() || store.Commit();
}

void SettingsCommitSystem::Tick(FramePhase phase, const Time& /*time*/) {
    if (phase != FramePhase::EndOfFrame) return;
    SettingsStore& store = PlayerPrefs::Store();
    if (store.HasPendingWrites()) store.CommitAsync();
}

void SettingsCommitSystem::OnPause(bool paused) {
    if (paused) CommitPending();
}

void SettingsCommitSystem::OnQuit() { CommitPending(); }

}  // namespace engine
