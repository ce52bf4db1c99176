// Component lookup without dynamic_cast on the hot path.
//
// Every C++ type that is added as a component or asked for by a lookup gets a ComponentType: a
// dense number, and (for the classes components are made of) a table saying, per number asked
// for, whether the class is that type and where that part of the object sits. The first lookup of
// a type on a class answers with dynamic_cast and writes the answer down; every later one reads the
// table, so GetComponent<Base> still finds a Derived, and an interface that is no component (a
// pointer handler) is found by the same cross-cast as before.
//
// The tables are process-wide and only grow; reads take no lock and may come from any thread.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

namespace engine {

class Component;

class ComponentType {
public:
    constexpr ComponentType() = default;
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    // This type's number; assigned on first use, never 0.
    std::uint32_t id() const {
        const std::uint32_t known = id_.load(std::memory_order_relaxed);
        return known ? known : AssignId();
    }

    // What this class (the most-derived type of `object`) is as the type numbered `id`: the byte
    // offset of that part from the Component base, kNotA, or kUnknown before the first asking.
    static constexpr std::int32_t kUnknown = INT32_MIN;
    static constexpr std::int32_t kNotA = INT32_MIN + 1;
    std::int32_t OffsetOf(std::uint32_t id) const {
        const std::uint32_t chunk = id / kChunkSize;
        if (chunk >= kChunks) return kUnknown;
        const Chunk* c = chunks_[chunk].load(std::memory_order_acquire);
        return c ? (*c)[id % kChunkSize].load(std::memory_order_relaxed) : kUnknown;
    }
    // Writes down the answer for `id` (a number past the table's end is not kept).
    void Learn(std::uint32_t id, std::int32_t offset) const;

    // The engine's per-frame calls (its phase bits) this class was found to lack.
    std::uint8_t unusedPhases() const { return unusedPhases_.load(std::memory_order_relaxed); }
    void NoteUnusedPhases(std::uint8_t bits) const { unusedPhases_.fetch_or(bits, std::memory_order_relaxed); }

private:
    static constexpr std::uint32_t kChunkSize = 64;
    static constexpr std::uint32_t kChunks = 64;  // 4,096 types; more are answered by dynamic_cast each time
    using Chunk = std::array<std::atomic<std::int32_t>, kChunkSize>;

    std::uint32_t AssignId() const;

    mutable std::atomic<std::uint32_t> id_{0};
    mutable std::array<std::atomic<Chunk*>, kChunks> chunks_{};     // views of owned_, for lock-free reads
    mutable std::array<std::unique_ptr<Chunk>, kChunks> owned_{};  // written under mutex_
    mutable std::mutex mutex_;
    mutable std::atomic<std::uint8_t> unusedPhases_{0};
};

// The record of type T (constant-initialised: usable at any time, no guard on access).
template <typename T>
inline constinit ComponentType kComponentTypeOf{};

template <typename T>
const ComponentType& ComponentTypeOf() {
    return kComponentTypeOf<std::remove_cv_t<T>>;
}

}  // namespace engine
