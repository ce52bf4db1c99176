/*
 * Turns each co_await into a wait recorded in the routine's promise: the matching await_transform
 * stores the kind and its data, then suspends. Whoever steps the routine reads that record to
 * decide when to resume it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::Error("routine stopped by an unknown exception");
    }
    // The coroutine now goes to its final suspend, so the wait it last recorded is cleared.
    wait = WaitKind::None;
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = WaitKind::Seconds;
    duration = w.seconds;
    // One promise serves all waits of a routine, so time from an earlier wait must not carry over.
    elapsed = 0;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = WaitKind::RealSeconds;
    duration = w.seconds;
    elapsed = 0;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    wait = WaitKind::EndOfFrame;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    until = std::move(w.predicate);
    return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine&& c) {
    wait = WaitKind::Child;
    // Release takes the handle out of c, whose destructor would otherwise destroy the child's
    // frame.
    child = c.Release();
    return {};
}

}  // namespace engine
