/*
 * Holds the table of shots and turns one into a picture by playing a fresh game in an offscreen
 * window. TakeShot fills an in-memory settings store with the shot's progress, sets up language,
 * consent and data path, opens the window, loads the start scene and hands a Stage to the shot's
 * drive. Stage moves the game on a frame at a time; a drive chains its steps and gives up at the
 * first that fails, leaving the reason in Stage::problem. WriteIndex walks the same shots,
 * languages and shapes and builds names with the same FileName, so page and pictures agree.
 */
#include "app/gallery/Gallery.h"

#include "app/runner/Bot.h"
#include "app/runner/InputDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"
#include "progression/shop/ShopManager.h"
#include "screens/CompleteWindow.h"
#include "screens/LeftHand.h"
#include "screens/LoseWindow.h"
#include "scene/MainAds.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "services/ads/AdConsent.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace cafe::gallery {

// The table is a function-local static, so references and pointers into it stay valid for the
// whole process; FindShape and the drawing program's parts rely on that.
const std::vector<Shape>& Shapes() {
    // Phone-sized pictures; each with the cut-out its kind of device has: a status bar's worth on
    // the 9:16 phone and the tablet, a notch and a home bar on the tall phone; and a desktop window
    // sideways (the wide layout, a landscape screen's leaderboard banner).
    static const std::vector<Shape> shapes{
        {"9x16", 405, 720, 24, 0},
        {"9x19.5", 360, 780, 44, 20},
        {"3x4", 540, 720, 22, 0},
        {"16x9", 960, 540, 0, 0},
    };
    return shapes;
}

// Compares the whole name exactly. The pointer is into the static table, so the caller neither
// owns nor frees it; an unknown name gives null.
const Shape* FindShape(const std::string& _name) {
    for (const Shape& s : Shapes())
        if (s.name == _name) return &s;
    return nullptr;
}

// The code goes into file names, the second string is what TakeShot gives the device as its system
// language.
const std::vector<Language>& Languages() {
    static const std::vector<Language> languages{{"ru", "Russian"}, {"en", "English"}};
    return languages;
}

// The "menu_day3" shot in Russian on the 9:16 shape becomes "menu_day3_ru_9x16.png". TakeShot and
// WriteIndex both call this, so a change here moves the pictures and the page's links together.
std::string FileName(const Shot& _shot, const Language& _language, const Shape& _shape) {
    return fmt::format("{}_{}_{}.png", _shot.name, _language.code, _shape.name);
}

// A game being driven to its picture: the engine stepped a frame at a time with the input driver's
// fingers (and the bot's, while it plays) fed before each step.
class Stage {
public:
    // Keeps references only: the engine and the window must outlive the stage. TakeShot declares
    // the stage after both, so it is destroyed first.
    Stage(engine::Engine& _engine, frontend::Window& _window) : engine(_engine), window(_window), input(_engine) {}

    engine::Engine& engine;
    frontend::Window& window;
    InputDriver input;
    // Set only while PlayUntil runs. It is built on `engine` and `input`, so it is declared after
    // them and goes before them.
    std::unique_ptr<Bot> bot;
    bool renderEachFrame = false;  // for what is made from the drawn frame (a shared picture)
    // The first reason a step gave for failing; TakeShot copies it into the result.
    std::string problem;

    // Every wait below is measured by this clock, so Run and RunUntil end only because the steps
    // in Frame move it on.
    double Now() const { return engine.time().unscaledTime; }

