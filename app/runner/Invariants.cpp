/*
 * Watches a running game and keeps the first broken rule it finds, with its frame and time.
 * AfterFrame is called once a frame has been stepped and runs the checks in a fixed order: money,
 * level, stored values, windows, time and volume, the cup being poured, then the extra checks.
 * Several checks compare the frame with what earlier ones left in the members, so they need to see
 * the frames in sequence. Timed checks report a state only after it has lasted a while, which
 * leaves room for fades, animations and adverts. After a failure AfterFrame does nothing more.
 */
#include "app/runner/Invariants.h"

#include "framework/ui/FingerReach.h"
#include "app/runner/GameLookup.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "framework/audio/AudioManager.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "screens/TurnPhonePrompt.h"
#include "engine/render/Camera.h"
#include "progression/improvements/SpawnerImprovementObjects.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cafe {

// Keeps the first failure, so a later check in the same frame cannot replace it. The frame and
// time come from members that AfterFrame sets before any check runs.
void InvariantChecker::Fail(const std::string& invariant, std::string detail) {
    if (failure_) return;
    failure_ = InvariantFailure{invariant, std::move(detail), frame_, now_};
}

void InvariantChecker::AfterFrame(engine::Engine& engine, double stepSeconds, double now) {
    if (failure_) return;
    frame_ = engine.time().frameCount;
    now_ = now;
    // The step is measured in wall-clock time, so this catches a slow frame whatever time the game
    // itself advanced.
    if (stepSeconds > kMaxFrameSeconds)
        Fail("frame-time", fmt::format("one frame took {:.2f} s of wall clock (at most {} s)", stepSeconds, kMaxFrameSeconds));
    CheckMoney(engine);
    CheckLevel(engine);
    CheckStored(engine);
    CheckWindows(engine, now);
    CheckTimeAndVolume(engine);
    CheckCupShown(engine);
    // Extra checks return a message when their rule is broken, and the failure is filed under the
    // name they were added with.
    for (auto& [name, check] : extra_) {
        if (failure_) break;
        if (auto seen = check(engine)) Fail(name, *seen);
    }
}

void InvariantChecker::CheckMoney(engine::Engine& engine) {
    auto* currency = engine.FindFirstActive<Brelk::Currency::CurrencyManager>();
    Brelk::Currency::Currency* money = currency ? currency->MoneyLocal() : nullptr;
    // With no Currency around, for instance between scenes, the last amount is kept, so the next
    // Currency is still compared with it.
    if (!money) return;
    const int value = money->Value();
    if (value < 0) Fail("money-range", fmt::format("the money is {}", value));
    // A different object means that the money was read afresh. If the last one ended at 120 and
    // the new one starts at 100, an amount was lost on the way. The same object may change its
    // value freely, as long as it is not negative.
    if (money != currency_.Get()) {
        // A new Currency reads the stored amount: it must be the one the last Currency left.
        if (lastMoney_ && value != *lastMoney_)
            Fail("money-currency", fmt::format("a new Currency starts at {}, the last one ended at {}", value, *lastMoney_));
        currency_ = money;
    }
    lastMoney_ = value;
}

