// The vibration manager. This is a stand-in that only reports each call to the event trace
// (type "seam"); it vibrates nothing.
#pragma once

#include "framework/Singleton.h"

namespace Brelk::Vibrate {

// VibrateManager: stand-in single instance; owns nothing.
class VibrateManager : public Brelk::Singleton<VibrateManager> {
public:
    static void VibratePop();

    void VibratePopLocal();
};

}  // namespace Brelk::Vibrate