    // The order matters: due input first, then the bot's, then the step, so that the game sees
    // both in the same frame; a drawing, if wanted, shows the state after the step. The advert
    // setting is made anew each frame, which also covers a network that appears only later.
    void Frame() {
        // Nobody closes an advert by hand here: each is watched to its end.
        if (engine::AdNetwork* network = engine.FindSystem<engine::AdNetwork>())
            network->settings.viewer = engine::AdNetworkSettings::Viewer::Watch;
        input.FeedDue(Now());
        if (bot) bot->BeforeFrame();
        engine.Step(1.0f / 60.0f);
        if (renderEachFrame) window.Render(engine);
    }
    // Steps whole frames until the time has passed, so Run(0.1) is six frames of 1/60 s. The tiny
    // 1e-9 keeps a rounding error in the summed time from adding one more frame.
    void Run(double _seconds) {
        const double until = Now() + _seconds;
        while (Now() + 1e-9 < until) Frame();
    }
    // Steps until `_done` holds, at most `_limit` seconds; whether it came.
    bool RunUntil(const std::function<bool()>& _done, double _limit) {
        const double until = Now() + _limit;
        // The condition is tested before the clock: one that already holds costs no frame, and one
        // that comes true on the last frame still counts. Running out of time records no problem
        // here; the caller adds its own words through Fail.
        while (!_done()) {
            if (Now() >= until) return false;
            Frame();
        }
        return true;
    }
    // A name that is not found counts as not shown, so this can be asked before the object's scene
    // is loaded.
    bool Shown(const std::string& _name) const {
        const engine::GameObject* go = engine.Find(_name);
        return go && go->activeInHierarchy();
    }
    bool Fail(const std::string& _why) {
        // Only the first reason is kept, since later failures tend to follow from it. The result
        // is always false, so a step can end in `return Fail(...)` or `|| Fail(...)`.
        if (problem.empty()) problem = _why;
        return false;
    }
    // Taps the named button once a finger can reach it (waiting up to a few seconds for it).
    bool Tap(const std::string& _name) {
        if (!RunUntil([&] { return input.CanPress(_name); }, 4.0)) return Fail("cannot press " + _name);
        input.Click(_name);
        // Frames have to pass for the game to act on the click before the caller looks for its
        // effect.
        Run(0.1);
        return true;
    }
    // Comes back as soon as the object is active, which may be before it has finished moving in;
    // the drives therefore add a Run of their own before the picture.
    bool WaitFor(const std::string& _name, double _limit = 6.0) {
        return RunUntil([&] { return Shown(_name); }, _limit) || Fail(_name + " never came up");
    }
    // Looked up afresh at each call rather than kept, because the scene changes on the way into
    // play. It is null while no manager is active, so callers test it.
    GameManager* Game() const { return engine.FindFirstActive<GameManager>(); }
    // Into play: past the loading screen, with the day's first cup on the tray.
    bool ToPlay() {
        return RunUntil([&] {
                   // The manager can be there before its first cup is, so both are waited for.
                   const GameManager* gm = Game();
                   return gm && gm->currentCoffee;
               }, 8.0) ||
               Fail("the day's first cup never came");
    }
    // Starts from a game that has just been loaded. It needs a menu button that can be pressed, or
    // Tap gives up after its four seconds.
    bool ToMenu() {
        if (!ToPlay()) return false;
        Run(1.0);  // the cup settled on the tray
        if (!Tap(MainLayout::kButtonMenu)) return false;
        if (!WaitFor(MainLayout::kMenuScreen)) return false;
        Run(1.5);  // the camera's move and the menu's panels
        return true;
    }
    // Lets the bot play until `_done` holds; then it lets go.
    bool PlayUntil(const std::function<bool()>& _done, double _limit) {
        bot = std::make_unique<Bot>(engine, input, BotOptions{1, 1.0f});
        const bool reached = RunUntil(_done, _limit);
        // The bot goes whether or not the condition came, so later frames carry only the drive's
        // own input. No frame is stepped after this, and the game is left as it was when the
        // condition came true.
        bot.reset();
        return reached;
    }
    // Null is allowed and means "not up", so callers can pass on the pointer of a manager or
    // window that is not there yet.
    bool WindowUp(const engine::GameObject* _window) const { return _window && _window->activeInHierarchy(); }
    // Holds the milk button until the cup is full and the day lost.
    bool LoseWithMilk() {
        input.Down(MainLayout::kUiButtonMilk);
        // The manager is fetched again in every check, and a missing manager or window just means
        // "not lost yet".
        const bool lost = RunUntil([&] {
            const GameManager* gm = Game();
            return WindowUp(gm && gm->loseWindow ? &gm->loseWindow->gameObject() : nullptr);
        }, 30.0);
        // The finger is lifted on a timeout too, so the button is not left held for what follows.
        input.Up(MainLayout::kUiButtonMilk);
        return lost || Fail("a cup of milk alone did not lose the day");
    }
};