void InvariantChecker::CheckLevel(engine::Engine& engine) {
    // Must be read before FindGameManager, which may replace the cached controller; the two
    // pointers tell a new controller from the same one moving on.
    GameManager* previous = gm_.Get();
    GameManager* gm = FindGameManager(engine, gm_);
    if (!gm || !gm->LevelRead()) return;
    const int level = gm->IndexCurrentLevel();
    if (level < 1) Fail("level-by-win", fmt::format("the level is {}", level));
    // A new controller must start at the level last seen. The same controller may only rise by
    // one, as from 4 to 5, and only with the day's cups passed.
    if (lastLevel_ && level != *lastLevel_) {
        if (gm != previous) {
            Fail("level-by-win", fmt::format("a new round controller starts at level {}, the last one was at {}", level, *lastLevel_));
        } else if (level < *lastLevel_) {
            Fail("level-by-win", fmt::format("the level fell from {} to {}", *lastLevel_, level));
        } else if (level != *lastLevel_ + 1) {
            Fail("level-by-win", fmt::format("the level rose from {} to {} in one frame", *lastLevel_, level));
        } else {
            // A win leaves the day's results in place until the next day starts.
            const int cups = std::clamp(gm->countSublevelsInLevel, 1, GameManager::kMaxSublevels);
            // All cups of the finished day must reach the pass mark: with three cups at 90, 85 and
            // 60 percent and a mark of 70, cup 3 is named. The second bound keeps the index inside
            // the results when fewer are held than the day has cups.
            for (int i = 0; i < cups && i < static_cast<int>(gm->completedLevelsData.size()); ++i) {
                const int percent = gm->completedLevelsData[static_cast<size_t>(i)].percent;
                if (percent < gm->percentForComplete) {
                    Fail("level-by-win", fmt::format("the level rose from {} to {} with cup {} of the day at {} %",
                                                     *lastLevel_, level, i + 1, percent));
                    break;
                }
            }
        }
    }
    lastLevel_ = level;
}

// Accepts a value when game and store agree, or when both are still exactly as first seen under
// this key. If the store began with nothing and the game with level 1, that pair passes until one
// side changes; level 2 with still nothing stored then fails. The first sight of a key therefore
// cannot fail.
void InvariantChecker::Compare(const std::string& what, const std::string& storedKey, int game) {
    const std::optional<std::int32_t> stored = engine::PlayerPrefs::Store().GetInt(storedKey);
    auto [it, added] = first_.try_emplace(storedKey, FirstSeen{stored, game});
    if (stored && *stored == game) return;
    if (stored == it->second.stored && game == it->second.game) return;  // as read at the start
    Fail("stored-values", fmt::format("{}: the game has {}, the store {} ({})", what, game,
                                      stored ? std::to_string(*stored) : std::string("nothing"), storedKey));
}

void InvariantChecker::CheckStored(engine::Engine& engine) {
    if (failure_) return;
    // While saving is banned the game's values may move ahead of the store, so a difference would
    // mean nothing.
    if (Brelk::Save::SaveManager::isBanSaveRuntime) return;
    engine::SettingsStore& store = engine::PlayerPrefs::Store();
    // The qualified call below bypasses the virtual override and asks the base class alone, so
    // writes already handed to the writer thread do not count as pending.
    bool pending = store.HasPendingWrites();
    // A writer thread commits the frame's writes after the frame: handed over to it is committed as
    // far as this frame can tell (the store reports a failed commit through its save state).
    if (auto* sqlite = dynamic_cast<engine::SqliteSettingsStore*>(&store); sqlite && sqlite->writerThread())
        pending = sqlite->OverlaySettingsStore::HasPendingWrites();
    // With writes pending the store may rightly differ from the game, so no values are compared.
    // The one thing checked is that the store does not still claim to be saving.
    if (pending) {
        // The frame's commit has run: what it left is a failure the store must own up to.
        if (store.saveState() == engine::SettingsStore::SaveState::Saving)
            Fail("stored-values", "writes are left pending after the frame's commit, and the store reports no failure");
        return;
    }
    const std::string prefix = Brelk::Save::SaveManager::GetKeyProject();
    if (auto* currency = engine.FindFirstActive<Brelk::Currency::CurrencyManager>())
        if (Brelk::Currency::Currency* money = currency->MoneyLocal())
            Compare("money", prefix + money->SaveKey(), money->Value());
    if (GameManager* gm = FindGameManager(engine, gm_); gm && gm->LevelRead())
        Compare("level", prefix + "CurrentLevel", gm->IndexCurrentLevel());
    engine.ForEachActive<SpawnerImprovementObjects>([&](SpawnerImprovementObjects& line) {
        Compare("room line " + line.key, prefix + line.SaveKey(), line.Level());
    });
    if (auto* audio = engine.FindFirstActive<Brelk::Audio::AudioManager>()) {
        // The game holds booleans and the store integers, so on is compared as 1 and off as 0.
        Compare("sound", prefix + "Sound", audio->soundState ? 1 : 0);
        Compare("music", prefix + "Music", audio->musicState ? 1 : 0);
    }
    // A money difference is filed under the same name as the one CheckMoney reports. The test
    // relies on Compare starting its detail with the label "money" passed above; changing that
    // label breaks it.
    if (failure_ && failure_->invariant == "stored-values" && failure_->detail.starts_with("money"))
        failure_->invariant = "money-currency";
}

