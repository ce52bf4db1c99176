// Brings an advert SDK's events onto the main thread. Real SDKs raise their events on threads of
// their own; a provider subscribes through On(), whose handler runs the provider's code at once when
// the event is raised on the main thread (the thread that made the queue) and otherwise only queues
// it, for Drain() in the provider's next Update. Once closed (the provider going), nothing runs any
// more, from either side, so a late event never reaches a destroyed provider.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class AdEventQueue {
public:
    AdEventQueue() : state_(std::make_shared<State>()) {}
    ~AdEventQueue() { Close(); }
    AdEventQueue(const AdEventQueue&) = delete;
    AdEventQueue& operator=(const AdEventQueue&) = delete;

    // A handler for an SDK event that runs `handler` on the main thread. The handler keeps the
    // queue's state alive, never the provider.
    template <typename... Args, typename F>
    std::function<void(Args...)> On(F handler) {
        return [state = state_, handler = std::move(handler)](Args... args) {
            State::Post(state, [handler, args...] { handler(args...); });
        };
    }

    // Runs, in arrival order, what other threads queued (main thread).
    void Drain() {
        for (;;) {
            std::vector<std::function<void()>> now;
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->open || state_->queued.empty()) return;
                now = std::exchange(state_->queued, {});
            }
            for (auto& f : now) {
                if (!IsOpen()) return;
                f();
            }
        }
    }

    // Events waiting for Drain.
    std::size_t waiting() const {
        std::lock_guard lock(state_->mutex);
        return state_->queued.size();
    }

    bool IsOpen() const {
        std::lock_guard lock(state_->mutex);
        return state_->open;
    }

    void Close() {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
        state_->queued.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::function<void()>> queued;
        bool open = true;
        const std::thread::id mainThread = std::this_thread::get_id();

        static void Post(const std::shared_ptr<State>& state, std::function<void()> event) {
            if (std::this_thread::get_id() == state->mainThread) {
                {
                    std::lock_guard lock(state->mutex);
                    if (!state->open) return;
                }
                event();
                return;
            }
            std::lock_guard lock(state->mutex);
            if (state->open) state->queued.push_back(std::move(event));
        }
    };
    std::shared_ptr<State> state_;
};