namespace {

namespace L = MainLayout;
namespace M = MainLayout::menu;

// Opens something from the menu: goes there, taps `_button`, waits for `_window` and lets it
// settle for `_settle` seconds. A null `_window` leaves out the wait for it.
bool ToMenuAnd(Stage& _s, const char* _button, const char* _window, double _settle) {
    if (!_s.ToMenu() || !_s.Tap(_button)) return false;
    if (_window && !_s.WaitFor(_window)) return false;
    _s.Run(_settle);
    return true;
}

}  // namespace

const std::vector<Shot>& Shots() {
    // Built once, on the first call. The order here is the order in which the shots are drawn and
    // listed in the index.
    static const std::vector<Shot> shots = [] {
        std::vector<Shot> v;
        // Takes the shot by value so that each entry can be written as named fields. A field left
        // out keeps its default from Shot, such as one cup opened and no further stored settings.
        auto add = [&](Shot _s) { v.push_back(std::move(_s)); };
        add({.name = "loading", .day = 1, .money = 0, .caption = "the loading screen, part way",
             .drive = [](Stage& s) {
                 // Eight frames in, the game should still be loading. If the main scene is already
                 // active the picture would show the wrong screen, so the shot fails instead.
                 s.Run(8.0 / 60.0);
                 return s.engine.activeScene().name() != scenes::kMainScene || s.Fail("the loading screen was over at once");
             }});
        add({.name = "consent", .day = 1, .money = 0, .askConsent = true, .caption = "the consent window at a first start",
             .drive = [](Stage& s) {
                 if (!s.WaitFor("window_consent", 8.0)) return false;
                 s.Run(0.8);
                 return true;
             }});
        add({.name = "tutorial", .day = 1, .money = 0, .caption = "day 1: the tutorial's hand over the coffee button",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 s.Run(0.8);
                 return true;
             }});
        // A moment into the bot's pour; the finger stays down for the picture.
        const auto pourAMoment = [](Stage& s) {
            if (!s.ToPlay()) return false;
            const auto pouring = [&] {
                const GameManager* gm = s.Game();
                return gm && (gm->IsTapCoffee() || gm->IsTapMilk() || gm->IsTapSyrup());
            };
            // The time the first pour was seen; below zero means none yet.
            double since = -1;
            const bool poured = s.PlayUntil([&] {
                // A frame without a pour never ends the wait, so the picture is taken with the
                // button down. `since` is not set back between pours: with a first pour at 3.0 s,
                // the wait ends on the first pouring frame after 3.5 s.
                if (!pouring()) return false;
                if (since < 0) since = s.Now();
                return s.Now() - since > 0.5;
            }, 20.0);
            if (!poured) return s.Fail("the bot never poured");
            return true;
        };
        add({.name = "pouring", .day = 3, .money = 150, .furniture = 1, .caption = "a cup being poured", .drive = pourAMoment});
        // Two cups opened makes TakeShot mark item 1 as open, and the stored selection then picks
        // that same item.
        add({.name = "pouring_glass", .day = 6, .money = 300, .furniture = 2, .cupsOpened = 2,
             .stored = {{ShopManager::kSelectedKey, 1}}, .caption = "a cup being poured in the tall glass", .drive = pourAMoment});
        add({.name = "complete", .day = 3, .money = 150, .furniture = 1, .caption = "a cup complete: its score",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 // The complete window is a component, so its game object is what gets tested; the
                 // null checks cover the time before the manager and window exist.
                 if (!s.PlayUntil([&] { return s.WindowUp(s.Game() && s.Game()->completeWindow ? &s.Game()->completeWindow->gameObject() : nullptr); }, 40.0))
                     return s.Fail("no cup was completed");
                 s.Run(1.2);
                 return true;
             }});
        add({.name = "win", .day = 3, .money = 150, .furniture = 1, .caption = "a day won: the result card",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 if (!s.PlayUntil([&] { return s.WindowUp(s.Game() ? s.Game()->winWindow.Get() : nullptr); }, 120.0))
                     return s.Fail("the day was not won");
                 // PlayUntil ends as soon as the window is active; this gives the card time to
                 // come in fully.
                 s.Run(2.8);
                 return true;
             }});
        add({.name = "lose", .day = 3, .money = 150, .furniture = 1, .caption = "a day lost on a cup of milk alone",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 s.Run(0.5);
                 if (!s.LoseWithMilk()) return false;
                 s.Run(3.0);
                 return true;
             }});
        struct MenuDay {
            int day, money, furniture, stickers, cups;
        };
        // With the tutorial, day 1 never reaches the menu (no menu button, the win goes on to day 2): the
        // menu as day 1 would show it is taken with the tutorial switched off.
        add({.name = "menu_day1", .day = 1, .money = 0, .caption = "the menu on day 1 (with the tutorial off: it reaches no menu)",
             .drive = [](Stage& s) {
                 // The tutorial manager is not there from the first frame, so it has to be waited
                 // for. The switch must be off before ToMenu steps the game further into play.
                 if (!s.RunUntil([&] { return s.engine.FindFirstActive<TutorialManager>() != nullptr; }, 8.0))
                     return s.Fail("no tutorial manager");
                 s.engine.FindFirstActive<TutorialManager>()->enableTutorial = false;
                 return s.ToMenu();
             }});
        // The columns are day, money, room pieces, stickers and cups. The day also goes into the
        // name, giving menu_day3, menu_day5 and menu_day30.
        for (const MenuDay d : {MenuDay{3, 150, 1, 0, 1}, MenuDay{5, 420, 3, 2, 2}, MenuDay{30, 12500, 8, 6, 6}})
            add({.name = fmt::format("menu_day{}", d.day), .day = d.day, .money = d.money, .furniture = d.furniture,
                 .stickers = d.stickers, .cupsOpened = d.cups, .caption = fmt::format("the menu on day {}", d.day),
                 .drive = [](Stage& s) { return s.ToMenu(); }});
        add({.name = "menu_all_bought", .day = 40, .money = 999999, .furniture = 99, .stickers = 99, .cupsOpened = 8,
             .caption = "the menu with every room piece and sticker bought",
             .drive = [](Stage& s) { return s.ToMenu(); }});
        add({.name = "view_all_bought", .day = 40, .money = 999999, .furniture = 99, .stickers = 99, .cupsOpened = 8,
             .caption = "the room view with everything bought",
             .drive = [](Stage& s) { return ToMenuAnd(s, M::kButtonView, L::menu::kViewScreen, 1.5); }});
        add({.name = "share", .day = 40, .money = 999999, .furniture = 99, .stickers = 99, .cupsOpened = 8,
             .caption = "the share panel over the room view",
             .drive = [](Stage& s) {
                 if (!ToMenuAnd(s, M::kButtonView, L::menu::kViewScreen, 1.5)) return false;
                 // Must be on before the tap: Tap and WaitFor step frames themselves, and the
                 // shared picture is made from a drawn one.
                 s.renderEachFrame = true;
                 if (!s.Tap("button_share") || !s.WaitFor("window_share")) return false;
                 s.Run(0.6);
                 return true;
             }});
        add({.name = "shop", .day = 6, .money = 5000, .cupsOpened = 3, .caption = "the cup shop",
             .drive = [](Stage& s) { return ToMenuAnd(s, M::kButtonCupShop, M::kCupShopScreen, 2.0); }});
        add({.name = "shop_all_cups", .day = 6, .money = 5000, .cupsOpened = 3, .caption = "the cup shop with \"All cups\" ticked",
             .drive = [](Stage& s) {
                 if (!ToMenuAnd(s, M::kButtonCupShop, M::kCupShopScreen, 2.0) || !s.Tap("button_select_all_cups")) return false;
                 s.Run(0.5);
                 return true;
             }});
        add({.name = "shop_roulette", .day = 6, .money = 5000, .cupsOpened = 3, .caption = "the cup shop's roulette, running",
             .drive = [](Stage& s) {
                 if (!ToMenuAnd(s, M::kButtonCupShop, M::kCupShopScreen, 2.0) || !s.Tap("button_buy_cup")) return false;
                 // Just enough to have the roulette turning; the picture is meant to catch it in
                 // motion, not at its result.
                 s.Run(1.2);
                 return true;
             }});
        add({.name = "settings", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the settings window, the music switched off",
             .drive = [](Stage& s) {
                 if (!ToMenuAnd(s, M::kButtonSettings, M::kSettingsWindow, 0.8) || !s.Tap("button_music")) return false;
                 s.Run(0.3);
                 return true;
             }});
        add({.name = "settings_by_keys", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the settings window reached by keys: the focus ring on the left-hand switch",
             .drive = [](Stage& s) {
                 if (!ToMenuAnd(s, M::kButtonSettings, M::kSettingsWindow, 0.8)) return false;
                 // Each press is held for three frames and released for three, so that the game
                 // sees three separate presses. Three is tied to the order of the controls in the
                 // settings window: adding or moving one above the left-hand switch changes how
                 // many are needed.
                 for (const char* key : {"DownArrow", "DownArrow", "DownArrow"}) {
                     s.input.KeyDown(key);
                     s.Run(0.05);
                     s.input.KeyUp(key);
                     s.Run(0.05);
                 }
                 s.Run(0.3);
                 return true;
             }});
        add({.name = "left_hand", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the left-hand switch on: the order button in the bottom right corner",
             .drive = [](Stage& s) {
                 // Called before the drive steps its first frame and after TakeShot has installed
                 // this shot's store.
                 LeftHand::Set(true);
                 if (!s.ToPlay()) return false;
                 s.Run(1.0);
                 return true;
             }});
        add({.name = "menu_gift", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the menu with the gift button slid in",
             .drive = [](Stage& s) {
                 if (!s.ToMenu()) return false;
                 if (!s.RunUntil([&] { return s.input.CanPress(M::kButtonGift); }, 30.0)) return s.Fail("the gift never came");
                 s.Run(1.0);
                 return true;
             }});
        add({.name = "gift", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the gift window",
             .drive = [](Stage& s) {
                 if (!s.ToMenu()) return false;
                 // The gift button slides in late, so it gets up to 30 seconds here; Tap alone
                 // would give up after four.
                 if (!s.RunUntil([&] { return s.input.CanPress(M::kButtonGift); }, 30.0)) return s.Fail("the gift never came");
                 s.Run(0.6);
                 if (!s.Tap(M::kButtonGift) || !s.WaitFor(M::kGiftWindow)) return false;
                 s.Run(0.8);
                 return true;
             }});
        // With no money, the tap on the room piece brings up the refusal instead of a purchase.
        add({.name = "not_enough_money", .day = 5, .money = 0, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .caption = "the not-enough-money window after a tap on a room piece",
             .drive = [](Stage& s) { return ToMenuAnd(s, M::kButtonImproveFurniture, M::kNotEnoughMoneyWindow, 0.8); }});
        // The player's options: the colour-blind help's symbols and large text (with reduced motion).
        add({.name = "colour_help", .day = 7, .money = 300, .stored = {{"ColourHelp", 1}},
             .caption = "the colour-blind help: a symbol on the target's layers, every bottle and the machine's buttons",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 s.Run(1.0);
                 return true;
             }});
        add({.name = "colour_help_target", .day = 7, .money = 300, .stored = {{"ColourHelp", 1}},
             .caption = "the colour-blind help on the order seen close",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 s.Run(1.0);
                 // Tapping the order brings it up close, which is what sets this picture apart
                 // from "colour_help".
                 if (!s.Tap(MainLayout::kButtonTargetDrink)) return false;
                 s.Run(1.2);
                 return true;
             }});
        add({.name = "large_text_settings", .day = 5, .money = 420, .furniture = 3, .stickers = 2, .cupsOpened = 2,
             .stored = {{"TextSize", 1}, {"ReduceMotion", 1}, {"ColourHelp", 1}},
             .caption = "the settings window with large text",
             .drive = [](Stage& s) { return ToMenuAnd(s, M::kButtonSettings, M::kSettingsWindow, 0.8); }});
        add({.name = "large_text_win", .day = 3, .money = 150, .furniture = 1,
             .stored = {{"TextSize", 1}, {"ReduceMotion", 1}, {"ColourHelp", 1}},
             .caption = "a day won with large text, reduced motion and the help's symbols on the cup icons",
             .drive = [](Stage& s) {
                 if (!s.ToPlay()) return false;
                 if (!s.PlayUntil([&] { return s.WindowUp(s.Game() ? s.Game()->winWindow.Get() : nullptr); }, 120.0))
                     return s.Fail("the day was not won");
                 s.Run(1.0);
                 return true;
             }});
        return v;
    }();
    return shots;
}

