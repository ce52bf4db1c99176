/*
 * Runs the game in an SDL window, on screen or offscreen, over an OpenGL ES 3.0 context. Opening
 * creates the window, context and renderer and hooks the engine's screen captures; closing takes
 * them down with the renderer going before its context. Each turn of the frame loop feeds SDL
 * events to the engine's input, steps the game, renders and then swaps. The drawable's size sets
 * the picture, and the picture sets both the engine's screen size and the scale for pointer
 * positions. Captures asked for during a step wait in a queue until that frame's game picture is
 * drawn and before the adverts cover it.
 */
#include "frontend/Window.h"

#include "AudioOutput.h"
#include "Clipboard.h"
#include "Gl.h"
#include "Renderer.h"
#include "frontend/FramePacer.h"
#include "frontend/Rumble.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace frontend {

namespace {

constexpr int kMouseFinger = 0;  // the mouse is touch 0; real fingers count from 1

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

engine::KeyCode KeyFor(SDL_Keycode k) {
    using engine::KeyCode;
    // Works by offset, so both enumerations must keep F1 to F12 in one run: SDLK_F3 is 2 past
    // SDLK_F1 and gives F1 + 2.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        // The keypad's Enter is folded into Return, so the game cannot tell them apart.
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::AndroidBack;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        // SDL's keypad codes lie far above 127 and would miss the character test below, so the
        // digits wanted are named here; keypad 4, for one, ends as None.
        case SDLK_KP_1: return KeyCode::Alpha1;
        case SDLK_KP_2: return KeyCode::Alpha2;
        case SDLK_KP_3: return KeyCode::Alpha3;
        default: break;
    }
    // SDL's code for a character key is its unshifted ASCII value, such as 97 for A, so it
    // converts directly. Keys without a character have codes above this range and give None unless
    // listed above.
    if (k > 0 && k < 128) return engine::KeyFromChar(static_cast<char>(k));
    return KeyCode::None;
}

// A game controller's button as the engine's stand-in for it; None for the rest (the guide button,
// the sticks' clicks, paddles).
engine::KeyCode PadKeyFor(Uint8 button) {
    using engine::KeyCode;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::PadA;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::PadB;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::PadBack;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::PadStart;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::PadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::PadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::PadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::PadRight;
        default: return KeyCode::None;
    }
}

// A controller's axis as the engine reads it (SDL's stick y grows downwards, the engine's upwards);
// false for the right stick, which the game does not use.
bool PadAxisFor(Uint8 axis, Sint16 raw, engine::PadAxis& out, float& value) {
    // SDL's range is lopsided: -32768 / 32767 falls just below -1, so the low end is clamped.
    // Triggers run from 0 to 32767 and come out as 0 to 1.
    value = std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = engine::PadAxis::LeftX; return true;
        // A stick pushed fully up reads -32768, is clamped to -1 and leaves here as 1.
        case SDL_CONTROLLER_AXIS_LEFTY: out = engine::PadAxis::LeftY; value = -value; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = engine::PadAxis::LeftTrigger; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = engine::PadAxis::RightTrigger; return true;
        default: return false;
    }
}

}  // namespace

// What must be remembered from one PollEvents call to the next, plus the hooks installed while the
// window is open. The type is complete only in this source file.
struct Window::InputState {
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> engine finger id
    std::map<SDL_JoystickID, SDL_GameController*> pads;  // the controllers opened for their events
    // True from a left press that began touch 0 until its release; it keeps a move or an end from
    // reaching the engine without a begun touch.
    bool mouseDown = false;
    // The capturer that Open replaced; Close hands it back.
    engine::ScreenCapture::Capturer previousCapturer;
    std::unique_ptr<RumbleInstallation> rumble;  // a window (not offscreen) vibrates through a game controller
    std::unique_ptr<ClipboardInstallation> clipboard;  // copies go to the desktop's clipboard

    // Looks up the engine's id for an SDL finger. Only a finger going down may create one; a move
    // or lift of an unknown finger gets -1 and the caller drops it, as happens after a focus loss
    // has emptied the map.
    int FingerFor(SDL_FingerID id, bool create) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        if (!create) return -1;
        // With ids 1 and 3 held, the search stops at 2. It starts at 1 because 0 belongs to the
        // mouse.
        int next = 1;  // the lowest free id, as phones number fingers
        while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& kv) { return kv.second == next; })) ++next;
        fingers[id] = next;
        return next;
    }
};

