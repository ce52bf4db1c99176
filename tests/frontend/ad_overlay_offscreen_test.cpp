// The adverts the network puts on the screen are drawn over the game, honestly: a banner of the size
// it asked for at the bottom, an interstitial over everything whose close control shows only once it
// may be used, a rewarded video counting its seconds down; a click on a close control closes the
// advert, and no touch reaches the game under a full-screen advert.
#include "frontend/Window.h"
#include "frontend/src/AdOverlay.h"

#include "PixelProbe.h"

#include "engine/core/Engine.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::AdFormat;
using probe::Mean;
using probe::MeanAround;

constexpr int kW = 270, kH = 480;  // the window and its picture (9:16)
constexpr float kDt = 1.0f / 60.0f;
const Mean kGame{0.2f, 0.8f, 0.3f};  // the game's full-screen panel under the adverts

// Takes a point of the picture, where y runs up, and queues the event in window points. A picture
// point (135, 10) becomes (135, 470). The event waits in SDL's queue until the window polls.
void PushMouseButton(Uint32 type, engine::Vec2 picturePoint) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    // Zero marks an ordinary mouse. SDL uses a special id for mouse events it makes from touches.
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(std::lround(picturePoint.x));
    e.button.y = kH - static_cast<int>(std::lround(picturePoint.y));  // window points run down
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// What the callbacks of one advert have reported. These are counters, not flags, so a callback
// that comes twice is noticed. Show captures the object by reference, so it has to live as long as
// its advert can still call back.
struct Shown {
    int id = 0;
    int opened = 0, rewarded = 0, closed = 0, failed = 0;
};

// Runs a hidden window over a small game made of one coloured panel and one invisible button. The
// panel shows in a picture where no advert is drawn, and the button counts the clicks that get
// through to the game.
class AdOverlayOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.keepPrograms = false;
        o.width = kW;
        o.height = kH;
        ASSERT_TRUE(window.Open(o));
        ASSERT_EQ(window.pictureWidth(), kW);
        ASSERT_EQ(window.pictureHeight(), kH);
        // Fixed here so that the advert texts do not depend on the machine running the tests.
        engine::Device::SetSystemLanguage("English");

        // The game beneath: a panel in a colour no advert uses, and an unseen button over all of it.
        engine::GameObject* root = engine.CreateObject("ui");
        root->AddComponent<engine::Canvas>();
        engine::GameObject* panel = engine::CreateUIObject(engine, "game_panel", root);
        // Anchors at opposite corners with a zero size delta stretch the panel over its whole
        // parent.
        panel->GetComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
        panel->GetComponent<engine::RectTransform>()->SetSizeDelta({0, 0});
        panel->AddComponent<engine::Image>()->color = engine::Color(kGame.r, kGame.g, kGame.b, 1.0f);
        engine::GameObject* b = engine::CreateUIObject(engine, "game_button", root);
        b->GetComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
        b->GetComponent<engine::RectTransform>()->SetSizeDelta({0, 0});
        auto* image = b->AddComponent<engine::Image>();
        // Alpha 0 keeps the panel's colour visible, while the button still takes clicks.
        image->color = engine::Color(1, 1, 1, 0);
        auto* button = b->AddComponent<engine::Button>();
        button->targetGraphic = image;
        button->onClick.Subscribe([this] { ++gameClicks; });

        network = &engine.GetOrAddSystem<engine::AdNetwork>();
        // Each load is filled, so Show can insist on getting an advert.
        network->settings.fillRate = 1.0;
        // In seconds. Show steps 0.2 s after a load, which has to stay longer than this.
        network->settings.latency = 0.1;
        network->settings.viewer = engine::AdNetworkSettings::Viewer::Person;  // only a close ends one
        network->settings.interstitialCloseDelay = 3.0;
        network->settings.rewardedLength = 5.0;
        Step(1);
    }
    void TearDown() override {
        window.Close();
        engine::Device::ResetToDefaults();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // Rounds because kDt as a float is slightly more than 1/60: 0.2 s divided by it gives just
    // under 12, and cutting that off would run 11 frames.
    void StepSeconds(double seconds) { Step(static_cast<int>(std::lround(seconds / kDt))); }

    // Loads an advert, lets the load's latency pass and shows it; it is on the screen on return.
    void Show(AdFormat format, Shown& s, engine::Vec2 bannerDp = {0, 0}) {
        bool loaded = false;
        s.id = network->Load(format, "house", [&](const engine::AdLoadResult& r) { loaded = r.filled; }, bannerDp);
        StepSeconds(0.2);
        ASSERT_TRUE(loaded);
        engine::AdShowCallbacks cb;
        // The callbacks stay with the network after Show returns, so they may capture the caller's
        // object but no local of this function.
        cb.opened = [&s] { ++s.opened; };
        cb.rewarded = [&s] { ++s.rewarded; };
        cb.closed = [&s] { ++s.closed; };
        cb.failed = [&s](int, const std::string&) { ++s.failed; };
        ASSERT_TRUE(network->Show(s.id, std::move(cb)));
        // One frame for the opened callback to arrive. It also counts towards the advert's time on
        // the screen.
        Step(1);
        ASSERT_EQ(s.opened, 1);
    }

    const engine::PresentedAd* OnScreen(int id) {
        // Kept in a member so that the returned pointer stays valid, but only until the next call
        // of OnScreen or Layout, which replaces the list. An advert that is not shown gives null.
        current = network->OnScreen();
        for (const auto& a : current)
            if (a.id == id) return &a;
        return nullptr;
    }
    frontend::AdLayout Layout(int id) {
        const engine::PresentedAd* ad = OnScreen(id);
        // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value.
        // A missing advert fails the test and gives an empty layout.
        EXPECT_NE(ad, nullptr);
        return ad ? frontend::LayoutAd(*ad, kW, kH) : frontend::AdLayout{};
    }

    frontend::RgbaImage Picture() {
        // Draws without stepping the engine, so no time passes for the adverts between two
        // pictures.
        window.Render(engine);
        return window.ReadPicture();
    }

    // Press and release are polled in separate frames, as with a real click. A click takes three
    // frames in all, which matters to tests that run close to a time limit.
    void Click(engine::Vec2 at) {
        PushMouseButton(SDL_MOUSEBUTTONDOWN, at);
        ASSERT_TRUE(window.PollEvents(engine));
        Step(1);
        PushMouseButton(SDL_MOUSEBUTTONUP, at);
        ASSERT_TRUE(window.PollEvents(engine));
        Step(2);
    }

    static bool IsGame(const frontend::RgbaImage& img, engine::Vec2 at) {
        // Looks at the single pixel at the point. The margin of 0.12 allows for small colour
        // differences in drawing.
        return MeanAround(img, at, 0).DistanceTo(kGame) < 0.12f;
    }

    frontend::Window window;
    engine::Engine engine;
    engine::AdNetwork* network = nullptr;
    std::vector<engine::PresentedAd> current;
    int gameClicks = 0;
};