// The order is fixed: the store and the process settings come first, because the game reads them
// as it starts, then the window, then the engine.
Taken TakeShot(const Shot& _shot, const Language& _language, const Shape& _shape) {
    Taken taken;
    taken.file = FileName(_shot, _language, _shape);
    auto store = std::make_shared<engine::MemorySettingsStore>();
    const std::string p = scenes::kSaveProject;
    store->SetInt(p + "CurrentLevel", _shot.day);
    // The money has no name of its own: its key is the bare project prefix.
    store->SetInt(p, _shot.money);
    store->SetInt(p + "ImproveFurniture", _shot.furniture);
    store->SetInt(p + "ImproveStikers", _shot.stickers);
    // The count includes cup 0, which gets no key: 3 opened marks items 1 and 2, and the default
    // of 1 marks none.
    for (int id = 1; id < _shot.cupsOpened; ++id) store->SetInt(p + ShopManager::ItemKey(id), 1);
    // Written last, so a key given in `stored` wins over the same key set above.
    for (const auto& [key, value] : _shot.stored) store->SetInt(p + key, value);
    engine::PlayerPrefs::Install(store);
    // One process takes many shots in turn; without this, progress shared from the game before
    // could show up in this one.
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    // What the shot changes of the process's settings, given back at its end.
    const std::string previousLanguage = engine::Device::systemLanguage();
    const bool previousAsk = scenes::AskConsent();
    const std::optional<AdConsent::Answer> previousAnswer = scenes::ConsentAnswerForRun();
    const std::string previousData = engine::Application::persistentDataPath();
    // What the game writes (a shared picture) goes to a scratch folder of this process.
    namespace fs = std::filesystem;
    // The process id keeps drawing processes that run side by side out of each other's folder,
    // which giveBack deletes whole.
    const fs::path scratch = fs::temp_directory_path() / fmt::format("cafe-gallery-{}", ::getpid());
    std::error_code ec;
    fs::create_directories(scratch, ec);
    engine::Application::SetPersistentDataPath(scratch.string());
    // This is a plain lambda, not a guard that runs by itself: every return from here on has to
    // call it first. The error code form of remove_all keeps a failed clean-up from throwing.
    const auto giveBack = [&] {
        engine::Device::SetSystemLanguage(previousLanguage);
        scenes::SetAskConsent(previousAsk, previousAnswer);
        engine::Application::SetPersistentDataPath(previousData);
        fs::remove_all(scratch, ec);
    };
    engine::Device::SetSystemLanguage(_language.system);
    // Asking is on in both cases; an answer given along with it is what keeps the consent window
    // out of the other pictures.
    if (_shot.askConsent) scenes::SetAskConsent(true);
    else scenes::SetAskConsent(true, AdConsent::Answer::Personalised);

    frontend::Window window;
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = _shape.width;
    o.height = _shape.height;
    o.keepPrograms = false;
    if (!window.Open(o)) {
        taken.problem = "no offscreen window";
        giveBack();
        return taken;
    }
    {
        // The inner block ends the stage and then the engine before the window is closed below.
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        // The rectangle's y counts from the bottom. On the 9x19.5 shape it starts at 20 and is 780
        // - 44 - 20 = 716 high, at the full width of 360.
        Brelk::Notch::SimulateSafeArea(engine,
                                       {0, static_cast<float>(_shape.notchBottom), static_cast<float>(_shape.width),
                                        static_cast<float>(_shape.height - _shape.notchTop - _shape.notchBottom)},
                                       _shape.width, _shape.height);
        window.Render(engine);  // the screen at the window's size from the start
        engine.LoadScene(scenes::kStartScene);
        Stage stage(engine, window);
        // A failed drive does not cut things short: the picture is still taken and shows where the
        // game got stuck.
        taken.reached = _shot.drive(stage);
        taken.problem = stage.problem;
        // Drawn without another step, so the picture and its labels show exactly the state the
        // drive left.
        window.Render(engine);
        taken.picture = window.ReadPicture();
        taken.labels = window.drawnLabels();
        engine.Quit();
    }
    window.Close();
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    giveBack();
    return taken;
}

