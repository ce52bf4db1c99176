// Stored settings kept in memory only: the default store before a durable one is installed, and tests.
#pragma once

#include "engine/storage/SettingsOverlay.h"

namespace engine {

// MemorySettingsStore: same semantics as the durable stores (typed keys, pending writes until
// Commit), but Commit() only marks the writes as committed; nothing outlives the object.
// Ownership: owned by whoever made it (usually PlayerPrefs, through a shared_ptr). Main thread only.
class MemorySettingsStore final : public OverlaySettingsStore {
public:
    bool Commit() override {
        overlay().MarkCommitted();
        return true;
    }
};

}  // namespace engine