// A crop of a picture, for comparing one part of two pictures.
std::vector<std::uint8_t> Crop(const frontend::RgbaImage& img, const frontend::AdRect& r) {
    // Edges are cut to whole pixels and the right and top ones are left out. Alpha is skipped, so
    // only visible colour is compared.
    std::vector<std::uint8_t> out;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            auto p = img.At(x, y);
            out.insert(out.end(), {p.r, p.g, p.b});
        }
    return out;
}

TEST(AdOverlayLayout, RewardedSecondsLeftCountDownToZero) {
    struct Case {
        double length, elapsed;
        int left;
    };
    // Part of a second counts as a whole one: at 4.2 s of 5 there is 0.8 s left, shown as 1, and
    // 29.99 s shows as 30. Past the end, as with 7 s of 5, the result stays at 0.
    const Case cases[] = {{5, 0, 5}, {5, 0.5, 5}, {5, 1.0, 4}, {5, 4.2, 1}, {5, 5.0, 0}, {5, 7.0, 0}, {30, 0.01, 30}};
    for (const Case& c : cases) {
        engine::PresentedAd ad;
        ad.format = AdFormat::Rewarded;
        ad.length = c.length;
        ad.elapsed = c.elapsed;
        EXPECT_EQ(frontend::AdSecondsLeft(ad), c.left) << c.length << " s at " << c.elapsed;
    }
}

TEST_F(AdOverlayOffscreen, NothingIsDrawnWithoutAdverts) {
    const frontend::RgbaImage img = Picture();
    for (engine::Vec2 at : {engine::Vec2(135, 10), engine::Vec2(135, 240), engine::Vec2(250, 460)})
        EXPECT_TRUE(IsGame(img, at)) << at.x << "," << at.y;
    EXPECT_EQ(window.glErrorCount(), 0);
}

