// Stepped routines: C++20 coroutines run by the engine between frames.
//
//   Routine Fly() { co_await WaitForSeconds{0.5f}; ...; co_await NextFrame{}; ... }
//   StartRoutine(Fly());
//
// A routine runs at once up to its first co_await. Waits are checked once per frame, after every
// component's Update: NextFrame resumes in the next frame; WaitForSeconds resumes in the first
// later frame at which the scaled frame times since the wait add up to the duration (within 1e-6 s);
// WaitForSecondsRealtime does the same with unscaled frame times; WaitForEndOfFrame resumes at the
// end of the current frame (or of the next one, when awaited during the end-of-frame pass);
// WaitUntil resumes in the first later frame at which its predicate is true. co_await of another
// Routine runs it as a child and resumes when it has finished.
// A routine belongs to the component that started it: it is stopped when that component is
// destroyed or its object deactivated, and its locals are destroyed then.
#pragma once

#include "engine/core/Compat.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitUntil {
    std::function<bool()> predicate;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, Child };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double duration = 0;
        double elapsed = 0;
        std::uint64_t yieldFrame = 0;
        std::uint64_t yieldPass = 0;
        std::function<bool()> until;
        Handle child{};
        Handle parent{};

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(Routine&& child);
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_{};
};

// Identifies a started routine for StopRoutine. 0 is none.
using RoutineId = std::uint64_t;

}  // namespace engine
