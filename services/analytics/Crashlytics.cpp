/*
 * Waits for the analytics start signal, whose handler runs Init; Init sends one test report and
 * opens the gate that lets Update's timer send more.
 */
#include "services/analytics/Crashlytics.h"

#include "services/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/platform/CrashReports.h"

namespace Nimb {

void Crashlytics::OnEnable() {
    if (subscription_ != 0) return;
    // The handler holds a Ref and checks it, so a signal raised after the component is gone does
    // nothing.
    engine::Ref<Crashlytics> self(this);
    subscription_ = Analytics::OnAnalyticsInit().Subscribe([self] {
        if (Crashlytics* c = self.Get()) c->Init();
    });
}

void Crashlytics::OnDisable() {
    if (subscription_ == 0) return;
    Analytics::OnAnalyticsInit().Unsubscribe(subscription_);
    subscription_ = 0;
}

void Crashlytics::Init() {
    const Analytics* module = Analytics::Instance();
    // Copied only here, so a later change of the module's flag goes unnoticed.
    debug = module && module->debug;
    engine::CrashReporter::Current().TakeDefaultApp();
    isInit = true;
    RaiseTestException();
}

void Crashlytics::Update() {
    if (!isInit || !debug) return;
    // With a delay of 0 or less this never holds, and each debug frame reports.
    if (currentTimer < static_cast<float>(delayBetweenExceptions)) {
        currentTimer += engine().time().unscaledDeltaTime;
        return;
    }
    currentTimer = 0;
    RaiseTestException();
}

void Crashlytics::RaiseTestException() {
    try {
        throw TestException(kTestMessage);
    } catch (const TestException& e) {
        engine::CrashReporter::Current().RecordTestReport("Nimb.TestException", e.what());
    }
}

}  // namespace Nimb
