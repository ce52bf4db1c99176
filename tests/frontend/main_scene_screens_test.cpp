// The real scenes drawn offscreen in both languages: the loading screen as the first frame, the
// tutorial's hand over the button to hold, the top bar's day, the win window's result card, the
// machine in its own colour, and the cup shop's shelf with every design. Each picture is
// also written to the tests' scratch folder ("screens/"), to be looked at.
#include "frontend/Capture.h"

#include "app/runner/Bot.h"
#include "app/runner/InputDriver.h"
#include "frontend/Window.h"
#include "frontend/src/AdOverlay.h"

#include "PixelProbe.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/TutorialManager.h"
#include "progression/shop/ShopManager.h"
#include "framework/ui/UIManager.h"
#include "screens/CompleteWindow.h"
#include "screens/LoseWindow.h"
#include "screens/WinWindow.h"
#include "services/sharing/PngTexture.h"
#include "engine/ui/Button.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Language {
    const char* system;  // the device's language
    const char* day;     // the top bar's "Day 1"
    const char* winTitle;
    const char* loadingTitle;
    const char* notPlayed;  // the result card's label of a cup not played
};
// Found by GoogleTest through the argument's namespace; a failure then names the language instead
// of dumping the struct's bytes.
void PrintTo(const Language& l, std::ostream* os) { *os << l.system; }

// Each test runs once per Language. SetUp prepares the language, the settings and the window but
// loads nothing, so that a test can first write progress into the store; Boot then loads the start
// scene, and RunFor steps it and draws the picture to check. Tests find labels with TextIn and
// check them with Draws, or hide an object, render again and count the changed pixels with
// Differing.
class MainSceneScreens : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // The device language is shared by the whole process, so the old value is kept here and
        // put back in TearDown.
        previousLanguage = engine::Device::systemLanguage();
        engine::Device::SetSystemLanguage(GetParam().system);
        // The fixture keeps its own pointer to the installed store, through which tests set the
        // saved level before Boot.
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 270;
        o.height = 480;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Device::SetSystemLanguage(previousLanguage);
    }
    // Call it after any change to the store. It is a function returning void because ASSERT_TRUE
    // needs that.
    void Boot() {
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
    }
    frontend::RgbaImage RunFor(double _seconds) {
        // Counts from the present time, so successive calls add up. Only the state after the last
        // step is drawn.
        const double until = engine.time().unscaledTime + _seconds;
        while (engine.time().unscaledTime + 1e-9 < until) engine.Step(1.0f / 60.0f);
        window.Render(engine);
        return window.ReadPicture();
    }
    // Keeps the picture for a person to look at.
    void Keep(const frontend::RgbaImage& _picture, const std::string& _name) {
        // The language is part of the file name, as in "win_Russian.png", so the two runs do not
        // overwrite each other's pictures.
        const char* tmp = std::getenv("CAFE_TEST_TMP");
        const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "screens";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(frontend::WritePng((dir / (_name + "_" + GetParam().system + ".png")).string(), _picture));
    }
    // Whether the text draws: its rectangle holds both light and dark pixels.
    static bool Draws(const frontend::RgbaImage& _picture, const engine::RectTransform& _rect) {
        const engine::Rect r = _rect.PixelRect();
        // The range starts inverted, so an empty rectangle gives -765 and fails. A spread above
        // 120 of the possible 765 counts as glyphs against a background.
        int lo = 255 * 3, hi = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
                const auto p = _picture.At(x, y);
                lo = std::min(lo, p.r + p.g + p.b);
                hi = std::max(hi, p.r + p.g + p.b);
            }
        return hi - lo > 120;
    }
    // Counts pixels whose three channel differences sum to more than 60: a change of 20 in every
    // channel is not counted, 21 is. Both pictures must have the same size. The rectangle's edges
    // are cut to whole pixels and the upper ones are left out, so x from 10.6 to 20.2 covers
    // columns 10 to 19; it is not clipped to the picture.
    static int Differing(const frontend::RgbaImage& _a, const frontend::RgbaImage& _b, const engine::Rect& _r) {
        int n = 0;
        for (int y = static_cast<int>(_r.yMin()); y < static_cast<int>(_r.yMax()); ++y)
            for (int x = static_cast<int>(_r.xMin()); x < static_cast<int>(_r.xMax()); ++x) {
                const auto p = _a.At(x, y), q = _b.At(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
            }
        return n;
    }
    // Looks through the objects of that name until one holds a text equal to the wanted one, so
    // several objects may share the name. Returns null when none matches.
    engine::Text* TextIn(const char* _object, const std::string& _equal) {
        engine::Text* found = nullptr;
        engine.VisitAll([&](engine::GameObject& _go) {
            if (found || _go.Name() != _object) return;
            for (engine::Text* t : _go.GetComponentsInChildren<engine::Text>(true))
                if (t->text == _equal) found = t;
        });
        return found;
    }

    std::string previousLanguage;
    std::shared_ptr<engine::MemorySettingsStore> store;
    // Declared before the engine and the window, so it is there while they are constructed and
    // outlives them.
    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
};