bool WriteIndex(const std::string& _dir) {
    namespace fs = std::filesystem;
    std::ofstream out(fs::path(_dir) / "index.html");
    out << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Cafe: every screen</title>\n"
           "<style>body{background:#2b211b;color:#f7e7d2;font:14px sans-serif;margin:16px}"
           "h2{margin:28px 0 4px}p{margin:0 0 8px;color:#d9c3a5}.row{display:flex;gap:14px;flex-wrap:wrap;align-items:flex-start}"
           "figure{margin:0}figcaption{font-size:12px;margin-top:4px;color:#d9c3a5}"
           "img{display:block;height:390px;border-radius:10px;box-shadow:0 3px 10px #0008}"
           ".missing{width:180px;height:390px;display:flex;align-items:center;justify-content:center;"
           "border:1px dashed #a08060;border-radius:10px;color:#d96}</style></head><body>\n"
           "<h1>Every screen and window</h1>\n";
    for (const Shot& shot : Shots()) {
        out << "<h2>" << shot.name << "</h2><p>" << shot.caption << "</p><div class=\"row\">\n";
        for (const Language& language : Languages())
            for (const Shape& shape : Shapes()) {
                const std::string file = FileName(shot, language, shape);
                out << "<figure>";
                // What counts is the file on disk, not how this run went, so after a run limited
                // to a few shots the pictures from earlier runs still appear.
                if (fs::exists(fs::path(_dir) / file)) out << "<img src=\"" << file << "\" alt=\"" << file << "\">";
                else out << "<div class=\"missing\">not drawn</div>";
                out << "<figcaption>" << file << "</figcaption></figure>\n";
            }
        out << "</div>\n";
    }
    out << "</body></html>\n";
    // Closed before the check so that an error in writing out the last buffered text is noticed
    // too. A file that could not be opened also ends up as false.
    out.close();
    return !out.fail();
}

}  // namespace cafe::gallery
