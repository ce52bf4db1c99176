/*
 * Draws a pointing hand in code, finger raised or pressing, and builds the tutorial's hands and
 * their manager from it. Each pixel is tested against a few circles and rectangles, then coloured
 * as skin, outline or tap ring. BuildTutorial fetches one pair of sprites, shares it among the
 * hands it puts on the game screen, and passes their rects with the tuning values to
 * TutorialManager. Sprites are drawn anew for each request until DrawHandsAhead has run; from then
 * on one kept pair is given out.
 */
#include "scene/MainTutorial.h"

#include "scene/MainLayout.h"
#include "scene/MainSceneData.h"

#include "gameplay/BottleManager.h"
#include "gameplay/HandMove.h"
#include "gameplay/TutorialHandAnimation.h"
#include "gameplay/TutorialManager.h"
#include "screens/GameScreen.h"

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace scenes {

namespace {

namespace L = MainLayout;

// The hand drawn in a 66 x 82 picture (origin bottom left): a palm, a thumb, three folded fingers and
// the index finger, raised to the top edge or bent down onto a tap ring.
constexpr int kHandW = 66;
constexpr int kHandH = 82;

// Tests the pixel's centre, hence the half added to both coordinates. With centre (20, 12) and
// radius 8, row 12 covers columns 12 to 27: column 27 lies 7.5 away, column 28 already 8.5.
bool InCircle(int _x, int _y, float _cx, float _cy, float _r) {
    const float dx = static_cast<float>(_x) + 0.5f - _cx, dy = static_cast<float>(_y) + 0.5f - _cy;
    return dx * dx + dy * dy <= _r * _r;
}

// The upper bounds are exclusive: the palm's 14 to 56 covers columns 14 to 55.
bool InRect(int _x, int _y, int _x0, int _y0, int _x1, int _y1) { return _x >= _x0 && _x < _x1 && _y >= _y0 && _y < _y1; }

bool InHand(int _x, int _y, bool _pressed) {
    // The fingertip is a circle of radius 6.5 around this height. Raised, 75 + 6.5 = 81.5 is the
    // centre of the top row 81, so the tip touches the picture's edge; pressed, it ends at 68.5
    // and leaves room for the ring above.
    const int fingerTop = _pressed ? 62 : 75;
    return InRect(_x, _y, 14, 6, 56, 44) || InCircle(_x, _y, 20, 12, 8) || InCircle(_x, _y, 50, 12, 8) ||
           InCircle(_x, _y, 13, 30, 8) ||                                  // thumb
           InCircle(_x, _y, 43, 44, 6) || InCircle(_x, _y, 51, 42, 5.5f) ||  // folded fingers
           InRect(_x, _y, 27, 40, 40, fingerTop) || InCircle(_x, _y, 33.5f, static_cast<float>(fingerTop), 6.5f);
}

// The two hand pictures, once drawn, after DrawHandsAhead.
struct DrawnHands {
    // Set by DrawHandsAhead and not cleared here; while false, BuildHandSprite stores nothing and
    // shares nothing.
    bool keep = false;
    std::shared_ptr<engine::Sprite> drawn[2];
};
DrawnHands& Hands() {
    static DrawnHands hands;
    return hands;
}

// Declared ahead because the two public functions below call it before its definition; both
// unnamed blocks are the same namespace.
std::shared_ptr<engine::Sprite> DrawHand(bool _pressed);

}  // namespace

void DrawHandsAhead() {
    DrawnHands& h = Hands();
    h.keep = true;
    // Slots already filled are skipped, so a repeated call keeps the sprites handed out before.
    for (int pressed = 0; pressed < 2; ++pressed)
        if (!h.drawn[pressed]) h.drawn[pressed] = DrawHand(pressed == 1);
}

std::shared_ptr<engine::Sprite> BuildHandSprite(bool _pressed) {
    DrawnHands& h = Hands();
    return h.keep && h.drawn[_pressed ? 1 : 0] ? h.drawn[_pressed ? 1 : 0] : DrawHand(_pressed);
}

namespace {

std::shared_ptr<engine::Sprite> DrawHand(bool _pressed) {
    auto texture = std::make_shared<engine::Texture>(kHandW, kHandH, engine::Color::Clear());
    texture->name = _pressed ? "hand pressed" : "hand";
    const engine::Color skin = engine::Color::FromHex(L::colors::kHandSkin);
    const engine::Color outline = engine::Color::FromHex(L::colors::kHandOutline);
    const engine::Color ring = engine::Color::FromHex(L::colors::kUiAccent);
    for (int y = 0; y < kHandH; ++y) {
        for (int x = 0; x < kHandW; ++x) {
            if (InHand(x, y, _pressed)) {
                texture->SetPixel(x, y, skin);
                continue;
            }
            // A pixel outside the hand becomes outline when some hand pixel lies within two
            // columns and two rows of it. The search may step outside the picture (x from -2 to
            // 67), which is fine because InHand reads no texture.
            bool nearHand = false;
            for (int dy = -2; dy <= 2 && !nearHand; ++dy)
                for (int dx = -2; dx <= 2 && !nearHand; ++dx) nearHand = InHand(x + dx, y + dy, _pressed);
            // The outline is decided before the ring and wins where they meet. The ring lies
            // between radii 3.5 and 6 around y = 76, so it spans 70 to 82, just above the pressed
            // fingertip.
            if (nearHand) texture->SetPixel(x, y, outline);
            else if (_pressed && InCircle(x, y, 33.5f, 76.0f, 6.0f) && !InCircle(x, y, 33.5f, 76.0f, 3.5f))
                texture->SetPixel(x, y, ring);
        }
    }
    texture->Apply();
    auto sprite = engine::Sprite::Create(texture, texture->name);
    sprite->width = static_cast<float>(kHandW);
    sprite->height = static_cast<float>(kHandH);
    // The pivot is the middle of the top edge, where the raised fingertip is, so the hand hangs
    // below the point it is placed at. The picture's rect in BuildTutorial uses the same pivot.
    sprite->pivot = {0.5f, 1.0f};
    return sprite;
}

}  // namespace

TutorialParts BuildTutorial(engine::Engine& _e, engine::GameObject* _gameScreen, GameScreen* _screen,
                            engine::GameObject* _buttonMilk, engine::GameObject* _buttonCoffee,
                            engine::GameObject* _buttonSyrup, BottleManager* _rack) {
    const MainSceneData::TutorialTuning& tuning = MainSceneData::MainTutorialTuning();
    TutorialParts parts;
    // A missing argument is reported but does not stop the build: without a game screen the
    // manager is still created, with an empty list of hands.
    if (!_gameScreen) engine::Log::Warning("BuildTutorial: no game screen; the tutorial has no hands");
    if (!_screen || !_rack || !_buttonMilk || !_buttonCoffee || !_buttonSyrup)
        engine::Log::Warning("BuildTutorial: the game screen's component, the rack or a drink button is missing; "
                             "the hands cannot point at it");

    const std::shared_ptr<engine::Sprite> up = BuildHandSprite(false);
    const std::shared_ptr<engine::Sprite> pressed = BuildHandSprite(true);
    if (_gameScreen) {
        for (int i = 0; i < L::kTutorialHands; ++i) {
            engine::GameObject* hand = engine::CreateUIObject(_e, "tutorial_hand_" + std::to_string(i), _gameScreen);
            hand->GetComponent<engine::RectTransform>()->SetSizeDelta(L::kHandSize);
            // Each hand is two objects. The outer one's rect goes to TutorialManager and carries
            // the picture switching; the inner one holds the image and HandMove, so placing the
            // hand and moving its picture use separate rects.
            engine::GameObject* picture = engine::CreateUIObject(_e, "picture", hand);
            auto* rect = picture->GetComponent<engine::RectTransform>();
            rect->SetPivot({0.5f, 1.0f});
            rect->SetSizeDelta(L::kHandPictureSize);
            // Starts at the same height HandMove gets as downY.
            rect->SetAnchoredPosition({0, tuning.handDownY});
            picture->AddComponentWith<engine::Image>([&](engine::Image& _i) {
                _i.sprite = up;
                _i.raycastTarget = false;
            });
            picture->AddComponentWith<HandMove>([&](HandMove& _m) {
                _m.moveTime = tuning.handMoveTime;
                _m.upY = tuning.handUpY;
                _m.downY = tuning.handDownY;
            });
            hand->AddComponentWith<TutorialHandAnimation>([&](TutorialHandAnimation& _a) {
                _a.icon0 = up;
                _a.icon1 = pressed;
                _a.interval = tuning.handInterval;
            });
            hand->SetActive(false);
            parts.hands.push_back(hand);
        }
    }

    // Passes a missing button on as a null rect instead of dereferencing it here.
    auto rectOf = [](engine::GameObject* _go) { return _go ? _go->GetComponent<engine::RectTransform>() : nullptr; };
    parts.tutorial = _e.CreateObject("tutorial_manager")->AddComponentWith<TutorialManager>([&](TutorialManager& _t) {
        _t.enableTutorial = tuning.enableTutorial;
        _t.indexShowGiftLevel = tuning.indexShowGiftLevel;
        _t.indexShowButtonMenuInGame = tuning.indexShowButtonMenuInGame;
        _t.levelsInRow = tuning.levelsInRow;
        _t.levelOpenImproveFurniture = tuning.levelOpenImproveFurniture;
        _t.levelOpenImproveStikers = tuning.levelOpenImproveStikers;
        _t.levelOpenShop = tuning.levelOpenShop;
        for (engine::GameObject* hand : parts.hands) _t.hands.push_back(rectOf(hand));
        _t.bottleManager = _rack;
        _t.gameScreen = _screen;
        _t.buttonMilk = rectOf(_buttonMilk);
        _t.buttonCoffee = rectOf(_buttonCoffee);
        _t.buttonSyrup = rectOf(_buttonSyrup);
    });
    return parts;
}

}  // namespace scenes