TEST_P(MainSceneScreens, TheFirstDayShowsTheHandOverCoffeeAndTheDayInTheTopBar) {
    Boot();
    const frontend::RgbaImage shown = RunFor(0.8);
    Keep(shown, "tutorial");

    // One hand is up, over the coffee button.
    TutorialManager* tutorial = TutorialManager::Instance();
    ASSERT_GE(tutorial->hands.size(), 1u);
    engine::RectTransform* hand = tutorial->hands[0].Get();
    ASSERT_TRUE(hand && hand->gameObject().activeInHierarchy());
    engine::GameObject* coffee = engine.Find(MainLayout::kUiButtonCoffee);
    ASSERT_NE(coffee, nullptr);
    // The distance is in picture pixels, and the button's own height is the tolerance.
    EXPECT_LT(glm::distance(hand->PixelRect().center(), coffee->GetComponent<engine::RectTransform>()->PixelRect().center()),
              coffee->GetComponent<engine::RectTransform>()->PixelRect().height)
        << "the hand points at the coffee button";
    // ... and it is in the picture: without it, its part of the picture changes.
    hand->gameObject().SetActive(false);
    // Rendered without a step: time stands still, so the hidden hand is the only change between
    // the two pictures.
    window.Render(engine);
    const frontend::RgbaImage without = window.ReadPicture();
    hand->gameObject().SetActive(true);
    EXPECT_GT(Differing(shown, without, hand->PixelRect()), 50);

    // The top bar's day, in the device's language, drawn.
    engine::Text* day = TextIn("day_panel", GetParam().day);
    ASSERT_NE(day, nullptr) << "no \"" << GetParam().day << "\" in the top bar";
    EXPECT_TRUE(Draws(shown, *day->gameObject().GetComponent<engine::RectTransform>()));

    // The machine's body (its left side, clear of the cup, the dial and the stream) is its enamel,
    // not a light's colour.
    const engine::Vec3 body = engine::Camera::main()->WorldToScreenPoint(MainLayout::kMachineBodyCenter +
                                                                         engine::Vec3(-0.75f, 0.1f, -0.62f));
    // The mean of a small patch, so that a single odd pixel does not decide the result.
    const probe::Mean seen = probe::MeanAround(shown, {body.x, body.y}, 2);
    const engine::Color enamel = engine::Color::FromHex(MainLayout::colors::kMachine);
    EXPECT_GT(seen.r, seen.g + 0.15f) << "the body looks " << seen.r << " " << seen.g << " " << seen.b;
    // Loose on purpose of shading: light alters the drawn red, while the check above settles that
    // red leads green.
    EXPECT_LT(std::abs(seen.r - enamel.r), 0.35f);
}