// Checks the stack itself on every frame, but what is displayed only after a second without a
// change of screen, a change of stack or a fade. The back of the stack is the top window.
void InvariantChecker::CheckWindows(engine::Engine& engine, double /*runTime*/) {
    if (failure_) return;
    // Quiet is counted in frames stepped: time without the focus lets no fade end.
    const double now = engine.time().unscaledTime;
    auto* ui = engine.FindFirstActive<Brelk::UI::UIManager>();
    if (!ui) return;
    const auto& stack = ui->WindowStack();
    for (size_t i = 0; i < stack.size(); ++i) {
        engine::GameObject* w = stack[i].Get();
        if (!w) return Fail("windows", fmt::format("window {} of {} in the stack is destroyed", i + 1, stack.size()));
        for (size_t j = i + 1; j < stack.size(); ++j)
            if (stack[j].Get() == w)
                return Fail("windows", fmt::format("'{}' is in the window stack twice (stack of {})", w->Name(), stack.size()));
    }
    engine::GameObject* screen = ui->CurrentScreen();
    bool changed = screen != lastScreen_.Get() || stack.size() != lastStack_.size();
    // Runs only when the sizes are equal, because a difference has already set changed, so the
    // index is valid in both stacks.
    for (size_t i = 0; !changed && i < stack.size(); ++i) changed = stack[i].Get() != lastStack_[i].Get();
    const auto* fades = ui->gameObject().GetComponent<Brelk::UI::UIDefaultAnimation>();
    if (changed || (fades && fades->ProcessCount() > 0)) {
        // Any change or running fade restarts the quiet time. If the last one was seen at 10.0,
        // the checks below begin at 11.0.
        quietSince_ = now;
        lastScreen_ = screen;
        lastStack_ = stack;
        return;
    }
    if (now - quietSince_ < 1.0) return;
    if (screen && !screen->activeInHierarchy())
        return Fail("windows", fmt::format("the current screen '{}' is not active, with no fade running", screen->Name()));
    engine::GameObject* top = stack.empty() ? nullptr : stack.back().Get();
    if (top && !top->activeInHierarchy())
        return Fail("windows", fmt::format("the top window '{}' is not active, with no fade running", top->Name()));
    // The picture is checked on the shapes a player sees it in: the window and the browser fill any
    // screen; upright, phones run from 3:4 to 9:21; sideways a phone shows only the picture asking to
    // turn it, a desktop window the game. Screens under 240 pixels a side or narrower than 9:24 are
    // checked for the rest only.
    const int sw = engine::Screen::width(), sh = engine::Screen::height();
    // 9:24 is 0.375, and the small margin keeps rounding from excluding that exact shape: 360x960
    // is checked, 360x1000 at 0.36 is not.
    if (sw < 240 || sh < 240 || static_cast<float>(sw) / static_cast<float>(sh) < 9.0f / 24.0f - 1e-3f) return;
    if (TurnPhonePrompt::WantedNow()) return CheckTurnPhoneShown(engine);
    if (top) CheckWindowShown(engine, *top, ui->blackoutWindows.Get());
    // A full-screen advert is over everything a window shows, by design.
    if (auto* network = engine.FindSystem<engine::AdNetwork>())
        for (const engine::PresentedAd& ad : network->OnScreen())
            if (ad.format != engine::AdFormat::Banner) return;
    // With a window open its buttons are the ones tested, not those of the screen behind it. A
    // failure from CheckWindowShown ends the matter here.
    if (engine::GameObject* holder = top ? top : screen; holder && holder->activeInHierarchy() && !failure_)
        CheckButtonsPressable(engine, *holder, top != nullptr);
}