TEST_F(AdOverlayOffscreen, BannerSitsAtTheBottomAtItsSizeInDp) {
    struct Case {
        engine::Vec2 dp;
        int widthPx, heightPx;  // at 270 pixels for 360 dp
    };
    // The scale is 270 / 360 = 0.75 pixels per dp, so 320 x 50 gives 240 x 37.5, rounded to 38,
    // and 300 x 250 gives 225 x 188. A request of 0 x 0 gets the 320 x 50 banner.
    const Case cases[] = {{{320, 50}, 240, 38}, {{300, 250}, 225, 188}, {{0, 0}, 240, 38}};
    for (const Case& c : cases) {
        Shown banner;
        Show(AdFormat::Banner, banner, c.dp);
        const frontend::RgbaImage img = Picture();
        int wide = 0, high = 0;
        // Counts the pixels along the row y = 2 that are not the game's colour.
        for (int x = 0; x < kW; ++x) wide += IsGame(img, {static_cast<float>(x), 2}) ? 0 : 1;
        // Measures the height in a column 4 pixels inside the banner's left edge; for a width of
        // 240 that is x = 19. Staying near the edge is meant to keep clear of the advert's
        // contents.
        for (int y = 0; y < kH; ++y) high += IsGame(img, {4.0f + static_cast<float>(kW - c.widthPx) / 2, static_cast<float>(y)}) ? 0 : 1;
        EXPECT_NEAR(wide, c.widthPx, 2) << c.dp.x << "x" << c.dp.y;
        EXPECT_NEAR(high, c.heightPx, 2) << c.dp.x << "x" << c.dp.y;
        EXPECT_TRUE(IsGame(img, {2, 2})) << "centred: the corners beside it show the game";
        EXPECT_TRUE(IsGame(img, {135, static_cast<float>(c.heightPx + 10)}));
        network->Hide(banner.id);
        // No frame is stepped between hiding and drawing, so Hide has to take effect at once.
        EXPECT_TRUE(IsGame(Picture(), {135, 4})) << "a hidden banner is not drawn";
        // Ends the advert before `banner`, which its callbacks refer to, goes out of scope at the
        // end of this pass.
        network->Destroy(banner.id);
    }
    EXPECT_EQ(window.glErrorCount(), 0);
}

TEST_F(AdOverlayOffscreen, TouchesOnTheBannerStayOffTheGameAndOthersPass) {
    Shown banner;
    Show(AdFormat::Banner, banner, {320, 50});
    // Inside the banner, which is 38 pixels high; the click at y = 300 below is well above it.
    Click({135, 10});
    EXPECT_EQ(gameClicks, 0);
    Click({135, 300});
    EXPECT_EQ(gameClicks, 1);
}

TEST_F(AdOverlayOffscreen, InterstitialCoversEverythingAndItsCloseShowsAfterTheDelay) {
    Shown banner, inter;
    Show(AdFormat::Banner, banner, {320, 50});
    Show(AdFormat::Interstitial, inter);
    frontend::AdLayout early = Layout(inter.id);
    // An empty rectangle means there is no control to draw or to click.
    EXPECT_TRUE(early.close.empty());
    frontend::RgbaImage img = Picture();
    for (engine::Vec2 at : {engine::Vec2(135, 10), engine::Vec2(5, 240), engine::Vec2(265, 475), engine::Vec2(135, 240)})
        EXPECT_FALSE(IsGame(img, at)) << at.x << "," << at.y;

    // Where the control will be, the advert's own background shows until it may be used.
    StepSeconds(2.9);
    // Asks the layout where the control will be by setting closeAvailable on a copy of the advert.
    // The network's own advert is left unchanged.
    const frontend::AdLayout late = [&] {
        engine::PresentedAd probe = *OnScreen(inter.id);
        probe.closeAvailable = true;
        return frontend::LayoutAd(probe, kW, kH);
    }();
    ASSERT_FALSE(late.close.empty());
    // Inside the control's circle, clear of its cross; and the advert's background beside it.
    const engine::Vec2 control{late.close.center().x, late.close.center().y + late.close.h * 0.3f};
    const engine::Vec2 beside{late.close.x - 8, control.y};
    img = Picture();
    // Both spots show the same background, so nothing is drawn where the control will appear.
    EXPECT_LT(MeanAround(img, control, 1).DistanceTo(MeanAround(img, beside, 1)), 0.08f);
    Click(late.close.center());  // too early: the click does nothing, and not to the game either
    // The click's three frames bring the count since the advert was shown to 178, still below the
    // 180 that make up the 3 s delay.
    EXPECT_EQ(inter.closed, 0);
    EXPECT_EQ(gameClicks, 0);

    // Twelve more frames make 190, past the delay.
    StepSeconds(0.2);
    ASSERT_FALSE(Layout(inter.id).close.empty());
    img = Picture();
    EXPECT_GT(MeanAround(img, control, 1).DistanceTo(MeanAround(img, beside, 1)), 0.3f);
    // Reaching the delay only offers the control; the advert stays until somebody closes it.
    EXPECT_NE(OnScreen(inter.id), nullptr);

    Click({135, 240});  // the advert's middle: no close, no game
    EXPECT_EQ(inter.closed, 0);
    EXPECT_EQ(gameClicks, 0);
    Click(late.close.center());
    EXPECT_EQ(inter.closed, 1);
    EXPECT_EQ(OnScreen(inter.id), nullptr);
    // The advert is gone after this click, but its press belonged to the advert, so the button
    // beneath must not count it.
    EXPECT_EQ(gameClicks, 0);
    img = Picture();
    EXPECT_TRUE(IsGame(img, {135, 240}));
    EXPECT_FALSE(IsGame(img, {135, 10})) << "the banner stays";
    Click({135, 240});
    EXPECT_EQ(gameClicks, 1);
    EXPECT_EQ(window.glErrorCount(), 0);
}

