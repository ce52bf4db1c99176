// The safe-area module's single instance: one authoring setting.
#pragma once

#include "framework/Singleton.h"

namespace Brelk::Notch {

// NotchManager: single instance. simulateInEditor is an authoring switch the game itself never
// reads (a simulated cut-out on desktop comes from the executable's --safe-area flag instead).
class NotchManager : public Brelk::Singleton<NotchManager> {
public:
    static constexpr const char* kTypeName = "Brelk.Notch.NotchManager";
    bool simulateInEditor = false;
};

}  // namespace Brelk::Notch
