// The analytics module: the one scene component that starts the analytics service and forwards
// events to it, with the module's event and parameter records.
//
// Start: at creation the module registers itself (a module set to survive scene loads destroys
// itself when one is already registered; otherwise the newest replaces the registered one). Before
// its first frame it starts the service's dependency check. The check answers on another thread: the
// answer is only put in a mailbox there, and the module takes it out in its next Update on the main
// thread, where it initialises the service and raises OnAnalyticsInit (or logs the error).
#pragma once

#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/platform/AnalyticsSdk.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Nimb {

enum class ParameterValueType { String = 0, Long = 1, Double = 2 };

// A typed parameter: its value in text form, read as its type when the event is built.
struct AnalitycsParameter {
    ParameterValueType valueType = ParameterValueType::String;
    std::string name;
    std::string value;
};

// An event of the module: a name and the service's parameters, in insertion order.
class AnalitycsEvent {
public:
    std::string eventName;

    explicit AnalitycsEvent(std::string _eventName);
    // Missing (empty) entries are skipped.
    AnalitycsEvent(std::string _eventName, const std::vector<std::optional<engine::AnalyticsParameter>>& _parameters);
    // Long: a 64-bit integer parameter; Double: a double parameter; any other type: a text parameter.
    // A value that does not read as its type (not a whole decimal in range, not a finite number) is
    // passed on as text instead of failing the event.
    AnalitycsEvent(std::string _eventName, const std::vector<AnalitycsParameter>& _parameters);

    void AddParameter(engine::AnalyticsParameter _parameter);
    void AddParameter(const std::vector<std::optional<engine::AnalyticsParameter>>& _parameters);
    const std::vector<engine::AnalyticsParameter>& GetParameters() const { return parameters_; }

private:
    std::vector<engine::AnalyticsParameter> parameters_;
};

class Analytics : public engine::Component {
public:
    // The registered module, or nullptr.
    static Analytics* Instance() { return instance_.Get(); }

    bool dntDestroyOnLoad = false;
    bool destroyOnIOS = false;  // kept for the scene data; not read
    bool debug = false;
    bool firebaseInitialized = false;
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    // Raised once, on the main thread, when the module has initialised the service. Subscribing and
    // unsubscribing are safe from any thread.
    static engine::SyncSignal<>& OnAnalyticsInit();

    // Forwards one event to the service at once (also before initialisation has finished): with its
    // parameters when it has any, else by name alone.
    void AddLog(const AnalitycsEvent& _event);
    // Writes `_s` to the engine log when `debug` is set.
    void DebugLog(const std::string& _s) const;

    // The name of the platform the game runs on ("Android", "Linux", ...).
    static std::string RuntimePlatformName();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static constexpr int kNoAnswer = -1;
    void OnDependencies(engine::DependencyStatus _status);
    void Initialize();

    static inline engine::Ref<Analytics> instance_;
    // Written by the dependency check's thread, read on the main thread.
    std::shared_ptr<std::atomic<int>> answer_ = std::make_shared<std::atomic<int>>(kNoAnswer);
    bool checking_ = false;
};

}  // namespace Nimb
