// The room view and sharing, built as in the scene: what the picture hides and shows around a
// share, the capture's file (never an old one), the share request in both languages, the desktop's
// share panel, and the X-key screenshots.
#include "gameplay/TestLevel.h"

#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "scene/MainLayout.h"
#include "scene/MainTranslations.h"
#include "scene/MainView.h"
#include "screens/ViewScreen.h"
#include "services/sharing/ScreenShot.h"
#include "services/sharing/SharePanel.h"
#include "services/sharing/Sharing.h"

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Device.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/ShareSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace view_sharing_test {

using namespace gameplay_test;
namespace fs = std::filesystem;
using Mode = LocalizationManager::EnTypeLocalization;

namespace {

// Simulated seconds per frame. Waits in these tests are counted in frames, so changing this also
// changes how much animation time they cover: Steps(6) is 0.3 s, Steps(10) is 0.5 s.
constexpr float kDt = 0.05f;

// A file that is missing or cannot be opened reads as an empty string, so a comparison with the
// expected content fails instead of throwing.
std::string ReadFile(const fs::path& _path) {
    std::ifstream in(_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the whole content is in the file
// on return. An existing file is truncated; a missing parent folder is not created, and then
// nothing is written and no error is raised.
void WriteFile(const fs::path& _path, const std::string& _content) { std::ofstream(_path, std::ios::binary) << _content; }

// The view screen, the sharing object and the share panel of the scene over a test level, in a data
// folder of their own. The capturer writes "capture <n>" to the asked file `captureDelay` frames
// after the frame in which it was asked (0: right after that frame, as the window does), or never;
// the share sheet records every request.
class View : public ::testing::Test {
protected:
    // Declared before the level, so it is constructed first and destroyed last, and is there for
    // the level's whole life.
    engine::TraceCapture trace;
    TestLevel level{5};
    fs::path dataDir;
    // Read by its initialiser, before the constructor body points the application at the test's
    // folder, so the destructor can put the old path back.
    std::string previousDataPath = engine::Application::persistentDataPath();
    engine::ScreenCapture::Capturer previousCapturer;
    // The initialiser does two things: it removes the sheet in force and keeps it for the
    // destructor. The clipboard writer below is handled the same way, so a copy finds no writer
    // during a test.
    engine::ShareSheet::Sheet previousSheet = engine::ShareSheet::SetSheet(nullptr);
    engine::Clipboard::Writer previousWriter = engine::Clipboard::SetWriter(nullptr);
    engine::Application::FolderOpener previousFolderOpener;

    // Read when a capture is asked, not when its file is written, so a test has to set it before
    // the frame that makes the request.
    int captureDelay = 0;
    bool captureWrites = true;
    // Counts the requests, including those that never get a file because captureWrites is false.
    int captures = 0;
    struct Pending {
        std::string path;
        // Frames still to let pass; Step counts it down and writes the file once it finds 0.
        int frames;
    };
    std::vector<Pending> pending;
    std::vector<engine::ShareRequest> shared;
    std::vector<std::string> foldersOpened;
    int completed = 0;

    engine::GameObject* menuScreen = nullptr;
    engine::GameObject* topBar = nullptr;
    scenes::ViewParts parts;
    SharePanel* panel = nullptr;

    // Swaps the process-wide hooks (data path, capturer, folder opener, share sheet) for the
    // test's own, then builds the scene's parts. The data path is set before the scene is built,
    // so nothing built here can pick up the previous folder.
    View() {
        const char* tmp = std::getenv("CAFE_TEST_TMP");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, as in
        // "HiddenFromThePressUntilThePictureExists/0", which would otherwise make a nested folder.
        for (char& c : name)
            if (c == '/') c = '_';
        dataDir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                  ("view_sharing_" + std::to_string(::getpid()) + "_" + name);
        // Process ids are reused, so a folder left by an earlier run could bear the same name; its
        // picture would upset the tests that check which files exist.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
        previousCapturer = engine::ScreenCapture::SetCapturer([this](const std::string& _path, int) {
            ++captures;
            // With captureWrites off the request is still answered with true, so the sharing code
            // waits for a file that does not come rather than being told of a failure.
            if (captureWrites) pending.push_back({_path, captureDelay});
            return true;
        });
        previousFolderOpener = engine::Application::SetFolderOpener([this](const std::string& _folder) {
            foldersOpened.push_back(_folder);
            return true;
        });

        engine::Engine& e = level.engine;
        engine::GameObject* ui = engine::CreateUIObject(e, "ui_root", nullptr);
        ui->AddComponent<engine::CanvasGroup>();
        ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
        menuScreen = engine::CreateUIObject(e, MainLayout::kMenuScreen, ui);
        menuScreen->AddComponent<engine::CanvasGroup>();
        menuScreen->SetActive(false);
        engine::GameObject* blackout = engine::CreateUIObject(e, "ui_blackout", ui);
        blackout->AddComponent<engine::CanvasGroup>();
        blackout->SetActive(false);
        parts = scenes::BuildView(e, ui, level.gm->cameraController.Get(), menuScreen);
        topBar = engine::CreateUIObject(e, "top_bar", ui);
        panel = scenes::FinishView(e, ui, parts.viewScreen, topBar);
        ui->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& _u) {
            // The menu must not open by itself when the level starts; Open() puts the view screen
            // up instead.
            _u.showMainScreenOnStart = false;
            _u.mainScreen = menuScreen;
            _u.blackoutWindows = blackout;
        });
        Record();
        // Counts the ends of shares, whether or not a picture came; the test without a picture
        // relies on this.
        parts.sharing->CompleteShare.Subscribe([this] { ++completed; });
    }

    // The hooks installed by the constructor capture this fixture, so they have to be replaced
    // before it is gone. The folder is removed last, with an error code, because an exception must
    // not leave a destructor.
    ~View() override {
        engine::ScreenCapture::SetCapturer(std::move(previousCapturer));
        engine::ShareSheet::SetSheet(std::move(previousSheet));
        engine::Clipboard::SetWriter(std::move(previousWriter));
        engine::Application::SetFolderOpener(std::move(previousFolderOpener));
        engine::Application::SetPersistentDataPath(previousDataPath);
        engine::Device::ResetToDefaults();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }

    // The share sheet records the requests (instead of the panel).
    void Record() {
        // Answers true, meaning the share was taken. SharePanel::Install later replaces this hook,
        // so `shared` stays empty in a test that uses the panel.
        engine::ShareSheet::SetSheet([this](const engine::ShareRequest& _r) {
            shared.push_back(_r);
            return true;
        });
    }

    // The language in force and the translation table (the scene's rows, or none).
    void Translations(Mode _mode, bool _rows = true) {
        // Tests that need a language call this before Open(), so both objects exist when the level
        // takes its first frame. Without rows the base object is still created, but its elements
        // are left as they were.
        level.engine.CreateObject("localization_manager")->AddComponentWith<LocalizationManager>(
            [&](LocalizationManager& _m) { _m.typeLocalization = _mode; });
        level.engine.CreateObject("localization_base")->AddComponentWith<LocalizationBase>([&](LocalizationBase& _b) {
            if (_rows) _b.elements = MainTranslations::Table();
        });
    }

    // Starts the level and opens the view screen.
    void Open() {
        // One frame first, so that the level has started before the manager is asked for a screen;
        // the six frames after it give the change of screen 0.3 s to finish.
        Step();
        Brelk::UI::UIManager::ShowScreen(parts.viewScreen);
        Steps(6);
    }

    // One frame, then the capturer's due files, as the window writes them after drawing the frame.
    void Step() {
        // The engine goes first: a request made during this frame is already in `pending` below,
        // and with no delay its file is written before Step returns. The game can see that file in
        // the next frame at the earliest.
        level.engine.Step(kDt);
        for (auto it = pending.begin(); it != pending.end();) {
            // The old value is tested, then lowered. With 0 the file is written in the pass of the
            // asking frame; with 5 the passes see 5, 4, 3, 2, 1 and skip, and the sixth writes,
            // five frames after the request.
            if (it->frames-- > 0) {
                ++it;
                continue;
            }
            // The number is the count at the time of writing, not of asking. It matches the file's
            // own request as long as one capture is outstanding at a time.
            WriteFile(it->path, "capture " + std::to_string(captures));
            it = pending.erase(it);
        }
    }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) Step();
    }

    engine::GameObject* Find(const char* _name) const { return level.engine.Find(_name); }
    // A failed ASSERT leaves only this helper, and the calling test carries on. The check for an
    // active object keeps a test from clicking a button the player could not reach, since Click()
    // is called directly.
    void Press(const char* _name) {
        engine::GameObject* go = Find(_name);
        ASSERT_NE(go, nullptr) << _name;
        ASSERT_TRUE(go->activeInHierarchy()) << _name;
        go->GetComponent<engine::Button>()->Click();
    }
    // The interface left out of the picture is in view, the caption is not.
    bool Normal() const {
        // Not the opposite of Arranged(): if only some of the four objects have been switched,
        // both are false. FramesUntilRestored uses this to catch a half-changed view.
        return Share()->activeSelf() && Menu()->activeSelf() && topBar->activeSelf() && !parts.caption->activeSelf();
    }
    bool Arranged() const {
        return !Share()->activeSelf() && !Menu()->activeSelf() && !topBar->activeSelf() && parts.caption->activeSelf();
    }
    engine::GameObject* Share() const { return &parts.view->buttonShare->gameObject(); }
    engine::GameObject* Menu() const { return &parts.view->buttonMenu->gameObject(); }
    // Steps until the view is back to normal; the number of frames it took (-1: not within _max).
    int FramesUntilRestored(int _max) {
        // Steps before it looks, so the smallest result is 1 and a view that is already normal
        // still costs a frame. Each frame that is not yet normal must be fully arranged, which
        // rules out flicker during the wait.
        for (int frame = 1; frame <= _max; ++frame) {
            Step();
            if (Normal()) return frame;
            EXPECT_TRUE(Arranged()) << "frame " << frame;
        }
        return -1;
    }
    fs::path Picture() const { return dataDir / Sharing::kFileName; }
    int AnalyticsCount(const std::string& _event) const {
        int n = 0;
        // The comparison adds 0 or 1. A record without an "event" field reads as "" and is not
        // counted for a named event.
        for (const nlohmann::json& r : trace.Of("analytics")) n += r.value("event", "") == _event;
        return n;
    }
};