TEST_F(AdOverlayOffscreen, PressOnTheCloseReleasedElsewhereDoesNotClose) {
    Shown inter;
    Show(AdFormat::Interstitial, inter);
    StepSeconds(3.1);
    const frontend::AdLayout l = Layout(inter.id);
    ASSERT_FALSE(l.close.empty());
    // The press lands on the control and the release on the advert's middle. Closing needs both on
    // the control, and neither may reach the button below.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, l.close.center());
    ASSERT_TRUE(window.PollEvents(engine));
    Step(1);
    PushMouseButton(SDL_MOUSEBUTTONUP, {135, 240});
    ASSERT_TRUE(window.PollEvents(engine));
    Step(2);
    EXPECT_EQ(inter.closed, 0);
    EXPECT_EQ(gameClicks, 0);
}

TEST_F(AdOverlayOffscreen, RewardedVideoCountsDownAndClosingItForfeitsTheReward) {
    Shown video;
    Show(AdFormat::Rewarded, video);
    StepSeconds(0.3);
    // The rectangles are taken once and used for all three pictures, so the same areas are
    // compared.
    frontend::AdLayout l = Layout(video.id);
    ASSERT_FALSE(l.countdown.empty());
    // The control is there after 0.3 s: the 3 s delay set for interstitials does not hold back a
    // rewarded video.
    ASSERT_FALSE(l.close.empty());
    const frontend::RgbaImage at03 = Picture();
    EXPECT_FALSE(IsGame(at03, {135, 240}));
    StepSeconds(0.4);
    const frontend::RgbaImage at07 = Picture();
    StepSeconds(1.6);
    const frontend::RgbaImage at23 = Picture();
    // With the frame stepped in Show, the pictures are at about 0.32, 0.72 and 2.32 s. That leaves
    // 4.68, 4.28 and 2.68 s, shown as 5, 5 and 3.
    EXPECT_EQ(Crop(at03, l.countdown), Crop(at07, l.countdown)) << "5 s left both times";
    EXPECT_NE(Crop(at03, l.countdown), Crop(at23, l.countdown)) << "5 s left against 3";
    EXPECT_NE(Crop(at03, l.progress), Crop(at23, l.progress)) << "the progress bar moves";

    Click(l.close.center());
    EXPECT_EQ(video.closed, 1);
    // Closed before its 5 s were over, so nothing is paid.
    EXPECT_EQ(video.rewarded, 0);
    EXPECT_EQ(gameClicks, 0);
    EXPECT_TRUE(IsGame(Picture(), {135, 240}));
    EXPECT_EQ(window.glErrorCount(), 0);
}

TEST_F(AdOverlayOffscreen, RewardedVideoWatchedToTheEndPaysThenItsCloseEndsIt) {
    Shown video;
    Show(AdFormat::Rewarded, video);
    // Just past the length of 5 s. The reward is paid at the end of the video, without waiting for
    // the close.
    StepSeconds(5.1);
    EXPECT_EQ(video.rewarded, 1);
    EXPECT_EQ(video.closed, 0) << "a person closes it";
    const frontend::AdLayout l = Layout(video.id);
    Click(l.close.center());
    EXPECT_EQ(video.closed, 1);
    // Still 1: closing afterwards does not pay a second time.
    EXPECT_EQ(video.rewarded, 1);
}

TEST_F(AdOverlayOffscreen, TheAdvertLabelFollowsTheSystemLanguage) {
    Shown inter;
    Show(AdFormat::Interstitial, inter);
    const frontend::AdLayout l = Layout(inter.id);
    const frontend::RgbaImage english = Picture();
    // No frame is stepped between the two pictures, so the language is the only difference and
    // must be read while drawing.
    engine::Device::SetSystemLanguage("Russian");
    const frontend::RgbaImage russian = Picture();
    EXPECT_NE(Crop(english, l.badge), Crop(russian, l.badge));
    EXPECT_NE(Crop(english, l.slogan), Crop(russian, l.slogan));
    // Screenshots to look at: the interstitial in both languages.
    if (const char* tmp = std::getenv("CAFE_TEST_TMP")) {
        // Does nothing if the directory already exists.
        std::filesystem::create_directories(tmp);
        frontend::WritePng(std::string(tmp) + "/ad_interstitial_en.png", english);
        frontend::WritePng(std::string(tmp) + "/ad_interstitial_ru.png", russian);
    }
}

}  // namespace
