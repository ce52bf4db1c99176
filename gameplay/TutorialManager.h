// The tutorial of the first levels. This is a stand-in that only reports each call to the event
// trace (type "seam"): no cup is a tutorial cup and there is no hand.
#pragma once

#include "framework/Singleton.h"

// TutorialManager: stand-in single instance; owns nothing.
class TutorialManager : public Brelk::Singleton<TutorialManager> {
public:
    // True when the tutorial has itself built the target of this cup; the stand-in always says false.
    bool CheckTutorialCup(int _level, int _sublevel);
    void UpdateHandPosition();
    void UpdateHandShow(bool _show);
};
