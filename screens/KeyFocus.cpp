/*
 * Moves a focus between on-screen buttons by rectangle geometry and presses the focused one.
 * Update reads the input through Asked, which also keeps the repeat timer, and hands a move to Go;
 * Go gathers the candidates afresh, lets Settle make the current focus valid, then asks Step for
 * the index to move to. The focus changes in FocusOn, which keeps the history and the trace event
 * in step with it. LateUpdate only draws, fitting the ring to what Focused returns. Buttons are
 * kept between frames as Refs, so a pointer is fetched and tested again before use.
 */
#include "screens/KeyFocus.h"

#include "framework/ui/FingerReach.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using engine::Input;
using engine::KeyCode;
using Move = KeyFocus::Move;

// How far outside the range [lo, hi] a value range [a, b] lies (0 when they overlap).
float Apart(float lo, float hi, float a, float b) { return std::max({0.0f, a - hi, lo - b}); }

// An empty answer from the finger routing means nothing stands in the way. It is asked last, only
// for an active, interactable button. Without a current engine nothing can be pressed.
bool CanPress(engine::Button& button) {
    engine::Engine* e = engine::Engine::Current();
    return e && button.gameObject().activeInHierarchy() && button.IsInteractable() &&
           cafe::WhyAFingerCannotPress(*e, button.gameObject()).empty();
}

// A button without a RectTransform yields a default Rect instead of being left out, so lists of
// rectangles keep the same indices as the lists of buttons they were made from.
engine::Rect ScreenRect(const engine::Button& button) {
    const auto* rect = button.gameObject().GetComponent<engine::RectTransform>();
    return rect ? rect->PixelRect() : engine::Rect{};
}

bool AnyKey(std::initializer_list<KeyCode> keys, bool (*read)(KeyCode)) {
    return std::any_of(keys.begin(), keys.end(), read);
}

// The keys of each direction, and whether one of them went down or is held.
constexpr std::initializer_list<KeyCode> kUp{KeyCode::UpArrow, KeyCode::PadUp, KeyCode::PadStickUp};
constexpr std::initializer_list<KeyCode> kDown{KeyCode::DownArrow, KeyCode::PadDown, KeyCode::PadStickDown};
constexpr std::initializer_list<KeyCode> kLeft{KeyCode::LeftArrow, KeyCode::PadLeft, KeyCode::PadStickLeft};
constexpr std::initializer_list<KeyCode> kRight{KeyCode::RightArrow, KeyCode::PadRight, KeyCode::PadStickRight};

}  // namespace

// Sorts by height, then sorts each row by x. With rectangles 100 high and centres (300,500),
// (100,480), (200,300), the first pass gives 0, 1, 2; the row of 0 takes in 1 (20 below, limit 50)
// but not 2 (200 below), and sorting that row by x gives 1, 0, 2.
std::vector<int> KeyFocus::ReadingOrder(const std::vector<engine::Rect>& rects) {
    std::vector<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rects[static_cast<size_t>(a)].center().y > rects[static_cast<size_t>(b)].center().y;
    });
    // Rows from the top; each row from the left.
    for (size_t start = 0; start < order.size();) {
        const engine::Rect& first = rects[static_cast<size_t>(order[start])];
        size_t end = start + 1;
        // The drop is measured from the row's first rectangle, not from the previous one, so a
        // staircase of small drops cannot chain into a single row.
        while (end < order.size() &&
               first.center().y - rects[static_cast<size_t>(order[end])].center().y <= first.height * 0.5f)
            ++end;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](int a, int b) {
                             return rects[static_cast<size_t>(a)].center().x < rects[static_cast<size_t>(b)].center().x;
                         });
        start = end;
    }
    return order;
}