namespace {

// An object counts as within itself, and a null inner gives false, so the result of a hit test
// that found no element can be passed in directly.
bool Within(const engine::GameObject* inner, const engine::GameObject& outer) {
    for (const engine::GameObject* o = inner; o; o = o->parent())
        if (o == &outer) return true;
    return false;
}

}  // namespace

void InvariantChecker::CheckWindowShown(engine::Engine& engine, const engine::GameObject& top, const engine::GameObject* blackout) {
    const float alpha = engine::CanvasGroup::Effective(top).alpha;
    if (alpha < 0.99f) return Fail("window-shown", fmt::format("the top window '{}' is at alpha {:.2f}, with no fade running", top.Name(), alpha));
    const auto* rect = top.GetComponent<engine::RectTransform>();
    const engine::Rect r = rect ? rect->PixelRect() : engine::Rect{};
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // Fails only when the rectangle lies wholly outside the screen; a window that is partly cut
    // off passes. An object without a RectTransform skips this test.
    if (rect && (r.xMax() <= 0 || r.yMax() <= 0 || r.xMin() >= w || r.yMin() >= h))
        return Fail("window-shown", fmt::format("the top window '{}' is off the screen ({:.0f},{:.0f} {:.0f}x{:.0f} of {:.0f}x{:.0f})",
                                                top.Name(), r.x, r.y, r.width, r.height, w, h));
    // Drawn over the dim layer: every item of the window comes after the last of the layer's.
    const std::vector<engine::UIDrawItem>& items = engine::CurrentDrawList(engine);
    // Items are listed in drawing order, so a later index lies on top. With the dim layer's last
    // visible item at 5, a window whose first visible item is 6 passes and one starting at 3
    // fails. Items with no alpha are ignored on both sides.
    int lastDim = -1, firstShown = -1;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const engine::UIDrawItem& item = items[static_cast<size_t>(i)];
        if (blackout && blackout->activeInHierarchy() && Within(item.object, *blackout) && item.effectiveAlpha > 0) lastDim = i;
        if (firstShown < 0 && Within(item.object, top) && item.effectiveAlpha > 0) firstShown = i;
    }
    if (firstShown < 0) return Fail("window-shown", fmt::format("the top window '{}' draws nothing", top.Name()));
    // Without an active dim layer lastDim stays at -1 and this cannot be true, so blackout is not
    // null where its name is used.
    if (firstShown < lastDim)
        Fail("window-shown", fmt::format("the top window '{}' is drawn under the dim layer '{}'", top.Name(), blackout->Name()));
}

void InvariantChecker::CheckButtonsPressable(engine::Engine& engine, const engine::GameObject& holder, bool window) {
    engine.ForEachActive<engine::Button>([&](engine::Button& button) {
        // A return here leaves just the lambda, not the walk over the buttons, so the failure test
        // is what makes the remaining buttons pass by untested.
        if (failure_ || !button.isActiveAndEnabled() || !button.IsInteractable()) return;
        if (!Within(&button.gameObject(), holder)) return;
        // A screen may park a button off the screen while it is not offered (the menu's gift slides out).
        if (!window && !PressPoint(button.gameObject())) return;
        if (const std::string why = WhyAFingerCannotPress(engine, button.gameObject()); !why.empty())
            return Fail("buttons-pressable", fmt::format("the button '{}' of '{}' cannot be pressed: {}", button.gameObject().Name(),
                                                         holder.Name(), why));
        // Nor is any of it under the banner: a finger on that part would press the advert.
        const auto* rect = button.gameObject().GetComponent<engine::RectTransform>();
        if (!rect) return;
        const engine::Rect r = rect->PixelRect();
        if (const engine::AdRect over = BannerOver(engine, r); !over.empty())
            Fail("buttons-pressable", fmt::format("the advert banner covers {:.0f} x {:.0f} pixels of the button '{}' "
                                                  "of '{}' ({:.0f} x {:.0f}) on the {}x{} screen",
                                                  over.w, over.h, button.gameObject().Name(), holder.Name(), r.width, r.height,
                                                  engine::Screen::width(), engine::Screen::height()));
    });
}