TEST_P(MainSceneScreens, AWonDayShowsTheResultCard) {
    // Must come before Boot, as the level is to be in the store when the game loads its progress.
    // The key is the project's prefix followed by the name.
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 3);
    Boot();
    // The start scene is the loading screen, so the main scene and its GameManager need this time
    // to appear.
    RunFor(0.5);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    const int scores[3] = {100, 95, 90};
    // Fills in three finished levels and calls Win directly, with no drinks poured. The scores add
    // up to 285, the total looked for on the card below.
    for (size_t i = 0; i < 3; ++i) gm->completedLevelsData[i].percent = scores[i];
    gm->Win();
    // The figures are compared as finished text, so the picture must come after the counters stop:
    // 1 s + 1.5 s = 2.5 s, which leaves 0.3 s to spare.
    const frontend::RgbaImage shown = RunFor(2.8);  // the window after 1 s, the counters done by 1.5 s after
    Keep(shown, "win");

    engine::GameObject* win = gm->winWindow.Get();
    ASSERT_TRUE(win && win->activeInHierarchy());
    engine::Text* title = TextIn(MainLayout::kWindowWin, GetParam().winTitle);
    ASSERT_NE(title, nullptr) << "no \"" << GetParam().winTitle << "\" on the card";
    EXPECT_TRUE(Draws(shown, *title->gameObject().GetComponent<engine::RectTransform>()));
    for (const char* figure : {"285", "100%", "95%", "90%"}) {
        engine::Text* t = TextIn(MainLayout::kWindowWin, figure);
        ASSERT_NE(t, nullptr) << figure;
        EXPECT_TRUE(Draws(shown, *t->gameObject().GetComponent<engine::RectTransform>())) << figure;
    }
}

TEST_P(MainSceneScreens, TheFirstFrameIsTheLoadingScreen) {
    Boot();
    // A single step, because more of them would let loading finish and the main scene take over.
    engine.Step(1.0f / 60.0f);
    window.Render(engine);
    const frontend::RgbaImage first = window.ReadPicture();
    Keep(first, "loading");
    EXPECT_NE(engine.activeScene().name(), scenes::kMainScene);
    engine::Text* title = TextIn("loading_title", GetParam().loadingTitle);
    ASSERT_NE(title, nullptr) << "no \"" << GetParam().loadingTitle << "\" on the loading screen";
    EXPECT_TRUE(Draws(first, *title->gameObject().GetComponent<engine::RectTransform>()));
}

TEST_P(MainSceneScreens, TheShopShelfShowsEveryDesign) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);
    Boot();
    RunFor(1.0);
    // Clicks go straight to the button components. The waits between them give the menu, and then
    // the shop, time to open.
    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    RunFor(1.0);
    engine::GameObject* shopButton = engine.Find("button_cup_shop");
    ASSERT_NE(shopButton, nullptr);
    ASSERT_TRUE(shopButton->GetComponent<engine::Button>()->Click());
    const frontend::RgbaImage shown = RunFor(2.0);  // the camera's move to the shelf
    Keep(shown, "shop");

    ShopManager* shop = engine.FindFirstActive<ShopManager>();
    ASSERT_NE(shop, nullptr);
    ASSERT_GE(shop->items.size(), 8u);
    // Each design is in the picture: hiding it changes its part of the picture.
    int seen = 0;
    for (const auto& item : shop->items) {
        ASSERT_TRUE(item.meshBack);
        // The parent of the back mesh is switched, so everything under the design disappears
        // together.
        engine::GameObject* design = item.meshBack->gameObject().parent();
        ASSERT_TRUE(design && design->activeInHierarchy()) << "the shop shows locked designs too";
        const engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(design->transform().position());
        // A box 16 pixels wide, centred on the design's origin, and 30 high, rising from it: an
        // origin at (100, 200) gives x 92 to 108 and y 200 to 230.
        const engine::Rect around{p.x - 8, p.y, 16, 30};
        design->SetActive(false);
        window.Render(engine);
        const frontend::RgbaImage without = window.ReadPicture();
        // Shown again before the next turn, so each comparison with the full picture lacks just
        // one design.
        design->SetActive(true);
        // A point behind the camera can also project into the picture, so depth is checked too.
        // More than 40 of the box's 480 pixels must change.
        if (p.z > 0 && Differing(shown, without, around) > 40) ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(shop->items.size()));
}

