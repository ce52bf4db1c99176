// The global audio controls: master volume and pause (the game silences sound while an advert shows).
#pragma once

namespace engine {

// AudioListener: a static facade over the current engine's AudioSystem. With no engine, volume()
// reads 1 and pause() false, and the setters log a warning.
class AudioListener {
public:
    static float volume();
    // 0..1; values outside are clamped, a non-number is refused with a warning.
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace engine
