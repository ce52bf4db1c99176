// The audio device of a window: closing the window does not wait for the device to drain, and a
// window opened after it (in the same process) opens a device again and leaves SDL as it found it.
#include "frontend/Window.h"

#include "engine/core/Engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

frontend::WindowOptions Offscreen() {
    frontend::WindowOptions o;
    o.offscreen = true;
    o.keepPrograms = false;
    o.width = 270;
    o.height = 480;
    return o;
}

TEST(FrontendAudio, EachWindowOpensTheDeviceAgainWhileTheLastOneStillDrains) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::Engine engine;
        frontend::Window window;
        ASSERT_TRUE(window.Open(Offscreen()));
        ASSERT_TRUE(window.OpenAudio(engine));
        engine.Step(1.0f / 60.0f);
        window.Render(engine);
        window.Present();
        window.Close();
        // The window's part of SDL is shut down at once; the audio part is left to the device's
        // closing.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    // The next window waits for that close and shuts the audio down before it starts: nothing of
    // SDL is left running once it has closed in turn.
    {
        frontend::Window window;
        ASSERT_TRUE(window.Open(Offscreen()));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        window.Close();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

}  // namespace