int KeyFocus::Step(const std::vector<engine::Rect>& rects, const engine::Rect& from, int self, Move move) {
    const int n = static_cast<int>(rects.size());
    if (n == 0 || move == Move::None) return -1;
    if (move == Move::Next || move == Move::Previous) {
        // With no valid starting index, Next enters at the first rectangle and Previous at the
        // last.
        if (self < 0 || self >= n) return move == Move::Next ? 0 : n - 1;
        // Adding n - 1 steps back by one without going negative: with n = 4, index 0 goes to 3 and
        // index 2 to 5 % 4 = 1.
        return (self + (move == Move::Next ? 1 : n - 1)) % n;
    }
    const engine::Vec2 c = from.center();
    // Two passes: first only the buttons within a cone of the direction (no more than twice as far
    // off to the side as ahead), then, when none is there, any button that way.
    for (const bool cone : {true, false}) {
        int best = -1;
        float bestScore = std::numeric_limits<float>::max();
        for (int i = 0; i < n; ++i) {
            if (i == self) continue;
            const engine::Rect& r = rects[static_cast<size_t>(i)];
            const engine::Vec2 d = r.center() - c;
            // How far on in the asked direction (centre to centre, and the gap between the near edges),
            // how far off to the side (centre to centre, and between the edges: 0 for a button in line).
            const bool vertical = move == Move::Up || move == Move::Down;
            // y grows upwards, so Up and Right are the positive directions; the sign lets one
            // formula serve all four.
            const float sign = move == Move::Up || move == Move::Right ? 1.0f : -1.0f;
            const float ahead = sign * (vertical ? d.y : d.x);
            const float across = std::abs(vertical ? d.x : d.y);
            const float gap = vertical ? (sign > 0 ? r.yMin() - from.yMax() : from.yMin() - r.yMax())
                                       : (sign > 0 ? r.xMin() - from.xMax() : from.xMin() - r.xMax());
            const float side = vertical ? Apart(from.xMin(), from.xMax(), r.xMin(), r.xMax())
                                        : Apart(from.yMin(), from.yMax(), r.yMin(), r.yMax());
            // A centre within half a pixel of level does not count as ahead. In the cone pass a
            // button 100 ahead may be up to 200 across.
            if (ahead <= 0.5f || (cone && ahead * 2.0f < across)) continue;
            // Lower is better, and overlap ahead counts as no gap. Going right from a 100 by 100
            // button, an equal one 300 ahead in line scores 200 + 0 + 0 + 15 = 215; one 150 ahead
            // and 160 up scores 50 + 180 + 80 + 7.5 = 317.5, so the button in line wins although
            // it is farther. On a tie the lower index stays.
            const float score = std::max(gap, 0.0f) + 3.0f * side + 0.5f * across + 0.05f * ahead;
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        if (best >= 0) return best;
    }
    return -1;
}

std::vector<engine::Button*> KeyFocus::Candidates() const {
    std::vector<engine::Button*> found;
    engine::Engine* e = engine::Engine::Current();
    if (!e) return found;
    e->ForEachActive<engine::Button>([&](engine::Button& b) {
        if (b.enabled() && CanPress(b) && (!worthFocus || worthFocus(b))) found.push_back(&b);
    });
    std::vector<engine::Rect> rects;
    rects.reserve(found.size());
    // `rects` runs parallel to `found`, so the indices ReadingOrder returns can be used on `found`
    // directly.
    for (const engine::Button* b : found) rects.push_back(ScreenRect(*b));
    std::vector<engine::Button*> ordered;
    ordered.reserve(found.size());
    for (int i : ReadingOrder(rects)) ordered.push_back(found[static_cast<size_t>(i)]);
    return ordered;
}

// Must run once a frame: it adds the frame's time to the repeat timer, and a second call would
// make the repeat run too fast. Tab is looked at first and never repeats.
Move KeyFocus::Asked() {
    const auto down = [](KeyCode k) { return Input::GetKeyDown(k); };
    const auto held = [](KeyCode k) { return Input::GetKey(k); };
    if (Input::GetKeyDown(KeyCode::Tab))
        return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift) ? Move::Previous : Move::Next;
    const std::pair<std::initializer_list<KeyCode>, Move> directions[] = {
        {kUp, Move::Up}, {kDown, Move::Down}, {kLeft, Move::Left}, {kRight, Move::Right}};
    // A fresh press takes over from a direction already held and restarts the delay. When several
    // go down in one frame, the first in the table wins.
    for (const auto& [keys, move] : directions)
        if (AnyKey(keys, down)) {
            held_ = move;
            heldFor_ = 0;
            nextRepeat_ = kRepeatDelay;
            return move;
        }
    // A direction still held repeats.
    for (const auto& [keys, move] : directions)
        if (move == held_ && AnyKey(keys, held)) {
            // Unscaled time keeps the repeat going at the same pace when the game's time is slowed
            // or stopped.
            heldFor_ += engine::Engine::Get().time().unscaledDeltaTime;
            if (heldFor_ + 1e-6f < nextRepeat_) return Move::None;
            // The due time is advanced, not restarted from now, so late frames do not add up:
            // moves fall due at 0, 0.4, 0.55 and 0.7 seconds.
            nextRepeat_ += kRepeatEvery;
            return move;
        }
    // Reached once the held direction is let go. Another direction still down does not take over;
    // it has to be pressed again.
    held_ = Move::None;
    return Move::None;
}

void KeyFocus::FocusOn(engine::Button* button) {
    if (button == focused_.Get()) return;
    if (engine::Button* old = focused_.Get()) {
        // Drops the button's earlier entry along with those whose button is gone, so a button
        // stands in the history once, at its latest place.
        std::erase_if(history_, [old](const engine::Ref<engine::Button>& r) { return r.Get() == old || !r.Get(); });
        history_.emplace_back(old);
        if (history_.size() > 16) history_.erase(history_.begin());
    }
    // Null is allowed and clears the focus; the event then carries an empty name.
    focused_ = button;
    engine::EventTrace::Emit("focus", [&](nlohmann::json& j) { j["button"] = button ? button->gameObject().Name() : ""; });
}