// ---------------------------------------------------------------- around the capture

struct DelayCase {
    int delay;  // frames between the capture request and its file
};
std::ostream& operator<<(std::ostream& _os, const DelayCase& _c) { return _os << "delay " << _c.delay; }

class ViewDelays : public View, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ViewDelays, HiddenFromThePressUntilThePictureExists) {
    // Has to be set before the press, as the capturer copies it at the request. With a delay of 5
    // the capture is asked in frame 1, the file is written after frame 6 and the view is back in
    // frame 7, which is 2 + 5.
    captureDelay = GetParam().delay;
    Translations(Mode::EN);
    Open();
    ASSERT_TRUE(Normal());
    Press("button_share");
    EXPECT_TRUE(Arranged());  // at once, before any frame
    // The capture is asked at the end of the next frame; the routine sees the file one frame after
    // it is written.
    EXPECT_EQ(FramesUntilRestored(100), 2 + captureDelay);
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(fs::path(shared[0].path), Picture());
    EXPECT_TRUE(fs::exists(Picture()));
    EXPECT_EQ(AnalyticsCount("Sharing"), 1);
}

// 0 is a file written straight after the asking frame. With 58 the file appears after frame 59 and
// is seen in frame 60, the longest successful wait tried here.
INSTANTIATE_TEST_SUITE_P(Capture, ViewDelays, ::testing::Values(DelayCase{0}, DelayCase{5}, DelayCase{58}));

