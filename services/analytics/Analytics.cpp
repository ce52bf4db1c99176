/*
 * Starts the analytics service once its dependency check succeeds, and turns typed text parameters
 * into the service's own. Awake settles which module is registered, Start sends the check, and
 * Update collects the answer and leads on to Initialize, which raises OnAnalyticsInit. The check's
 * thread touches only the shared mailbox; the rest of the start runs in the component's own calls.
 */
#include "services/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>

namespace Nimb {

namespace {

// Accepts the text only if all of it is one number that fits 64 bits. "42" gives 42; "4.5" stops
// at the point, so p is not the end and the result is empty. Leading spaces and a plus sign are
// refused by from_chars.
std::optional<std::int64_t> ReadLong(const std::string& _text) {
    std::int64_t v = 0;
    const char* end = _text.data() + _text.size();
    auto [p, ec] = std::from_chars(_text.data(), end, v);
    if (ec != std::errc() || p != end || _text.empty()) return std::nullopt;
    return v;
}

std::optional<double> ReadDouble(const std::string& _text) {
    double v = 0;
    const char* end = _text.data() + _text.size();
    auto [p, ec] = std::from_chars(_text.data(), end, v);
    // from_chars also reads "inf" and "nan", which is why finiteness is tested separately. "1.5e3"
    // gives 1500.
    if (ec != std::errc() || p != end || _text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// --- AnalitycsEvent ---

AnalitycsEvent::AnalitycsEvent(std::string _eventName) : eventName(std::move(_eventName)) {}

AnalitycsEvent::AnalitycsEvent(std::string _eventName, const std::vector<std::optional<engine::AnalyticsParameter>>& _parameters)
    : eventName(std::move(_eventName)) {
    AddParameter(_parameters);
}

AnalitycsEvent::AnalitycsEvent(std::string _eventName, const std::vector<AnalitycsParameter>& _parameters)
    : eventName(std::move(_eventName)) {
    for (const auto& p : _parameters) {
        // A successful read adds the number and continues; everything else falls through to the
        // text form at the end of the loop. Type Long with "7" becomes the integer 7, with "7a"
        // the text "7a".
        if (p.valueType == ParameterValueType::Long) {
            if (auto v = ReadLong(p.value)) {
                parameters_.push_back({p.name, *v});
                continue;
            }
        } else if (p.valueType == ParameterValueType::Double) {
            if (auto v = ReadDouble(p.value)) {
                parameters_.push_back({p.name, *v});
                continue;
            }
        }
        parameters_.push_back({p.name, p.value});
    }
}

void AnalitycsEvent::AddParameter(engine::AnalyticsParameter _parameter) { parameters_.push_back(std::move(_parameter)); }

void AnalitycsEvent::AddParameter(const std::vector<std::optional<engine::AnalyticsParameter>>& _parameters) {
    for (const auto& p : _parameters)
        if (p) parameters_.push_back(*p);
}

// --- Analytics ---

engine::SyncSignal<>& Analytics::OnAnalyticsInit() {
    // Built on first use, so listeners can subscribe before any module exists.
    static engine::SyncSignal<> signal;
    return signal;
}

std::string Analytics::RuntimePlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    // __APPLE__ is defined for iOS builds too, so they report this name as well.
    return "OSX";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Linux";
#endif
}

void Analytics::DebugLog(const std::string& _s) const {
    if (debug) engine::Log::Info("{}", _s);
}

void Analytics::AddLog(const AnalitycsEvent& _event) {
    DebugLog("Logging a " + _event.eventName + " event.");
    engine::AnalyticsSdk& sdk = engine::AnalyticsSdk::Current();
    if (!_event.GetParameters().empty()) sdk.LogEvent(_event.eventName, _event.GetParameters());
    else sdk.LogEvent(_event.eventName);
}

void Analytics::Awake() {
    if (dntDestroyOnLoad) {
        engine().DontDestroyOnLoad(&gameObject());
        // The return keeps instance_ on the earlier module. The whole game object is destroyed,
        // with any other components on it.
        if (Analytics* registered = Instance(); registered && registered != this) {
            engine().Destroy(&gameObject());
            return;
        }
    }
    instance_ = engine::Ref<Analytics>(this);
}

void Analytics::Start() {
    if (Instance() != this || checking_) return;  // a duplicate on its way out
    checking_ = true;
    // The answer comes on the service's thread: it only goes into the mailbox there.
    std::shared_ptr<std::atomic<int>> mailbox = answer_;
    // The callback holds the shared mailbox and not this module, so an answer that comes after the
    // module is gone still writes to live memory.
    engine::AnalyticsSdk::Current().CheckDependencies(
        [mailbox](engine::DependencyStatus _status) { mailbox->store(static_cast<int>(_status), std::memory_order_release); });
}

void Analytics::Update() {
    // Taking the answer puts kNoAnswer back, so each answer is handled once. kNoAnswer must stay
    // different from every DependencyStatus value. Acquire pairs with the release in the callback.
    const int answer = answer_->exchange(kNoAnswer, std::memory_order_acquire);
    if (answer != kNoAnswer) OnDependencies(static_cast<engine::DependencyStatus>(answer));
}

void Analytics::OnDependencies(engine::DependencyStatus _status) {
    dependencyStatus = _status;
    if (_status == engine::DependencyStatus::Available) {
        Initialize();
        return;
    }
    // On this path firebaseInitialized stays false and OnAnalyticsInit is not raised, so its
    // listeners do not start.
    engine::Log::Error("Could not resolve all Firebase dependencies: {}", engine::DependencyStatusName(_status));
}

void Analytics::Initialize() {
    engine::AnalyticsSdk& sdk = engine::AnalyticsSdk::Current();
    DebugLog("Enabling data collection.");
    sdk.SetAnalyticsCollectionEnabled(true);
    DebugLog("Set user properties.");
    sdk.SetUserProperty(std::string(engine::AnalyticsSdk::kUserPropertySignUpMethod), RuntimePlatformName());
    sdk.SetMinimumSessionDuration(std::chrono::seconds(10));
    sdk.SetSessionTimeoutDuration(std::chrono::minutes(30));
    // Set before the signal, so listeners already see the service as initialised.
    firebaseInitialized = true;
    OnAnalyticsInit().Raise();
}

}  // namespace Nimb