bool Overlap(const engine::Rect& _a, const engine::Rect& _b) {
    return _a.xMin() < _b.xMax() && _b.xMin() < _a.xMax() && _a.yMin() < _b.yMax() && _b.yMin() < _a.yMax();
}

// Every label stays in its box at the largest values the game holds (the last day, all the money
// there is) on the game screen, the lose window, the menu and the win window; the drink buttons'
// captions clear of each other and of the machine's lamps, the money clear of its coin.
TEST_P(MainSceneScreens, EveryLabelFitsItsBoxAtTheLargestValues) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", INT_MAX - 1);
    Boot();
    RunFor(1.0);
    Brelk::Currency::CurrencyManager::Money()->AddWithoutAnimation(INT_MAX);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    auto check = [&](const std::string& _screen) {
        window.Render(engine);
        Keep(window.ReadPicture(), "labels_" + _screen);
        const std::vector<frontend::DrawnLabel> labels = window.drawnLabels();
        EXPECT_GT(labels.size(), 3u) << _screen;
        for (const frontend::DrawnLabel& l : labels)
            EXPECT_TRUE(l.fits) << _screen << ": \"" << l.text << "\" of " << l.object->Path() << " sticks out";
        return labels;
    };
    auto boxOf = [](const std::vector<frontend::DrawnLabel>& _labels, const std::string& _path) {
        for (const frontend::DrawnLabel& l : _labels)
            if (l.object->Path().find(_path) != std::string::npos) return l.box;
        ADD_FAILURE() << "no label under " << _path;
        return engine::Rect{};
    };

    RunFor(1.0);
    const auto game = check("game");
    std::vector<engine::Rect> captions, lamps;
    for (const char* button : {MainLayout::kUiButtonMilk, MainLayout::kUiButtonCoffee, MainLayout::kUiButtonSyrup})
        captions.push_back(boxOf(game, std::string(button) + "/caption"));
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* lamp = engine.Find("lamp_" + std::to_string(i));
        ASSERT_NE(lamp, nullptr);
        const engine::Vec3 c = lamp->transform().position();
        const engine::Vec3 lo = engine::Camera::main()->WorldToScreenPoint(c - engine::Vec3(0.1f, 0.06f, 0));
        const engine::Vec3 hi = engine::Camera::main()->WorldToScreenPoint(c + engine::Vec3(0.1f, 0.06f, 0));
        lamps.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    // Clear by a margin a reader sees: a hundredth of the picture's height from the lamps, and
    // between neighbours two hundredths of its width (a few spaces of such a caption).
    const float clear = 0.01f * static_cast<float>(window.pictureHeight());
    const float apart = 0.02f * static_cast<float>(window.pictureWidth());
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            const engine::Rect lamp{lamps[j].x - clear, lamps[j].y - clear, lamps[j].width + 2 * clear, lamps[j].height + 2 * clear};
            EXPECT_FALSE(Overlap(captions[i], lamp)) << "caption " << i << ", lamp " << j;
        }
        if (i > 0) {
            EXPECT_GE(captions[i].xMin() - captions[i - 1].xMax(), apart) << "captions " << i - 1 << " and " << i << " run together";
        }
    }

    // Labels that fit at their own size keep it: two lines on the skip button, one word on the card.
    auto keepsItsSize = [&](const std::vector<frontend::DrawnLabel>& _labels, const std::string& _path) {
        for (const frontend::DrawnLabel& l : _labels) {
            if (l.object->Path().find(_path) == std::string::npos) continue;
            const engine::Text* t = l.object->GetComponent<engine::Text>();
            const float scale = static_cast<float>(window.pictureHeight()) / MainLayout::kReferenceResolution.y;
            EXPECT_EQ(l.pixelSize, static_cast<int>(std::lround(static_cast<float>(t->fontSize) * scale))) << _path;
            return;
        }
        ADD_FAILURE() << "no label under " << _path;
    };
    gm->CompleteCup();  // an empty cup fails
    RunFor(3.0);
    const auto lose = check("lose");
    keepsItsSize(lose, "button_skip/caption");
    keepsItsSize(lose, "total_caption");
    ASSERT_TRUE(engine.Find(MainLayout::kButtonLoseMenu)->GetComponent<engine::Button>()->Click());
    RunFor(1.5);
    const auto menu = check("menu");
    engine::GameObject* coin = engine.Find("money_icon");
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(Overlap(boxOf(menu, "money_text/label"), coin->GetComponent<engine::RectTransform>()->PixelRect()))
        << "the money runs over its coin";
    ASSERT_TRUE(engine.Find("button_start")->GetComponent<engine::Button>()->Click());
    RunFor(1.5);
    for (size_t i = 0; i < 3; ++i) gm->completedLevelsData[i].percent = 100;
    gm->Win();
    RunFor(2.8);
    check("win");
}