TEST_F(View, NoPictureGivesUpAfterSixtyFramesOnceAndSharesNothing) {
    captureWrites = false;
    Open();
    Press("button_share");
    // One frame to reach the capture, then the full wait of kWaitFrames.
    EXPECT_EQ(FramesUntilRestored(200), 1 + Sharing::kWaitFrames);
    // More frames after the end, to show that the share neither completes a second time nor asks
    // for another capture.
    Steps(20);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(captures, 1);
    EXPECT_TRUE(shared.empty());  // a share without its picture is not offered
    EXPECT_TRUE(trace.Of("share").empty());
}

TEST_F(View, EveryPressSendsSharingButOneShareRunsAtATime) {
    captureDelay = 10;
    Open();
    Press("button_share");
    Step();
    // Called on the view directly, because Press() would fail on the hidden button. It must send
    // the analytics event without starting a second capture.
    parts.view->ButtonShare();  // a second press while the first share waits (the button is hidden)
    // A share with a delay of 10 takes 2 + 10 = 12 frames and one has already passed, so 11
    // remain. The next share is counted from its press and takes all 12.
    EXPECT_EQ(FramesUntilRestored(100), 11);
    Press("button_share");
    EXPECT_EQ(FramesUntilRestored(100), 12);
    // Three presses, of which the one in the middle started no share: hence three events but two
    // completions, captures and requests.
    EXPECT_EQ(AnalyticsCount("Sharing"), 3);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(shared.size(), 2u);
}

