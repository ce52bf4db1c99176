// Multicast callbacks: handlers are called in subscription order, only while subscribed.
#pragma once

#include "engine/core/Object.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

// Signal<Args...>: a list of handlers raised in subscription order.
// - Raise() with no subscribers does nothing (HasSubscribers() tells beforehand).
// - A handler subscribed during a raise is first called by the next raise.
// - A handler unsubscribed during a raise is not called again, even later in the same raise.
// - A handler may carry a guard: once the guarded object is gone, the handler is skipped and dropped.
//   A scene object or component as the guard also skips the handler from the moment it is destroyed,
//   so a handler that calls into its owner (captured as `this`) never reaches a destroyed one.
// Not thread-safe: main thread only. See SyncSignal for the variant that may be raised from any thread.
template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    // A copy starts with no subscribers (the handlers belong to the original's listeners).
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) { return *this; }
    Signal(Signal&&) = default;
    Signal& operator=(Signal&&) = default;

    SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), {}, false, nullptr); }

    // The handler is skipped (and dropped) once `guard` has expired.
    SubscriptionId Subscribe(std::weak_ptr<const void> guard, Handler handler) {
        return Add(std::move(handler), std::move(guard), true, nullptr);
    }

    // The handler is skipped once `owner` is destroyed, and dropped once its memory is gone.
    SubscriptionId Subscribe(const Object& owner, Handler handler) {
        return Add(std::move(handler), owner.weak_from_this(), true, &owner);
    }

    // Returns whether the id was subscribed.
    bool Unsubscribe(SubscriptionId id) {
        for (auto& e : entries_) {
            if (e.id == id && e.handler) {
                e.handler = nullptr;
                ++removed_;
                Compact();
                return true;
            }
        }
        return false;
    }

    void UnsubscribeAll() {
        for (auto& e : entries_) e.handler = nullptr;
        removed_ = entries_.size();
        Compact();
    }

    bool HasSubscribers() const {
        for (const auto& e : entries_)
            if (e.handler && Live(e)) return true;
        return false;
    }

    size_t Count() const {
        size_t n = 0;
        for (const auto& e : entries_)
            if (e.handler && Live(e)) ++n;
        return n;
    }

    template <typename... CallArgs>
    void Raise(CallArgs&&... args) {
        const size_t count = entries_.size();
        ++raising_;
        for (size_t i = 0; i < count; ++i) {
            if (!entries_[i].handler) continue;
            if (entries_[i].guarded && entries_[i].guard.expired()) {
                entries_[i].handler = nullptr;
                ++removed_;
                continue;
            }
            if (!Live(entries_[i])) continue;  // its owner is destroyed; the memory goes at the frame's end
            // Hold the handler: it may unsubscribe itself, which drops the stored pointer.
            std::shared_ptr<Handler> h = entries_[i].handler;
            (*h)(args...);
        }
        --raising_;
        Compact();
    }

    template <typename... CallArgs>
    void operator()(CallArgs&&... args) { Raise(std::forward<CallArgs>(args)...); }

private:
    struct Entry {
        SubscriptionId id;
        std::shared_ptr<Handler> handler;  // null once unsubscribed
        std::weak_ptr<const void> guard;
        bool guarded;
        const Object* owner;  // read only while the guard has not expired
    };

    static bool Live(const Entry& e) {
        if (!e.guarded) return true;
        if (e.guard.expired()) return false;
        return !e.owner || !e.owner->IsDestroyed();
    }

    SubscriptionId Add(Handler handler, std::weak_ptr<const void> guard, bool guarded, const Object* owner) {
        SubscriptionId id = ++nextId_;
        entries_.push_back(
            Entry{id, std::make_shared<Handler>(std::move(handler)), std::move(guard), guarded, owner});
        return id;
    }

    void Compact() {
        if (raising_ > 0 || removed_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.handler; });
        removed_ = 0;
    }

    std::vector<Entry> entries_;
    SubscriptionId nextId_ = 0;
    size_t removed_ = 0;
    int raising_ = 0;
};

// SyncSignal<Args...>: like Signal, but Subscribe, Unsubscribe and Raise may be called from any
// thread. A raise calls a snapshot of the handlers taken under the lock, outside the lock, so a
// handler may subscribe or unsubscribe freely. A handler unsubscribed on another thread while a
// raise is running may still be called once by that raise.
template <typename... Args>
class SyncSignal {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        std::lock_guard lock(mutex_);
        SubscriptionId id = ++nextId_;
        entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    bool Unsubscribe(SubscriptionId id) {
        std::lock_guard lock(mutex_);
        return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
    }

    bool HasSubscribers() const {
        std::lock_guard lock(mutex_);
        return !entries_.empty();
    }

    template <typename... CallArgs>
    void Raise(CallArgs&&... args) {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = entries_;
        }
        for (const auto& e : snapshot) {
            bool still;
            {
                std::lock_guard lock(mutex_);
                still = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
            }
            if (still) (*e.handler)(args...);
        }
    }

private:
    struct Entry {
        SubscriptionId id;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    SubscriptionId nextId_ = 0;
};

}  // namespace engine