// Mean brightness (0..1) of a picture's pixels in a rectangle.
float Brightness(const frontend::RgbaImage& _picture, const engine::Rect& _r) {
    float sum = 0;
    int n = 0;
    for (int y = static_cast<int>(_r.yMin()); y < static_cast<int>(_r.yMax()); ++y)
        for (int x = static_cast<int>(_r.xMin()); x < static_cast<int>(_r.xMax()); ++x) {
            const auto p = _picture.At(x, y);
            sum += (0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) / 255.0f;
            ++n;
        }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

// A cup of coffee alone on the result card reads as a drink: its icon stands out from the card
// around it by a light rim, and is not the empty placeholder's look.
TEST_P(MainSceneScreens, APureCoffeeCupOnTheCardStandsOutFromIt) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 3);
    Boot();
    RunFor(0.5);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    const std::vector<IdListPtr> coffee(100, std::make_shared<IdList>(IdList{GameManager::kCoffeeId}));
    for (size_t i = 0; i < 3; ++i) {
        gm->completedLevelsData[i].percent = 100;
        gm->completedLevelsData[i].icon = gm->CreateFinalIconDrink(coffee);
    }
    gm->Win();
    const frontend::RgbaImage shown = RunFor(2.8);
    Keep(shown, "coffee_icons");
    engine::GameObject* icon = gm->winWindow->FindChild("card/cup_slot_1/cup_icon_1");
    ASSERT_TRUE(icon && icon->activeInHierarchy());
    const engine::Rect r = icon->GetComponent<engine::RectTransform>()->PixelRect();
    const engine::Rect slot = icon->parent()->GetComponent<engine::RectTransform>()->PixelRect();
    // The drink, the rim just outside the icon (a tenth of its width), and the card beside the slot.
    const float edge = std::max(2.0f, r.width * 0.1f);
    const float drink = Brightness(shown, {r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge});
    const float rim = Brightness(shown, {r.x - edge, r.y + edge, edge * 0.8f, r.height - 2 * edge});
    const float outside = Brightness(shown, {slot.x - 6, slot.y + slot.height * 0.3f, 4, slot.height * 0.4f});
    EXPECT_GT(rim - drink, 0.3f) << "no light rim between the coffee (" << drink << ") and the card";
    EXPECT_GT(rim - outside, 0.3f) << "no light rim between the card (" << outside << ") and the coffee";
}

