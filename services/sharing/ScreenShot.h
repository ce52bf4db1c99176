// A development aid: a numbered screenshot whenever the X key goes down.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>

// ScreenShot: a scene component (useful with a keyboard only). Each frame in which the X key went
// down it captures the screen, `multiply` times its size, to "screenshots/screenshot<n>.png" in the
// data folder (the folder is made when missing), <n> being the 32-bit hash of the local date and
// time, in decimal, possibly negative. A name already taken gets "_1", "_2", ... before ".png".
class ScreenShot : public engine::Component {
public:
    static constexpr const char* kFolder = "screenshots";

    int multiply = 1;  // the capture's size factor relative to the screen

    // "screenshot" + Hash(_localTicks) + ".png".
    static std::string FileName(std::int64_t _localTicks);
    // The two 32-bit halves of the tick count, exclusive-or'ed.
    static std::int32_t Hash(std::int64_t _localTicks);
    // The local date and time in 100-nanosecond ticks since 0001-01-01.
    static std::int64_t LocalTicksNow();

    // Captures now; returns the path asked for, or "" when the folder cannot be made.
    std::string Capture();
    int CaptureCount() const { return countCaptures; }

protected:
    void Update() override;

private:
    int countCaptures = 0;
};
