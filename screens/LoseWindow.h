// The window shown for a failed cup. This is a stand-in: the round controller only shows it through the
// UI manager and reaches its result animation; it has no operations of its own yet.
#pragma once

#include "engine/core/Component.h"

// LoseWindow: stand-in scene component on the window's object; owns nothing.
class LoseWindow : public engine::Component {};