// The complete window's "Goal" caption stands over the pass mark's marker, clear of the title.
TEST_P(MainSceneScreens, TheGoalCaptionStandsOverThePassMark) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 3);
    Boot();
    RunFor(0.5);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_TRUE(gm && gm->completeWindow);
    gm->completeWindow->Init(50);  // below the mark: its marker stays
    Brelk::UI::UIManager::ShowWindow(&gm->completeWindow->gameObject());
    RunFor(1.0);
    window.Render(engine);
    Keep(window.ReadPicture(), "complete");
    engine::Rect title, caption, mark, markLine;
    for (const frontend::DrawnLabel& l : window.drawnLabels()) {
        const std::string path = l.object->Path();
        if (path.ends_with("window_complete/card/title")) title = l.box;
        if (path.find("pass_caption") != std::string::npos) caption = l.box;
        if (path.ends_with("pass_percent")) mark = l.box;
    }
    engine::GameObject* line = gm->completeWindow->gameObject().FindChild("card/bar/bar_markers/pass_line");
    ASSERT_NE(line, nullptr);
    markLine = line->GetComponent<engine::RectTransform>()->PixelRect();
    ASSERT_GT(caption.width, 0) << "the caption is not drawn";
    ASSERT_GT(title.width, 0);
    const float gap = 0.01f * static_cast<float>(window.pictureHeight());
    EXPECT_LT(caption.yMax() + gap, title.yMin()) << "the caption touches the title";
    EXPECT_LT(std::abs(caption.center().x - markLine.center().x), caption.width * 0.5f) << "the caption is away from its marker";
    EXPECT_GE(caption.yMin(), mark.yMax() - 1) << "the caption sits on the marker's percent";
}

// The picture the view screen shares is the room's: the advert banner on the screen is not in it.
TEST_P(MainSceneScreens, TheSharedPictureHoldsNoAdvert) {
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / (std::string("share_") + GetParam().system);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string previousData = engine::Application::persistentDataPath();
    engine::Application::SetPersistentDataPath(dir.string());
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);
    Boot();
    RunFor(1.0);
    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    RunFor(1.0);
    ASSERT_TRUE(engine.Find("button_view")->GetComponent<engine::Button>()->Click());
    const frontend::RgbaImage screen = RunFor(2.0);
    const engine::AdNetwork* network = engine.FindSystem<engine::AdNetwork>();
    ASSERT_NE(network, nullptr);
    frontend::AdRect banner;
    for (const engine::PresentedAd& ad : network->OnScreen())
        if (ad.format == engine::AdFormat::Banner) banner = frontend::LayoutAd(ad, screen.width, screen.height).frame;
    ASSERT_FALSE(banner.empty()) << "no banner on the view screen";

    ASSERT_TRUE(engine.Find("button_share")->GetComponent<engine::Button>()->Click());
    const std::filesystem::path file = dir / "screenshot.png";
    for (int i = 0; i < 60 && !std::filesystem::exists(file); ++i) RunFor(1.0 / 60.0);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto shared = sharing::LoadPngTexture(file.string(), screen.width, screen.height);
    ASSERT_TRUE(shared && shared->width() == screen.width && shared->height() == screen.height);
    // Where the banner is on the screen, the shared picture shows something else.
    int same = 0, all = 0;
    for (int y = static_cast<int>(banner.y); y < static_cast<int>(banner.y + banner.h); ++y)
        for (int x = static_cast<int>(banner.x); x < static_cast<int>(banner.x + banner.w); ++x) {
            const auto p = screen.At(x, y);
            const engine::Color q = shared->GetPixel(x, y);
            const int d = std::abs(p.r - static_cast<int>(q.r * 255)) + std::abs(p.g - static_cast<int>(q.g * 255)) +
                          std::abs(p.b - static_cast<int>(q.b * 255));
            ++all;
            if (d < 30) ++same;
        }
    EXPECT_LT(same, all / 4) << "the banner is in the shared picture";
    engine::Application::SetPersistentDataPath(previousData);
}

// A day lost on its first cup: the two cups not played read as closed, in the device's language.
TEST_P(MainSceneScreens, ALostDayShowsTheCupsNotPlayedAsClosed) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 3);
    Boot();
    RunFor(0.5);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->CompleteCup();  // an empty cup fails
    const frontend::RgbaImage shown = RunFor(3.0);
    Keep(shown, "lose");
    engine::GameObject* lose = gm->loseWindow.Get() ? &gm->loseWindow->gameObject() : nullptr;
    ASSERT_TRUE(lose && lose->activeInHierarchy());
    for (const char* slot : {"card/cup_slot_1/cup_percent_1", "card/cup_slot_2/cup_percent_2"}) {
        engine::GameObject* go = lose->FindChild(slot);
        ASSERT_NE(go, nullptr) << slot;
        const engine::Text* label = go->GetComponent<engine::Text>();
        EXPECT_EQ(label->text, GetParam().notPlayed) << slot;
        EXPECT_TRUE(Draws(shown, *go->GetComponent<engine::RectTransform>())) << slot;
    }
}