// ---------------------------------------------------------------- the file

TEST_F(View, AnOldPictureIsRemovedBeforeTheCaptureAndNeverShared) {
    // Written before the press, under the very name the share will use, so a wait that merely
    // looks for an existing file would accept it.
    WriteFile(Picture(), "old");
    captureDelay = 10;
    Open();
    Press("button_share");
    Steps(2);  // the old file would have satisfied the wait here
    EXPECT_FALSE(fs::exists(Picture()));
    EXPECT_TRUE(Arranged());
    // The share takes 2 + 10 = 12 frames, and the two steps above are already spent. A restart or
    // an early end caused by the old file would change this number.
    EXPECT_EQ(FramesUntilRestored(100), 10);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(ReadFile(shared[0].path), "capture 1");
}

TEST_F(View, TwoSharesOverwriteTheSameFile) {
    Open();
    Press("button_share");
    FramesUntilRestored(100);
    // Read before the second press, because that share replaces the file and the first content
    // could no longer be checked.
    const std::string first = ReadFile(Picture());
    Press("button_share");
    FramesUntilRestored(100);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].path, shared[1].path);
    EXPECT_EQ(first, "capture 1");
    EXPECT_EQ(ReadFile(Picture()), "capture 2");
    // Counts the entries of the data folder: the picture must be the only one, with no numbered
    // copies or temporary files left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dataDir), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------- the request's texts

struct TextCase {
    const char* name;
    Mode mode;
    // False leaves the translation table unfilled, to see what a request carries when no text can
    // be found.
    bool rows;
};
std::ostream& operator<<(std::ostream& _os, const TextCase& _c) { return _os << _c.name; }

class ViewTexts : public View, public ::testing::WithParamInterface<TextCase> {};

// Looks the text up in the scene's table itself, not through the localization objects, so the
// expected value does not depend on the code being tested. An unknown key gives nullopt.
std::optional<std::string> Row(const std::string& _key, bool _russian) {
    for (const LocalizationBase::LocElement& e : MainTranslations::Table())
        if (e.key == _key) return _russian ? e.rusText : e.engText;
    return std::nullopt;
}

TEST_P(ViewTexts, TheRequestCarriesTheTranslatedTitleAndText) {
    const TextCase& c = GetParam();
    Translations(c.mode, c.rows);
    Open();
    Press("button_share");
    FramesUntilRestored(100);
    ASSERT_EQ(shared.size(), 1u);
    const bool russian = c.mode == Mode::RU;
    const std::optional<std::string> title = c.rows ? Row("TitleKey", russian) : std::nullopt;
    const std::optional<std::string> text = c.rows ? Row("DescriptionKey", russian) : std::nullopt;
    if (c.rows) {
        // Without this, a key missing from the table would give nullopt on the expected side, and
        // a request with no title would pass as correct.
        ASSERT_TRUE(title && text);
    }
    // Without rows the title must be absent altogether: an empty string or the bare key would not
    // equal nullopt.
    EXPECT_EQ(shared[0].title, title);
    EXPECT_EQ(shared[0].text, text);
    const auto records = trace.Of("share");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["title"].is_null(), !c.rows);
    // The default is false, so a record that lacks the field fails the check too.
    EXPECT_TRUE(records[0].value("exists", false));
}