// Keeps a focus that is still a candidate, otherwise tries the history from the newest back,
// otherwise takes the largest button. With no candidates the focus becomes null.
void KeyFocus::Settle(const std::vector<engine::Button*>& candidates) {
    engine::Button* current = focused_.Get();
    if (current && std::find(candidates.begin(), candidates.end(), current) != candidates.end()) return;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (engine::Button* b = it->Get(); b && std::find(candidates.begin(), candidates.end(), b) != candidates.end()) {
            FocusOn(b);
            return;
        }
    engine::Button* largest = nullptr;
    float area = -1;
    for (engine::Button* b : candidates) {
        const engine::Rect r = ScreenRect(*b);
        // The half-pixel margin lets the first in reading order win among buttons of practically
        // equal area. Starting from -1 lets even a zero-sized button be chosen.
        if (r.width * r.height > area + 0.5f) {
            area = r.width * r.height;
            largest = b;
        }
    }
    FocusOn(largest);
}

void KeyFocus::Go(Move move) {
    const std::vector<engine::Button*> candidates = Candidates();
    if (!shown_) {
        // The first key shows where the focus is; it does not move it yet.
        shown_ = true;
        Settle(candidates);
        return;
    }
    // Settling first guarantees that the focus is either null or among the candidates, so the
    // index found below is valid. If the focus had to change, the move starts from the new button.
    Settle(candidates);
    engine::Button* current = focused_.Get();
    if (!current || move == Move::None) return;
    std::vector<engine::Rect> rects;
    rects.reserve(candidates.size());
    for (const engine::Button* b : candidates) rects.push_back(ScreenRect(*b));
    const auto self = static_cast<int>(std::find(candidates.begin(), candidates.end(), current) - candidates.begin());
    const int next = Step(rects, ScreenRect(*current), self, move);
    if (next >= 0) FocusOn(candidates[static_cast<size_t>(next)]);
}

void KeyFocus::Update() {
    // A finger or the mouse on the screen: the player has left the keys.
    const bool pointer = Input::GetMouseButtonDown(0) ||
                         std::any_of(Input::touches().begin(), Input::touches().end(),
                                     [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Began; });
    if (pointer) {
        // Only the ring is hidden; the focused button is remembered, so the next key resumes
        // there. Clearing the held direction stops a repeat from bringing the ring straight back.
        shown_ = false;
        held_ = Move::None;
    }
    // Asked runs whether or not a press follows, so the repeat timer sees the frame; a move wins
    // over a press made in the same frame.
    const Move move = Asked();
    const bool press = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::PadA);
    if (move != Move::None) {
        Go(move);
    } else if (press) {
        engine::Button* current = focused_.Get();
        if (!shown_ || !current || !CanPress(*current)) {
            // Nothing to press where the ring was: show where the focus is now instead.
            Go(Move::None);
        } else {
            // Emitted before the click, so the trace shows the key ahead of whatever the button's
            // handlers emit.
            engine::EventTrace::Emit("key-press", [&](nlohmann::json& j) { j["button"] = current->gameObject().Name(); });
            current->Click();
        }
    } else if (shown_) {
        // The focused button went away or got covered (a window opened or closed): the focus follows.
        engine::Button* current = focused_.Get();
        // The candidates are gathered here only when the focused button has stopped being
        // pressable, not every frame.
        if (!current || !CanPress(*current)) Settle(Candidates());
    }
}

void KeyFocus::LateUpdate() {
    engine::RectTransform* r = ring.Get();
    const engine::Canvas* canvas = ringCanvas.Get();
    if (!r || !canvas) return;
    engine::Button* current = Focused();
    const bool show = current && current->gameObject().activeInHierarchy();
    if (r->gameObject().activeSelf() != show) r->gameObject().SetActive(show);
    if (!show) return;
    const engine::Rect rect = ScreenRect(*current);
    // The corner moves out by one margin and the size grows by two, one for each side: with a
    // margin of 10, a button at (200,100) sized 300 by 80 gets a ring at (190,90) sized 320 by
    // 100.
    const engine::Vec2 at = canvas->PixelToCanvas(rect.min()) - engine::Vec2(ringMargin);
    const engine::Vec2 size = canvas->PixelToCanvas(rect.size()) + engine::Vec2(2 * ringMargin);
    // Set only on a change: each set lays the interface out again.
    if (glm::any(glm::greaterThan(glm::abs(r->anchoredPosition() - at), engine::Vec2(0.01f)))) r->SetAnchoredPosition(at);
    if (glm::any(glm::greaterThan(glm::abs(r->sizeDelta() - size), engine::Vec2(0.01f)))) r->SetSizeDelta(size);
}