// The chosen design is marked plainly on either board: the upper one is seen from below its edge.
TEST_P(MainSceneScreens, TheShopMarksTheChosenDesignOnBothBoards) {
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);
    Boot();
    RunFor(1.0);
    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    RunFor(1.0);
    ASSERT_TRUE(engine.Find("button_cup_shop")->GetComponent<engine::Button>()->Click());
    RunFor(2.0);
    ShopManager* shop = engine.FindFirstActive<ShopManager>();
    ASSERT_NE(shop, nullptr);
    ASSERT_GE(shop->items.size(), 8u);
    for (const size_t id : {size_t{0}, size_t{4}}) {  // the first design of each board
        shop->items[id].IsOpen = true;
        shop->SelectItem(static_cast<int>(id));
        engine::GameObject* design = shop->items[id].meshBack->gameObject().parent();
        engine::GameObject* marker = design->FindChild("Selected");
        ASSERT_TRUE(marker && marker->activeInHierarchy()) << "design " << id;
        window.Render(engine);
        const frontend::RgbaImage marked = window.ReadPicture();
        Keep(marked, "shop_selected_" + std::to_string(id));
        marker->SetActive(false);
        window.Render(engine);
        const frontend::RgbaImage unmarked = window.ReadPicture();
        marker->SetActive(true);
        // Around the design, a good part of the picture is the marker's.
        const engine::Vec3 base = engine::Camera::main()->WorldToScreenPoint(design->transform().position());
        const engine::Rect around{base.x - 30, base.y - 10, 60, 70};
        EXPECT_GT(Differing(marked, unmarked, around), 300) << "the mark of design " << id << " hardly shows";
    }
}