INSTANTIATE_TEST_SUITE_P(Languages, ViewTexts,
                         ::testing::Values(TextCase{"Russian", Mode::RU, true}, TextCase{"English", Mode::EN, true},
                                           TextCase{"NoRows", Mode::EN, false}));

// ---------------------------------------------------------------- back to the menu

TEST_F(View, TheMenuButtonShowsTheMenuWithTheMoneyPanel) {
    std::vector<std::optional<Brelk::UI::UIManager::EnTypeShow>> money;
    Open();
    // Subscribed after Open(), so that only what the menu button causes is collected. A null state
    // is kept as nullopt and can thus be told from SHOW.
    Brelk::UI::UIManager::Instance()->OnChangeViewMoney.Subscribe([&](const Brelk::UI::UIManager::ElementState* _s) {
        money.push_back(_s ? std::optional(_s->ShowType) : std::nullopt);
    });
    Press("button_view_menu");
    Steps(10);
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), menuScreen);
    EXPECT_TRUE(menuScreen->activeSelf());
    EXPECT_FALSE(parts.viewScreen->activeSelf());
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0], Brelk::UI::UIManager::EnTypeShow::SHOW);
}

// ---------------------------------------------------------------- the desktop's share panel

TEST_F(View, ThePanelShowsTheShareAndHandsOnItsFolderAndPath) {
    Translations(Mode::RU);
    // Replaces the recording sheet of the constructor, so the request reaches the real panel and
    // the checks below read the panel instead of `shared`.
    SharePanel::Install(panel);
    Open();
    Press("button_share");
    FramesUntilRestored(100);
    // The view is restored first; these frames give the panel's window time to open before it is
    // examined.
    Steps(6);
    engine::GameObject* window = &panel->gameObject();
    ASSERT_TRUE(window->activeSelf());
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->GetCountWindowInStack(), 1);
    // The row is an optional: if the key were missing it would be nullopt, which equals no string,
    // so the check cannot pass by accident.
    EXPECT_EQ(panel->title->text, Row("TitleKey", true));
    EXPECT_EQ(panel->description->text, Row("DescriptionKey", true));
    EXPECT_EQ(panel->SharedPath(), Picture().string());

    Press("button_share_copy");
    const auto copies = trace.Of("clipboard");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].value("text", ""), Picture().string());
    // The fixture took the clipboard writer away, so the copy is recorded with its text but
    // reported as not done. The default of true makes a record without the field fail.
    EXPECT_FALSE(copies[0].value("copied", true));  // headless: no clipboard

    Press("button_share_folder");
    ASSERT_EQ(foldersOpened.size(), 1u);
    EXPECT_EQ(fs::path(foldersOpened[0]), fs::absolute(dataDir).lexically_normal());
    EXPECT_EQ(trace.Of("open-folder").size(), 1u);

    Press("button_close_share");
    Steps(10);
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->GetCountWindowInStack(), 0);
}

TEST_F(View, APanelGoneRefusesTheShareWithoutCrashing) {
    SharePanel::Install(panel);
    // `panel` dangles from here on and must not be used. The installed sheet has to find out by
    // itself that its panel is gone and answer false.
    level.engine.DestroyImmediate(&panel->gameObject());
    EXPECT_FALSE(engine::ShareSheet::Share({Picture().string(), "t", "x"}));
}

// ---------------------------------------------------------------- development screenshots