void InvariantChecker::CheckTurnPhoneShown(engine::Engine& engine) {
    const engine::Vec2 centre(static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f);
    engine::GameObject* prompt = nullptr;
    // The first active prompt component found is used, and later ones are ignored.
    engine.ForEachActive<TurnPhonePrompt>([&](TurnPhonePrompt& _p) {
        if (!prompt) prompt = _p.prompt.Get();
    });
    if (!prompt) return;  // a scene without one
    // Tests a single point, the centre of the screen: the topmost element there must belong to the
    // prompt. An advert at that point is accepted too, since it may cover the prompt.
    const FingerReach reach = ReachAt(engine, centre);
    if (!prompt->activeInHierarchy() || (!reach.advert && !Within(reach.element, *prompt)))
        Fail("buttons-pressable", fmt::format("the screen is sideways ({}x{}) and the picture asking to turn it is not over it{}",
                                              engine::Screen::width(), engine::Screen::height(),
                                              reach.element ? fmt::format(" ('{}' is)", reach.element->Name()) : ""));
}

void InvariantChecker::CheckCupShown(engine::Engine& engine) {
    if (failure_) return;
    GameManager* gm = FindGameManager(engine, gm_);
    auto* ui = engine.FindFirstActive<Brelk::UI::UIManager>();
    BottleManager* rack = gm ? gm->bottleManager.Get() : nullptr;
    // The tests run left to right, so the pointers are known to be set before they are used. A cup
    // counts as being poured while a round is on, no window is open and the game screen is the
    // current one.
    const bool pouring = gm && ui && rack && gm->isGame && ui->GetCountWindowInStack() == 0 &&
                         ui->CurrentScreen() == gm->gameScreen.Get();
    if (!pouring) {
        // Leaving this state forgets the start, so coming back from a window gives the cup its
        // full time to grow again.
        pouringSince_.reset();
        return;
    }
    // Game time: the grow stands still with the game (under an interstitial advert).
    const double now = engine.time().time;
    // Joins day and cup into one number: day 3 with cup index 2 gives 302. This stays unique while
    // a day has fewer than 100 cups. A new number restarts the clock, even when one cup follows
    // another without a pause.
    const int cup = gm->IndexCurrentLevel() * 100 + gm->indexCurrentSublevel;
    if (!pouringSince_ || cup != pouringCup_) {
        pouringSince_ = now;
        pouringCup_ = cup;
    }
    // Waits for the rack's own animation plus a quarter of a second: with an animationTime of 0.5,
    // the cup is examined from 0.75 s on.
    if (now - *pouringSince_ < rack->animationTime + 0.25) return;
    const engine::GameObject* holder = rack->coffeeView.Get();
    if (!holder) return;
    const std::string which = fmt::format("cup {} of day {}", gm->indexCurrentSublevel + 1, gm->IndexCurrentLevel());
    if (!holder->activeInHierarchy()) return Fail("cup-shown", fmt::format("'{}' is not active while {} is poured", holder->Name(), which));
    const engine::Vec3 scale = holder->transform().localScale();
    // The holder must be back at full size on all three axes, within a hundredth; a grow cut short
    // would leave it smaller.
    if (std::abs(scale.x - 1.0f) > 0.01f || std::abs(scale.y - 1.0f) > 0.01f || std::abs(scale.z - 1.0f) > 0.01f)
        return Fail("cup-shown", fmt::format("'{}' is at scale {:.2f},{:.2f},{:.2f} while {} is poured, {:.2f} s after it began",
                                             holder->Name(), scale.x, scale.y, scale.z, which, now - *pouringSince_));
    if (const CoffeeController* coffee = gm->currentCoffee.Get(); coffee && !coffee->gameObject().activeInHierarchy())
        return Fail("cup-shown", fmt::format("the player's cup '{}' is not active while {} is poured", coffee->gameObject().Name(), which));
    // On the picture: with the camera at rest in the game view, the foot and the rim of the cup and
    // of the target show inside the screen, whatever its shape (sideways the prompt covers it all).
    const CameraController* cameras = gm->cameraController.Get();
    const engine::GameObject* cameraObject = cameras ? cameras->cam.Get() : nullptr;
    const engine::GameObject* view = cameras ? cameras->gameTransform.Get() : nullptr;
    engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    if (!camera || !view || TurnPhonePrompt::WantedNow()) return;
    // While the camera is away from the game view, as during a move towards it, the cups may
    // rightly be out of the picture, so their place is not judged.
    if (glm::length(cameraObject->transform().position() - view->transform().position()) > 1e-3f) return;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    for (const CoffeeController* shown : {gm->currentCoffee.Get(), gm->targetCoffee.Get()}) {
        if (!shown || !shown->gameObject().activeInHierarchy()) continue;
        const engine::Vec3 foot = shown->transform().position();
        // The transform's origin is taken as the foot, and the rim is one height further along the
        // cup's own up direction, so a tilted cup is measured along its tilt.
        for (const engine::Vec3& point : {foot, foot + shown->transform().up() * shown->height}) {
            const engine::Vec3 p = camera->WorldToScreenPoint(point);
            // A depth of zero or less puts the point behind the camera, where x and y say nothing
            // about the picture, so that alone is a failure.
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > w || p.y > h)
                return Fail("cup-shown", fmt::format("the cup '{}' shows at {:.0f},{:.0f} off the {:.0f}x{:.0f} screen while {} is poured",
                                                     shown->gameObject().Name(), p.x, p.y, w, h, which));
        }
    }
}

