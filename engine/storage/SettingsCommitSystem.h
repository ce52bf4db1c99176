// Commits the stored settings at the end of every frame that wrote any, on pause and on quit.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

// SettingsCommitSystem: at FramePhase::EndOfFrame, hands the frame's writes over with
// PlayerPrefs::Store().CommitAsync() (the main thread does not wait for the disk); on OnPause(true)
// and OnQuit() it commits with Commit(), which returns once everything written so far is durable.
// Only when the store has pending writes. A frame without writes costs one virtual call and
// allocates nothing. A failed commit keeps the writes; the next frame tries again.
// Ownership: owned by the engine (GetOrAddSystem). Main thread only.
class SettingsCommitSystem final : public EngineSystem {
public:
    void Tick(FramePhase phase, const Time& time) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    // Commits now, and waits, if anything is pending. Returns false when the store could not commit.
    bool CommitPending();
};

}  // namespace engine