// The first three days as a player plays them, with the pictures looked at where the game went
// wrong before: the first cup of day 2 on the tray, a lost day's labels in the device's language,
// the cup shop's Back button clear of the advert banner and its chosen design marked.
TEST_P(MainSceneScreens, TheFirstThreeDaysLookRight) {
    window.Render(engine);  // the screen at the window's size from the start
    Boot();
    cafe::InputDriver input{engine};
    cafe::Bot bot(engine, input, {3, 1.0f});
    double day2CupSince = -1;
    bool day2Seen = false;
    bool day1Won = false;
    for (int frame = 0; frame < 60 * 180 && !bot.Done(); ++frame) {
        // Nobody is here to close an advert by hand: the viewer watches each to its end.
        if (engine::AdNetwork* network = engine.FindSystem<engine::AdNetwork>())
            network->settings.viewer = engine::AdNetworkSettings::Viewer::Watch;
        input.FeedDue(engine.time().unscaledTime);
        bot.BeforeFrame();
        engine.Step(1.0f / 60.0f);
        GameManager* gm = engine.FindFirstActive<GameManager>();
        if (day2Seen || !gm || gm->IndexCurrentLevel() != 2) continue;
        // The level turns 2 at day 1's win, while its last cup is still on the tray: day 2's first cup
        // is the one after the win window.
        const bool winUp = gm->winWindow && gm->winWindow->activeInHierarchy();
        if (winUp) day1Won = true;
        if (!day1Won || winUp || !gm->currentCoffee) continue;
        const double now = engine.time().unscaledTime;
        if (day2CupSince < 0) day2CupSince = now;
        if (now - day2CupSince < 1.0) continue;
        // A second into day 2's first cup: the cup is on the tray, at its full size, in the picture.
        day2Seen = true;
        engine::GameObject& cup = gm->currentCoffee->gameObject();
        EXPECT_TRUE(cup.activeInHierarchy()) << "day 2's first cup";
        EXPECT_GT(cup.transform().lossyScale().y, 0.5f) << "day 2's first cup has shrunk";
        const engine::Vec3 at = engine::Camera::main()->WorldToScreenPoint(
            cup.transform().TransformPoint({0, 0.5f * gm->currentCoffee->height, 0}));
        window.Render(engine);
        const frontend::RgbaImage with = window.ReadPicture();
        Keep(with, "day2_cup");
        cup.SetActive(false);
        window.Render(engine);
        const frontend::RgbaImage without = window.ReadPicture();
        cup.SetActive(true);
        EXPECT_GT(Differing(with, without, {at.x - 12, at.y - 12, 24, 24}), 150) << "day 2's first cup is not in the picture";
    }
    ASSERT_TRUE(bot.Done()) << "the bot won " << bot.levelsWon() << " of three days";
    EXPECT_TRUE(day2Seen);

    // Day 4 lost on its first cup: no label of the window is left in another language.
    RunFor(2.0);
    ASSERT_TRUE(engine.Find("button_start")->GetComponent<engine::Button>()->Click());
    RunFor(1.5);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    gm->CompleteCup();
    Keep(RunFor(3.0), "day4_lose");
    for (const frontend::DrawnLabel& l : window.drawnLabels()) {
        std::string lower = l.text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower, "close") << l.object->Path();
        if (std::string(GetParam().system) == "Russian") {
            EXPECT_EQ(lower.find("close"), std::string::npos) << "English on the Russian lose window: " << l.object->Path();
        }
    }

    // The cup shop, open from day 5, with the banner up.
    gm->SetIndexCurrentLevel(5);
    ASSERT_TRUE(engine.Find(MainLayout::kButtonLoseMenu)->GetComponent<engine::Button>()->Click());
    RunFor(2.0);
    engine::GameObject* shopButton = engine.Find("button_cup_shop");
    ASSERT_TRUE(shopButton && shopButton->activeInHierarchy());
    ASSERT_TRUE(shopButton->GetComponent<engine::Button>()->Click());
    const frontend::RgbaImage shop = RunFor(2.0);
    Keep(shop, "day5_shop");
    frontend::AdRect banner;
    if (const engine::AdNetwork* network = engine.FindSystem<engine::AdNetwork>())
        for (const engine::PresentedAd& ad : network->OnScreen())
            if (ad.format == engine::AdFormat::Banner) banner = frontend::LayoutAd(ad, shop.width, shop.height).frame;
    ASSERT_FALSE(banner.empty()) << "no banner in the shop";
    engine::GameObject* back = engine.Find("button_back_cup_shop");
    ASSERT_TRUE(back && back->activeInHierarchy());
    const engine::Rect b = back->GetComponent<engine::RectTransform>()->PixelRect();
    EXPECT_FALSE(banner.Contains(b.center())) << "the shop's Back button is under the banner";
    EXPECT_GE(b.yMin(), banner.y + banner.h - 1) << "the banner covers part of the shop's Back button";
    ShopManager* shopManager = engine.FindFirstActive<ShopManager>();
    ASSERT_NE(shopManager, nullptr);
    ASSERT_GE(shopManager->CurrentSelectedItem(), 0);
    engine::GameObject* design = shopManager->items[static_cast<size_t>(shopManager->CurrentSelectedItem())].meshBack->gameObject().parent();
    engine::GameObject* marker = design->FindChild("Selected");
    ASSERT_TRUE(marker && marker->activeInHierarchy());
    marker->SetActive(false);
    window.Render(engine);
    const frontend::RgbaImage unmarked = window.ReadPicture();
    marker->SetActive(true);
    const engine::Vec3 base = engine::Camera::main()->WorldToScreenPoint(design->transform().position());
    EXPECT_GT(Differing(shop, unmarked, {base.x - 30, base.y - 10, 60, 70}), 300) << "the chosen design is not marked";
}

INSTANTIATE_TEST_SUITE_P(Languages, MainSceneScreens,
                         ::testing::Values(Language{"English", "Day 1", "Day complete", "My café", "Closed"},
                                           Language{"Russian", "День 1", "День завершён", "Моё кафе", "Закрыта"}),
                         [](const auto& _info) { return std::string(_info.param.system); });

}  // namespace
