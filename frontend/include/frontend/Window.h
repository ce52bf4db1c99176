// The game's window: an SDL2 window with an OpenGL ES 3 context that shows an engine's scenes,
// plays its sounds and feeds it touches and keys.
#pragma once

#include "frontend/Capture.h"
#include "frontend/DrawnLabel.h"

#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace frontend {

// How the window is opened and how long it runs.
struct WindowOptions {
    std::string title = "Cafe";
    int width = 540;   // window size in pixels (the game fills any shape)
    int height = 960;
    bool offscreen = false;   // SDL's offscreen video driver over EGL: no display needed
    bool fullscreen = false;  // start in desktop fullscreen (F11 toggles)
    bool vsync = true;        // ignored offscreen
    bool audio = true;        // open an audio device (none or failing: the game runs silent)
    long frames = -1;         // stop after this many frames; -1: until the window is closed
    // Frame time handed to Engine::Step; 0 measures real time (clamped to 0.1 s). Offscreen runs
    // default to 1/60 s when this is 0, so that they are reproducible.
    float fixedDt = 0;
    std::string screenshotPath;  // a PNG of the last frame is written here when the run ends
    // Linked GL programs are kept in a file between runs, so that later starts skip compiling
    // them: "gl-programs.cache" in this folder, or in Application::persistentDataPath() when it is
    // empty. A damaged or stale file is logged and rewritten. false keeps no file.
    bool keepPrograms = true;
    std::string programCacheDir;
    // Every this many frames the drawing is checked for GL errors (1: every frame). A browser's
    // check waits for its GPU process to finish the frame before (see CheckGlInFrame), so the page
    // checks seldom; an error is still reported, by the next checked frame.
    int glCheckFrames = 1;
};

// The program cache file the options name ("" when keepPrograms is off).
std::string ProgramCachePath(const WindowOptions& options);

// Parses "WxH" (e.g. "540x960") into positive sizes up to 8192; false (and no change) otherwise.
bool ParseSize(std::string_view text, int& width, int& height);

// Whether a display can be reached for a real window. Without one, `why` says what is missing.
bool DisplayAvailable(std::string* why);

class Renderer;
class AudioOutput;

// Window: owns the SDL window, its GL context, the renderer's GPU resources and the audio device.
// Borrows the engine for the calls that take it. One per process (SDL is process-wide); main thread.
// While open it is the engine's screen capturer and sets engine::Screen to the picture's size.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and the context; false with a log line when either cannot be made.
    bool Open(const WindowOptions& options);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    // Opens the audio device and starts pulling the engine's mixer; false (game silent) when none.
    bool OpenAudio(engine::Engine& engine);
    // Closes the audio device without waiting for it to drain (AudioOutput::CloseInBackground);
    // Close() does the same with a device still open.
    void CloseAudio();

    // Handles pending window events: input is fed to the engine, focus changes pause and resume
    // it, F11 toggles fullscreen. Returns false once the window has been closed.
    bool PollEvents(engine::Engine& engine);

    // Draws the engine's cameras and interface into the back buffer, writes requested captures,
    // then presents it.
    void RenderAndPresent(engine::Engine& engine);
    // Draws without presenting (tests read the pixels afterwards).
    void Render(engine::Engine& engine);
    void Present();

    // The picture's pixels as last drawn (read from the back buffer).
    RgbaImage ReadPicture() const;

    // Number of GL errors seen (each one is also logged).
    int glErrorCount() const;
    // How many labels the text cache has rendered with SDL_ttf so far (it renders each once).
    std::uint64_t textRenderCount() const;
    // The labels the last Render set and where (empty before the first).
    std::vector<DrawnLabel> drawnLabels() const;
    // Programs taken from the program cache file, and compiled from source, since Open.
    int programsLoaded() const;
    int programsCompiled() const;
    // Depth passes drawn into the main light's shadow map since Open (it is drawn again only when a
    // caster or the light changed), and the scene's draw calls in the last frame.
    std::uint64_t shadowPasses() const;
    int sceneDrawCalls() const;
    // The refresh rate of the display the window is on, in Hz; 0 when unknown.
    double RefreshRate() const;
    int pictureWidth() const { return picture_.w; }
    int pictureHeight() const { return picture_.h; }
    // For an owner that sizes the backing store itself (the browser page's render scale, which SDL
    // neither reports nor knows): the drawable is w x h pixels from now on, whatever SDL says, and
    // the picture fills it, with `pixelsPerPoint` drawable pixels per point (a CSS pixel). 0 x 0
    // goes back to SDL's size.
    void SetDrawableSize(int w, int h, float pixelsPerPoint = 1.0f);
    // The 3D scene drawn at this fraction (0 to 1) of the picture's width and height and stretched
    // over it, the interface over that at the picture's own pixels: an owner short of time lowers
    // the scene's cost alone (it follows the pixels) and keeps the text sharp. 1 (the default)
    // draws the scene straight into the picture.
    void SetSceneFraction(float fraction);
    float sceneFraction() const { return sceneFraction_; }

private:
    struct Viewport {
        int x = 0, y = 0, w = 1, h = 1;
    };
    void UpdatePicture();
    void ToggleFullscreen();
    float PixelsPerPoint() const;

    WindowOptions options_;
    ::SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Viewport picture_;
    int drawableW_ = 1, drawableH_ = 1;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioOutput> audio_;
    int drawableOverrideW_ = 0, drawableOverrideH_ = 0;  // SetDrawableSize's, 0: SDL's
    float pixelsPerPointOverride_ = 1.0f;
    float sceneFraction_ = 1.0f;
    struct PendingCapture {
        std::string path;
        int superSize = 1;
    };
    std::vector<PendingCapture> pendingCaptures_;  // asked for this frame, written once it is drawn
    bool ownsSdl_ = false;
    long framesRendered_ = 0;
    struct InputState;
    std::unique_ptr<InputState> input_;
};

// Called at the start of each turn of the loop with the number of the turn (from 0): the place to
// feed scripted input or to ask the engine to quit. A turn steps the engine unless it is paused
// once the hook has run.
using FrameHook = std::function<void(long frame)>;
// Called for a turn in which the engine is paused (the focus is away), with the turn's length in
// seconds: the fixed frame time offscreen, the time waited for the focus in a window.
using PausedHook = std::function<void(float seconds)>;

// The whole windowed (or offscreen) run: opens the window, steps and draws the engine until the
// window is closed, the engine asks to quit or options.frames turns have run (paused ones count: a
// run with a frame limit always ends), writes the screenshot, then calls engine.Quit() (which
// commits the stored settings) and closes everything. Offscreen nothing outside brings the focus
// back, so paused turns do not wait. The audio device (options.audio) is opened after the first
// frame has been presented.
// Returns 0 on success, 1 when no window could be opened (a one-line message says why and how to
// run headless), 3 when the screenshot could not be written.
int RunWindowed(engine::Engine& engine, const WindowOptions& options, const FrameHook& beforeStep = {},
                const PausedHook& whilePaused = {});

}  // namespace frontend