TEST_F(View, TheXKeyWritesNumberedScreenshotsIntoTheirFolder) {
    std::vector<std::string> asked;
    // Replaces the fixture's capturer and writes at once, so `pending` and `captures` play no part
    // here. The destructor still restores the capturer that was in force before the fixture.
    engine::ScreenCapture::SetCapturer([&](const std::string& _path, int) {
        asked.push_back(_path);
        WriteFile(_path, "x");
        return true;
    });
    Open();
    auto* shot = level.engine.FindFirstActive<ScreenShot>();
    ASSERT_NE(shot, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Press and release each get a frame of their own, so that the next round is a new press
        // and not a key still held down.
        engine::Input::PressKey(engine::KeyCode::X);
        Step();
        engine::Input::ReleaseKey(engine::KeyCode::X);
        Step();
    }
    // A data folder given relative to the working folder (`--data-dir d`) is taken once, not twice.
    engine::Application::SetPersistentDataPath(fs::relative(dataDir).string());
    engine::Input::PressKey(engine::KeyCode::X);
    Step();
    engine::Input::ReleaseKey(engine::KeyCode::X);
    Step();
    ASSERT_EQ(asked.size(), 3u);
    // Both sides are made canonical because the asked path may be relative and the temporary
    // folder may be reached through a link; plain comparison would see different spellings of one
    // folder.
    EXPECT_EQ(fs::weakly_canonical(fs::path(asked[2]).parent_path()), fs::weakly_canonical(dataDir / ScreenShot::kFolder))
        << asked[2];
    // WriteFile creates no folders, so finding the file also shows that the screenshot folder
    // existed before the capture was asked.
    EXPECT_TRUE(fs::exists(dataDir / ScreenShot::kFolder / fs::path(asked[2]).filename())) << asked[2];
    // The loop below compares parent folders as spelled, which suits only the two paths asked
    // while the data path was absolute.
    asked.pop_back();
    EXPECT_EQ(shot->CaptureCount(), 3);
    EXPECT_NE(asked[0], asked[1]);
    // "screenshot", a number (maybe negative), maybe "_n" for a name already taken, ".png".
    const auto wellNamed = [](std::string _n) {
        const std::string head = "screenshot", tail = ".png";
        // The length is checked first, so that the comparison with the tail and the subtraction
        // below cannot go under zero. It also rejects "screenshot.png", which has no number.
        if (_n.size() <= head.size() + tail.size() || _n.rfind(head, 0) != 0 ||
            _n.compare(_n.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        std::string mid = _n.substr(head.size(), _n.size() - head.size() - tail.size());
        if (!mid.empty() && mid[0] == '-') mid.erase(0, 1);
        const size_t under = mid.find('_');
        // "screenshot-12_2.png" leaves "12_2" here, giving number "12" and suffix "2". Without an
        // underscore the suffix is taken as "1" so that it passes; "5_" gives an empty suffix and
        // is rejected.
        const std::string number = mid.substr(0, under), suffix = under == std::string::npos ? "1" : mid.substr(under + 1);
        const auto digits = [](const std::string& _d) {
            return !_d.empty() && _d.find_first_not_of("0123456789") == std::string::npos;
        };
        return digits(number) && digits(suffix);
    };
    for (const std::string& p : asked) {
        EXPECT_EQ(fs::path(p).parent_path(), dataDir / ScreenShot::kFolder);
        EXPECT_TRUE(wellNamed(fs::path(p).filename().string())) << p;
    }
    // The picture must not land directly in the working folder, where a bare file name would put
    // it.
    EXPECT_FALSE(fs::exists(fs::current_path() / fs::path(asked[0]).filename()));
}

struct HashCase {
    std::int64_t ticks;
    const char* file;
};
std::ostream& operator<<(std::ostream& _os, const HashCase& _c) { return _os << _c.file; }
class ScreenShotNames : public ::testing::TestWithParam<HashCase> {};

TEST_P(ScreenShotNames, TheNumberIsTheTicksHalvesExclusiveOred) {
    // The upper and lower 32 bits are exclusive-ored and the result is printed as a signed 32-bit
    // number. For 638400000000000000 the halves are 0x08DC0D6A and 0xE89C0000, which give
    // 0xE0400D6A, that is -532673174.
    EXPECT_EQ(ScreenShot::FileName(GetParam().ticks), GetParam().file);
}

// Equal halves cancel to 0, a lower half of all ones gives -1, and an upper half of 0x7FFFFFFF
// gives the largest positive number, so both signs and the upper limit are covered.
INSTANTIATE_TEST_SUITE_P(
    Ticks, ScreenShotNames,
    ::testing::Values(HashCase{0, "screenshot0.png"}, HashCase{0x0000000100000001LL, "screenshot0.png"},
                      HashCase{0x00000000FFFFFFFFLL, "screenshot-1.png"},
                      HashCase{0x7FFFFFFF00000000LL, "screenshot2147483647.png"},
                      HashCase{638400000000000000LL, "screenshot-532673174.png"}));

}  // namespace

}  // namespace view_sharing_test
