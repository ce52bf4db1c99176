// The crash reporter's companion: once analytics has started it takes the reporter's default app and
// sends a test exception; while the analytics module's `debug` is set, one more every
// `delayBetweenExceptions` seconds of real time. A test exception is caught where it is raised and
// handed to the reporter as a non-fatal report: it never ends the game.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Nimb {

// The exception the companion raises to check that reports arrive.
class TestException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Crashlytics : public engine::Component {
public:
    static constexpr const char* kTestMessage = "Test exception please ignore!";

    std::int32_t delayBetweenExceptions = 60;
    float currentTimer = 0;
    bool isInit = false;
    bool debug = false;

    void Init();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void RaiseTestException();
    engine::SubscriptionId subscription_ = 0;
};

}  // namespace Nimb