// Reads a size such as "1280x720" into 1280 and 720. The outputs are written only on success, so a
// caller's defaults survive bad text.
bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Each number must use up its whole side of the x: "12a x7" stops early and fails, and an
    // empty side or a number too big for an int comes back with an error code.
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size()) return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

// Looks only at the environment and connects to nothing, so a true answer does not promise that a
// window will open. The reason is written only on failure, and `why` may be null.
bool DisplayAvailable(std::string* why) {
    if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
    if (why) *why = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

// An empty path is what the renderer receives when programs are not to be kept.
std::string ProgramCachePath(const WindowOptions& options) {
    if (!options.keepPrograms) return {};
    // Binding the choice to a const reference also keeps a temporary alive to the end of the
    // function.
    const std::string& dir =
        options.programCacheDir.empty() ? engine::Application::persistentDataPath() : options.programCacheDir;
    return (std::filesystem::path(dir) / "gl-programs.cache").string();
}

Window::Window() : input_(std::make_unique<InputState>()) {}

// Defined here because destroying input_ needs the complete InputState.
Window::~Window() { Close(); }

// Opens afresh, closing whatever this object had open before. When it returns false, the parts
// already made have been taken down again.
bool Window::Open(const WindowOptions& options) {
    Close();
    options_ = options;
    framesRendered_ = 0;
    if (options.offscreen) {
        // SDL's hints rather than setenv, which is unsafe while other threads run (the stored
        // settings' writer may by now). The video driver overrides SDL_VIDEODRIVER in the
        // environment; the dummy audio driver gives way to a SDL_AUDIODRIVER set there.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    AudioOutput::FinishClosing();  // a device an earlier window closed in the background
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive as fingers only
    // The mouse arrives as a mouse only, too: PollEvents itself feeds the left button as a touch,
    // and a second finger made by SDL would double it.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL may already be running for someone else. ownsSdl_ is set only when this call started it,
    // and only then does Close shut it down.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::Log::Error("window: SDL video does not start: {}", SDL_GetError());
            return false;
        }
        ownsSdl_ = true;
    }
    // These attributes must be set before the window is created, since SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed the drawable can have more pixels than the window has points, which is
    // why pointer positions are scaled in PollEvents.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen && !options.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (!window_) {
        engine::Log::Error("window: cannot open a {}x{} window: {}", options.width, options.height, SDL_GetError());
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        engine::Log::Error("window: no OpenGL ES 3.0 context: {}", SDL_GetError());
        Close();
        return false;
    }
    if (const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        engine::Device::SetGraphicsDeviceVersion(version);
    // Interval -1 is adaptive sync: a late frame is shown at once instead of waiting for another
    // refresh. Where the driver refuses it, plain sync is tried.
    if (!options.offscreen && options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (options.offscreen || !options.vsync) SDL_GL_SetSwapInterval(0);
    // Needs the context just created to be current.
    renderer_ = std::make_unique<Renderer>(ProgramCachePath(options));
    UpdatePicture();
    if (!options.offscreen) input_->rumble = std::make_unique<RumbleInstallation>();
    input_->clipboard = std::make_unique<ClipboardInstallation>();
    // The capturer only queues the request, because the picture does not exist until the frame is
    // drawn; Render writes it. The lambda holds `this`, so it must not outlive the open window.
    input_->previousCapturer = engine::ScreenCapture::SetCapturer([this](const std::string& path, int superSize) {
        pendingCaptures_.push_back({path, superSize});
        return true;
    });
    CheckGl("opening the window");
    return true;
}

// Works on a window that is fully open, half open or never opened, since each handle is tested
// before it is released and cleared after.
void Window::Close() {
    CloseAudio();
    // Each request still gets its answer, a failure, so nobody is left waiting for the file.
    for (const PendingCapture& c : pendingCaptures_) {  // asked for, never drawn
        engine::Log::Warning("screenshot: the window closed before '{}' was drawn; not written", c.path);
        engine::ScreenCapture::Finished(c.path, false);
    }
    pendingCaptures_.clear();
    if (window_) engine::ScreenCapture::SetCapturer(std::move(input_->previousCapturer));
    input_->previousCapturer = nullptr;
    // The controllers must be closed while SDL still runs.
    for (const auto& [id, pad] : input_->pads) SDL_GameControllerClose(pad);
    input_->pads.clear();
    input_->rumble.reset();
    input_->clipboard.reset();
    // The renderer's GL objects can be deleted only while their context exists, so it goes first,
    // then the context, then the window.
    if (context_) {
        renderer_.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (ownsSdl_) {
        // With a device still closing, the audio subsystem is left to AudioOutput::FinishClosing.
        if (AudioOutput::Closing()) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        else SDL_Quit();
        ownsSdl_ = false;
    }
}

// Returns without waiting for the device; a later AudioOutput::FinishClosing completes the work.
// Does nothing when no audio is open.
void Window::CloseAudio() {
    if (!audio_) return;
    audio_->CloseInBackground();
    audio_.reset();
}

// Plays the engine's mixer, adding the audio system if the engine has none yet. A failed open
// drops the object, so a set audio_ means an open device.
bool Window::OpenAudio(engine::Engine& engine) {
    audio_ = std::make_unique<AudioOutput>();
    if (!audio_->Open(engine.GetOrAddSystem<engine::AudioSystem>().mixer())) {
        audio_.reset();
        return false;
    }
    return true;
}

// Makes the picture a given size instead of the window's own. The override holds only while both
// sides are above 0, so passing 0 for either one turns it off. Called before Open, it takes effect
// when the window opens.
void Window::SetDrawableSize(int w, int h, float pixelsPerPoint) {
    drawableOverrideW_ = std::max(0, w);
    drawableOverrideH_ = std::max(0, h);
    // The comparison is false for NaN as well, which therefore also becomes 1.
    pixelsPerPointOverride_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    if (window_) UpdatePicture();
}

// Clamping would let NaN through, so values that are not finite are caught first and mean the full
// size.
void Window::SetSceneFraction(float fraction) { sceneFraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.05f, 1.0f) : 1.0f; }

// Carries the drawable's size to the picture and on to the engine's screen. To be run after
// anything that may change the size.
void Window::UpdatePicture() {
    if (drawableOverrideW_ > 0 && drawableOverrideH_ > 0) {
        drawableW_ = drawableOverrideW_;
        drawableH_ = drawableOverrideH_;
    } else {
        SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    }
    // Later code divides by or allocates from these sizes, so neither may be 0.
    drawableW_ = std::max(1, drawableW_);
    drawableH_ = std::max(1, drawableH_);
    // The game fills the drawable, whatever its shape: the camera and the interface extend to it.
    Viewport v;
    v.w = drawableW_;
    v.h = drawableH_;
    picture_ = v;
    engine::Screen::SetSize(v.w, v.h);
    // Has to follow the update of drawableW_, from which the ratio is worked out.
    engine::Screen::SetPixelsPerPoint(PixelsPerPoint());
}

// Picture pixels for each window point, taken from the widths: an 800-point window with a
// 1600-pixel drawable gives 2. With an overridden size the caller's own ratio is used.
float Window::PixelsPerPoint() const {
    if (drawableOverrideW_ > 0 && drawableOverrideH_ > 0) return pixelsPerPointOverride_;
    int ww = 1, wh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return static_cast<float>(drawableW_) / static_cast<float>(std::max(1, ww));
}

// The rate of the display the window is on now, or 0 when it cannot be found out.
double Window::RefreshRate() const {
    SDL_DisplayMode mode{};
    if (!window_) return 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::ToggleFullscreen() {
    if (!window_ || options_.offscreen) return;
    // The mask includes SDL_WINDOW_FULLSCREEN's bit, so either kind of fullscreen counts as full.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::Log::Warning("window: cannot change fullscreen: {}", SDL_GetError());
    // Takes the new size at once rather than at the next size event.
    UpdatePicture();
}

// Drains SDL's queue into the engine's input. Returns false once a close was asked for, though the
// events queued behind it are still handled first.
bool Window::PollEvents(engine::Engine& engine) {
    if (!window_) return false;
    auto& in = engine.GetOrAddSystem<engine::InputSystem>();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = static_cast<float>(drawableW_) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(drawableH_) / static_cast<float>(std::max(1, wh));
    // Window points (top-left origin) to picture pixels (bottom-left origin), kept on the picture.
    auto toPicture = [&](float x, float y) {
        // In an 800x600 window with a 1600x1200 drawable and the picture at 0,0, the point (100,
        // 50) becomes x = 200 and y = 1200 - 100 = 1100.
        const float px = x * sx - static_cast<float>(picture_.x);
        const float py = static_cast<float>(picture_.h) - (y * sy - static_cast<float>(picture_.y));
        // A drag can leave the window while the button is held; its position then sticks to the
        // picture's edge.
        return engine::Vec2(std::clamp(px, 0.0f, static_cast<float>(picture_.w)),
                            std::clamp(py, 0.0f, static_cast<float>(picture_.h)));
    };
    // The left mouse button is fed as touch kMouseFinger below; routed as the mouse pointer as well,
    // one press would reach a button twice.
    engine.GetOrAddSystem<engine::EventSystem>().routeMouse = false;
    // The adverts on the screen see the fingers first.
    auto adsPress = [&](int finger, engine::Vec2 p) {
        return renderer_ && renderer_->ads.Press(engine, finger, p, picture_.w, picture_.h);
    };
    auto adsRelease = [&](int finger, engine::Vec2 p) {
        return renderer_ && renderer_->ads.Release(engine, finger, p, picture_.w, picture_.h);
    };
    // While an advert holds a finger, that finger's moves are kept from the game.
    auto adsHold = [&](int finger) { return renderer_ && renderer_->ads.Holds(finger); };
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdatePicture();
                else if (!options_.offscreen && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !engine.paused()) {
                    // Keys and fingers let go while another window has the focus may send no event
                    // here, so everything is released before the pause; otherwise it could stay
                    // held after the return.
                    in.ReleaseAll();
                    // Later events of these fingers now find no id and are ignored until they go
                    // down again.
                    input_->fingers.clear();
                    input_->mouseDown = false;
                    if (renderer_) renderer_->ads.ReleaseAll();
                    engine.SetPaused(true);
                } else if (!options_.offscreen && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && engine.paused()) {
                    engine.SetPaused(false);
                }
                break;
            case SDL_KEYDOWN:
                // The system's auto-repeat is dropped, so holding a key is one press.
                if (e.key.repeat) break;
                // The key is also passed on to the game below.
                if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
                if (auto k = KeyFor(e.key.keysym.sym); k != engine::KeyCode::None) in.PressKey(k);
                break;
            case SDL_KEYUP:
                if (auto k = KeyFor(e.key.keysym.sym); k != engine::KeyCode::None) in.ReleaseKey(k);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // This event's `which` is a device index, while the removal event carries an
                // instance id. The map is therefore keyed by the instance id asked from the opened
                // controller.
                if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(e.cdevice.which))
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                        input_->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = input_->pads.find(e.cdevice.which); it != input_->pads.end()) {
                    SDL_GameControllerClose(it->second);
                    input_->pads.erase(it);
                    // An unplugged controller lets go of everything it held.
                    for (int k = static_cast<int>(engine::KeyCode::PadA); k <= static_cast<int>(engine::KeyCode::PadStickRight); ++k)
                        if (in.GetKey(static_cast<engine::KeyCode>(k))) in.ReleaseKey(static_cast<engine::KeyCode>(k));
                    // An axis has no release of its own; without this a stick pushed at the moment
                    // of unplugging would stay pushed.
                    for (engine::PadAxis a : {engine::PadAxis::LeftX, engine::PadAxis::LeftY, engine::PadAxis::LeftTrigger,
                                              engine::PadAxis::RightTrigger})
                        in.SetPadAxis(a, 0);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto k = PadKeyFor(e.cbutton.button); k != engine::KeyCode::None) {
                    if (e.type == SDL_CONTROLLERBUTTONDOWN)
                        in.PressKey(k);
                    else
                        in.ReleaseKey(k);
                }
                break;
            case SDL_CONTROLLERAXISMOTION: {
                engine::PadAxis axis{};
                float value = 0;
                if (PadAxisFor(e.caxis.axis, e.caxis.value, axis, value)) in.SetPadAxis(axis, value);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const engine::Vec2 p = toPicture(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                // Left is 0 and right is 1; the middle and any extra buttons share 2.
                const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                in.SetMousePosition(p);
                // A press an advert takes (its close control, or anywhere over a full-screen one) never
                // reaches the game, nor does its release.
                if (button == 0 && (e.type == SDL_MOUSEBUTTONDOWN ? adsPress(kMouseFinger, p) : adsRelease(kMouseFinger, p)))
                    break;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    in.PressMouseButton(button);
                    // The left button is both mouse button 0 and touch 0. The flag keeps a second
                    // press from beginning the touch again before it has ended.
                    if (button == 0 && !input_->mouseDown) {
                        in.BeginTouch(kMouseFinger, p);
                        input_->mouseDown = true;
                    }
                } else {
                    in.ReleaseMouseButton(button);
                    if (button == 0 && input_->mouseDown) {
                        in.EndTouch(kMouseFinger, p);
                        input_->mouseDown = false;
                    }
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                const engine::Vec2 p = toPicture(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                in.SetMousePosition(p);
                // A press taken by an advert never set mouseDown, so dragging from it moves no
                // touch.
                if (input_->mouseDown && !adsHold(kMouseFinger)) in.MoveTouch(kMouseFinger, p);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives fingers as fractions of the window, so they are first turned into
                // points: 0.5 across an 800-point window is 400.
                const engine::Vec2 p = toPicture(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
                const int id = input_->FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (e.type == SDL_FINGERDOWN) {
                    if (!adsPress(id, p)) in.BeginTouch(id, p);
                } else if (e.type == SDL_FINGERMOTION) {
                    if (!adsHold(id)) in.MoveTouch(id, p);
                } else {
                    if (!adsRelease(id, p)) in.EndTouch(id, p);
                    // The id is freed whether the advert or the game took the release, and only
                    // after both could use it; the next finger down may get the same one.
                    input_->fingers.erase(e.tfinger.fingerId);
                }
                break;
            }
            default: break;
        }
    }
    return open;
}

// Draws one frame without showing it, so that the picture can still be read before Present.
void Window::Render(engine::Engine& engine) {
    if (!window_ || !renderer_) return;
    // With glCheckFrames at 60, frames 0, 60, 120 and so on are checked. A setting of 0 or less is
    // raised to 1, which checks every frame and avoids a division by zero.
    SetFrameChecked(framesRendered_++ % std::max(1, options_.glCheckFrames) == 0);
    // The picture decides the size; a different one set elsewhere is overwritten before drawing.
    if (engine::Screen::width() != picture_.w || engine::Screen::height() != picture_.h)
        engine::Screen::SetSize(picture_.w, picture_.h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->DrawGame(engine, picture_.x, picture_.y, picture_.w, picture_.h, sceneFraction_);
    // The game's screen capture holds its own picture: no advert (a banner, a house advert) in it.
    if (!pendingCaptures_.empty()) {
        std::vector<PendingCapture> captures;
        // The queue is emptied before any answer goes out, so a capture requested from within an
        // answer waits for the next frame and does not disturb the loop.
        captures.swap(pendingCaptures_);
        const RgbaImage picture = ReadPicture();
        for (const PendingCapture& c : captures)
            engine::ScreenCapture::Finished(c.path, WritePng(c.path, picture, c.superSize, PngTarget::GameFile));
    }
    renderer_->DrawAdverts(engine, picture_.x, picture_.y, picture_.w, picture_.h);
    CheckGlInFrame("the frame");
}

void Window::Present() {
    if (!window_) return;
    SDL_GL_SwapWindow(window_);
    // Offscreen nothing waits for the display: without this the driver queues frames without end.
    if (options_.offscreen) glFinish();
}

void Window::RenderAndPresent(engine::Engine& engine) {
    Render(engine);
    Present();
}

// Reads the picture back as RGBA, 4 bytes a pixel, with the bottom row first as OpenGL delivers
// it; 1280x720 takes 3,686,400 bytes. Call it between Render and Present, because the back
// buffer's content is undefined after a swap. Without a window the image is empty.
RgbaImage Window::ReadPicture() const {
    RgbaImage img;
    if (!window_) return img;
    img.width = picture_.w;
    img.height = picture_.h;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(picture_.x, picture_.y, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    CheckGl("reading the picture");
    return img;
}

int Window::glErrorCount() const { return GlErrorTotal(); }

// These counters read 0 while no renderer exists, before Open and after Close.
std::uint64_t Window::textRenderCount() const { return renderer_ ? renderer_->ui.text().renderCount() : 0; }
// A copy, so the list stays as it was when later frames are drawn.
std::vector<DrawnLabel> Window::drawnLabels() const { return renderer_ ? renderer_->ui.labels() : std::vector<DrawnLabel>{}; }
int Window::programsLoaded() const { return renderer_ ? renderer_->programs.loaded() : 0; }
int Window::programsCompiled() const { return renderer_ ? renderer_->programs.compiled() : 0; }
std::uint64_t Window::shadowPasses() const { return renderer_ ? renderer_->scene.shadowPasses() : 0; }
int Window::sceneDrawCalls() const { return renderer_ ? renderer_->scene.drawCalls() : 0; }

// Opens a window and runs the game until it is closed, the game quits or the frame limit is
// reached; a negative limit means none. Returns 0 on success, 1 when no window could be opened and
// 3 when the screenshot was not written.
int RunWindowed(engine::Engine& engine, const WindowOptions& options, const FrameHook& beforeStep,
                const PausedHook& whilePaused) {
    if (!options.offscreen) {
        std::string why;
        if (!DisplayAvailable(&why)) {
            // Lines on stderr that cannot be written have nowhere else to go; the exit code still tells.
            (void)std::fprintf(stderr,
                               "cafe: %s; run it headless with `cafe --headless`, or draw without a display with "
                               "`cafe --offscreen --frames 120 --screenshot shot.png`\n",
                               why.c_str());
            return 1;
        }
    }
    Window window;
    if (!window.Open(options)) {
        (void)std::fprintf(stderr,
                           "cafe: no window could be opened (see the log above); `cafe --headless` runs without one\n");
        return 1;
    }
    // The audio device opens once the first picture is up (just before the second step): the
    // first frame makes no sound worth waiting for, and opening a real device can take a while.
    bool audioPending = options.audio;

    // A value above 0 is the step for every frame; 0 means the step follows the clock, the default
    // on screen.
    const float fixed = options.fixedDt > 0 ? options.fixedDt : options.offscreen ? 1.0f / 60.0f : 0.0f;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // With no path there is no shot to take, so it counts as done.
    bool shotDone = options.screenshotPath.empty();
    bool shotOk = true;
    long frame = 0;
    // A real window without a swap that waits for the display is held at its refresh rate;
    // offscreen runs go as fast as they can (their time is the fixed step, not the clock).
    FramePacer pacer(window.RefreshRate());
    while (window.PollEvents(engine) && !engine.quitRequested()) {
        if (options.frames >= 0 && frame >= options.frames) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        float dt = fixed > 0 ? fixed : static_cast<float>(static_cast<double>(now - last) / freq);
        last = now;
        // On the clock the first frame has almost no time behind it, so it gets an ordinary 60th
        // of a second.
        if (frame == 0 && fixed <= 0) dt = 1.0f / 60.0f;
        // After a stall of 2 seconds the game moves on by 0.1, not 2. The lower bound keeps the
        // step above zero.
        dt = std::clamp(dt, 1e-4f, 0.1f);
        if (beforeStep) beforeStep(frame);
        if (engine.paused()) {
            // In the background the game is not stepped; the turn still counts towards the limit.
            if (whilePaused) whilePaused(dt);
            ++frame;
            // Passing null leaves the event in the queue for PollEvents. `last` is renewed on
            // paused turns too, so the time away does not pile up into one step.
            if (!options.offscreen) SDL_WaitEventTimeout(nullptr, 100);  // wait for the focus to come back
            continue;
        }
        if (audioPending && frame > 0) {
            // The result is not needed: if no device opens, the game goes on in silence and no
            // second attempt is made.
            window.OpenAudio(engine);
            audioPending = false;
        }
        engine.Step(dt);
        ++frame;
        window.Render(engine);
        // `frame` is already counted up, so with a limit of 120 this is true right after the 120th
        // turn's drawing. The shot is read before the swap and, unlike the game's own captures,
        // includes the adverts.
        if (!shotDone && options.frames >= 0 && frame >= options.frames) {
            shotOk = WritePng(options.screenshotPath, window.ReadPicture());
            shotDone = true;
        }
        window.Present();
        if (!options.offscreen) {
            // Counted from the start of the turn, so time spent waiting in the swap is part of it
            // and the pacer is told about it.
            const double work = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
            const double wait = pacer.AfterFrame(work);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    if (!shotDone) {  // closed before the last frame (or no frame asked for): the picture as it stands
        window.Render(engine);
        shotOk = WritePng(options.screenshotPath, window.ReadPicture());
    }
    // Nothing plays once the game is over: the device closes while the game quits and the window
    // closes, and the process does not wait for its last buffers to drain.
    window.CloseAudio();
    engine.Quit();
    window.Close();
    return shotOk ? 0 : 3;
}

}  // namespace frontend
