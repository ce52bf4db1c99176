/*
 * Hands out the type numbers and fills the per-class cast tables, block by block on first need,
 * which the lookups in ComponentType.h read without a lock.
 */
#include "engine/core/ComponentType.h"

namespace engine {
namespace {
std::atomic<std::uint32_t> gLastTypeId{0};
}

std::uint32_t ComponentType::AssignId() const {
    const std::uint32_t fresh = gLastTypeId.fetch_add(1, std::memory_order_relaxed) + 1;
    std::uint32_t expected = 0;
    // Two threads may race for the first number: one wins, the other's number stays unused.
    if (id_.compare_exchange_strong(expected, fresh, std::memory_order_relaxed)) return fresh;
    // The failed exchange has put the winner's number in expected, so both threads return the same
    // one.
    return expected;
}

void ComponentType::Learn(std::uint32_t id, std::int32_t offset) const {
    const std::uint32_t chunk = id / kChunkSize;
    if (chunk >= kChunks) return;
    Chunk* c = chunks_[chunk].load(std::memory_order_acquire);
    if (!c) {
        std::lock_guard lock(mutex_);
        c = chunks_[chunk].load(std::memory_order_relaxed);
        if (!c) {
            owned_[chunk] = std::make_unique<Chunk>();
            for (auto& entry : *owned_[chunk]) entry.store(kUnknown, std::memory_order_relaxed);
            c = owned_[chunk].get();
            // Published only once every entry holds kUnknown, since a zero would read as a valid
            // offset.
            chunks_[chunk].store(c, std::memory_order_release);
        }
    }
    (*c)[id % kChunkSize].store(offset, std::memory_order_relaxed);
}

}  // namespace engine
