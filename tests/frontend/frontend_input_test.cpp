// What a person does with the window's mouse reaches the game as one pointer: a click on a button is
// one click, a press held and released is one press and one release.
#include "frontend/Window.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <SDL.h>
#include <gtest/gtest.h>


namespace {

// Queues a left button event as SDL itself would, so the test goes through the window's own event
// handling instead of calling the input code directly. The position is in window coordinates,
// which in SDL count y downwards from the top. The assertion returns only from this helper, so the
// calling test carries on after a failure here.
void PushMouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    // Mouse 0 is an ordinary mouse; SDL marks the mouse events it makes out of touches with
    // SDL_TOUCH_MOUSEID instead.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // SDL_PushEvent returns 1 only when the event was queued: 0 means a filter dropped it and a
    // negative value is an error, so both fail here.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(FrontendInput, OneMouseClickIsOneClickOfTheButtonUnderIt) {
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.keepPrograms = false;
    o.width = 270;
    o.height = 480;
    frontend::Window window;
    ASSERT_TRUE(window.Open(o));

    engine::Engine engine;
    engine::GameObject* root = engine.CreateObject("ui");
    root->AddComponent<engine::Canvas>();
    engine::GameObject* b = engine::CreateUIObject(engine, "button", root);
    // Anchors at opposite corners with no extra size stretch the button over its whole parent, so
    // a click in the middle of the window lands on it.
    b->GetComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
    b->GetComponent<engine::RectTransform>()->SetSizeDelta({0, 0});
    auto* image = b->AddComponent<engine::Image>();
    auto* button = b->AddComponent<engine::Button>();
    button->targetGraphic = image;
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    engine.Step(1.0f / 60.0f);

    // The centre of the 270 by 480 window: 135 is half the width and 240 half the height, so the
    // point is the same whether y is counted from the top or the bottom.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 135, 240);
    ASSERT_TRUE(window.PollEvents(engine));
    engine.Step(1.0f / 60.0f);
    // The release is queued only after the press has been polled and stepped, so the game runs a
    // frame with the button held between the two.
    PushMouseButton(SDL_MOUSEBUTTONUP, 135, 240);
    ASSERT_TRUE(window.PollEvents(engine));
    engine.Step(1.0f / 60.0f);
    // One more step with no new event: a second click delivered a frame late would raise the count
    // to 2 and fail the check below.
    engine.Step(1.0f / 60.0f);

    EXPECT_EQ(clicks, 1);
    window.Close();
}

// The keys a person presses to go back, on a desktop and on a phone, reach the game by name.
TEST(FrontendInput, BackKeysReachTheGame) {
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.keepPrograms = false;
    o.width = 270;
    o.height = 480;
    frontend::Window window;
    ASSERT_TRUE(window.Open(o));
    engine::Engine engine;
    engine.Step(1.0f / 60.0f);
    const struct {
        SDL_Keycode sdl;
        engine::KeyCode key;
    } cases[] = {{SDLK_ESCAPE, engine::KeyCode::Escape}, {SDLK_AC_BACK, engine::KeyCode::AndroidBack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::KeyName(c.key));
        // Down comes before up, so the release is that of a key the previous pass left pressed.
        for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
            SDL_Event e{};
            e.type = type;
            e.key.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = c.sdl;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(window.PollEvents(engine));
            // Each event gets its own poll and exactly one step before the query, because a key
            // going down or up is asked about as a change in that frame, not as a lasting state.
            engine.Step(1.0f / 60.0f);
            const bool seen = type == SDL_KEYDOWN ? engine::Input::GetKeyDown(c.key) : engine::Input::GetKeyUp(c.key);
            EXPECT_TRUE(seen) << (type == SDL_KEYDOWN ? "down" : "up");
        }
    }
    window.Close();
}

// A game controller's events reach the game as its stand-ins: buttons by name, the left stick's y
// turned to grow upwards, the triggers as buttons once pulled half way.
TEST(FrontendInput, ControllerEventsReachTheGameAsTheirStandIns) {
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.keepPrograms = false;
    o.width = 270;
    o.height = 480;
    frontend::Window window;
    ASSERT_TRUE(window.Open(o));
    engine::Engine engine;
    engine.Step(1.0f / 60.0f);
    const struct {
        Uint8 button;
        engine::KeyCode key;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_A, engine::KeyCode::PadA}, {SDL_CONTROLLER_BUTTON_B, engine::KeyCode::PadB},
                   {SDL_CONTROLLER_BUTTON_Y, engine::KeyCode::PadY}, {SDL_CONTROLLER_BUTTON_START, engine::KeyCode::PadStart},
                   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, engine::KeyCode::PadLeft},
                   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, engine::KeyCode::PadRightShoulder}};
    for (const auto& c : buttons) {
        SCOPED_TRACE(engine::KeyName(c.key));
        for (Uint32 type : {Uint32{SDL_CONTROLLERBUTTONDOWN}, Uint32{SDL_CONTROLLERBUTTONUP}}) {
            // The event is put straight into SDL's queue, so no controller has to be attached; the
            // fields left at zero include the controller's id.
            SDL_Event e{};
            e.type = type;
            e.cbutton.type = type;
            e.cbutton.button = c.button;
            e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(window.PollEvents(engine));
            engine.Step(1.0f / 60.0f);
            EXPECT_TRUE(type == SDL_CONTROLLERBUTTONDOWN ? engine::Input::GetKeyDown(c.key) : engine::Input::GetKeyUp(c.key));
        }
    }
    // SDL's stick y grows downwards, so a stick pushed fully away reads -32768. That value has no
    // positive counterpart in Sint16 (the largest is 32767), so turning the axis round needs a
    // wider type.
    const struct {
        Uint8 axis;
        Sint16 value;
        engine::KeyCode held;
    } axes[] = {{SDL_CONTROLLER_AXIS_LEFTY, -32768, engine::KeyCode::PadStickUp},  // pushed away: up
                {SDL_CONTROLLER_AXIS_LEFTX, 30000, engine::KeyCode::PadStickRight},
                {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, engine::KeyCode::PadRightTrigger}};
    // No axis is brought back to rest between passes: when the stick's x goes to 30000, about 0.92
    // of its range, its y is still fully up, and right must be reported all the same.
    for (const auto& c : axes) {
        SCOPED_TRACE(engine::KeyName(c.held));
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = c.axis;
        e.caxis.value = c.value;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        ASSERT_TRUE(window.PollEvents(engine));
        engine.Step(1.0f / 60.0f);
        EXPECT_TRUE(engine::Input::GetKey(c.held));
    }
    window.Close();
}

}  // namespace