void InvariantChecker::CheckTimeAndVolume(engine::Engine& engine) {
    if (failure_) return;
    // Unscaled time is needed because the state looked for includes a time scale of 0, under which
    // game time would stand still and the limit would not be reached.
    const double now = engine.time().unscaledTime;
    // A full-screen advert may stop time and mute the sound for as long as it is shown. A banner
    // is no reason for either, so it does not clear the clock.
    if (auto* network = engine.FindSystem<engine::AdNetwork>())
        for (const engine::PresentedAd& ad : network->OnScreen())
            if (ad.format != engine::AdFormat::Banner) {
                heldBareSince_.reset();
                return;
            }
    const float scale = engine.time().timeScale;
    const float volume = engine::AudioListener::volume();
    // Compared exactly: a volume left at 0.99 counts as still held. Any frame with both values at
    // 1 clears the clock, so short separate holds do not add up.
    if (scale == 1.0f && volume == 1.0f) {
        heldBareSince_.reset();
        return;
    }
    // The hold may begin as the show is asked for (the advert opens a frame later), and ends once the
    // game has its window back: a second of slack either side.
    if (!heldBareSince_) heldBareSince_ = now;
    // The tiny extra margin keeps a hold of exactly kHoldSlack from failing through rounding in
    // the subtraction.
    if (now - *heldBareSince_ <= kHoldSlack + 1e-6) return;
    Fail("time-volume", fmt::format("no advert has been on the screen for {:.1f} s, and the time scale is {}, the volume {}",
                                    now - *heldBareSince_, scale, volume));
}

}  // namespace cafe
