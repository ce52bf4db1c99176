// The game in a browser: the page's program. It mounts the stored files from IndexedDB, sets the
// platform up from the page (URL parameters, language, safe area, vibration, sharing, links), and
// then runs the frontend's window one frame per animation frame (emscripten's main-loop callback);
// the browser has no threads, so every part runs on this one.
//
// URL parameters: ?lang=ru|en (else navigator.language), ?ads=google|max|none, ?seed=N,
// ?fps=1 (the frame-time overlay), ?trace=1 (the event trace handed to the page as it happens),
// ?consent=personalised|non-personalised (an answer about personalised adverts stored when none is,
// as cafe --consent; else the consent window asks at the first start), ?scale=X (the render scale
// held at X canvas pixels per CSS pixel, between the floor and the device's ratio, instead of
// following the frames: for measuring what a scale costs).
//
// The page reads window.cafe (see web/page/index.html): phase, marks (performance.now() of the first
// frame drawn, of the first frame of play), frame times, the trace, and state() for the level and money.
#include "RenderScale.h"
#include "WebAudio.h"
#include "WebPlatform.h"

#include "app/runner/InputDriver.h"
#include "app/runner/Runner.h"

#include "effects/FPSDisplay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Application.h"
#include "engine/platform/CrashReports.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaBridge.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "frontend/Window.h"
#include "gameplay/GameManager.h"
#include "scene/MainAds.h"
#include "scene/Scenes.h"
#include "services/ads/AdConsent.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr const char* kDataDir = "/data";

// clang-format off
EM_JS(void, js_phase, (const char* phase), { if (window.cafe) window.cafe.setPhase(UTF8ToString(phase)); });
EM_JS(void, js_frame, (double stepMs, double drawMs, int scene), { if (window.cafe) window.cafe.frame(stepMs, drawMs, scene); });
EM_JS(void, js_trace, (const char* line), { if (window.cafe) window.cafe.trace.push(JSON.parse(UTF8ToString(line))); });
EM_JS(int, js_gesture_seen, (), { return window.cafe && window.cafe.gesture ? 1 : 0; });
EM_JS(int, js_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, js_render_scale, (double scale, double ratio, int width, int height, double sceneScale, int changes), {
  if (window.cafe) window.cafe.render = { scale: scale, devicePixelRatio: ratio, width: width, height: height, sceneScale: sceneScale, changes: changes };
});
// clang-format on

// Everything the frames share; lives for the page's lifetime.
struct WebGame {
    engine::Engine engine;
    frontend::Window window;
    bool trace = false;
    bool audioOpen = false;
    web::WebAudioOutput audio;
    web::RenderScale renderScale;
    double heldScale = 0;  // ?scale's, 0: the render scale follows the frames
    double lastWorkMs = 0;  // the previous frame's step and drawing
    int shownW = 0, shownH = 0;  // what window.cafe.render last showed
    double shownRatio = 0, shownScene = 0;
    bool started = false;
    long frame = 0;
    double last = 0;
    int lastScene = -1;
    engine::Ref<GameManager> gameManager;
    std::unique_ptr<cafe::InputDriver> locator;
    // The built-in player, when the page asks for it (cafe_web_autoplay): the desktop's run session,
    // so its fingers go down and up through the same input driver, fed before each step.
    std::unique_ptr<cafe::RunSession> botRun;
    int botSteps = 1;  // engine steps per animation frame while it plays (fixed 1/60 s each above 1)
};
std::unique_ptr<WebGame> g_game;

// 0 the start scene (its loading screen), 1 the game's scene, -1 none.
int SceneCode(engine::Engine& engine) {
    const std::string& name = engine.activeScene().name();
    if (name == scenes::kMainScene) return 1;
    if (name == scenes::kStartScene) return 0;
    return -1;
}

void ForwardTrace() {
    if (!engine::EventTrace::Enabled() || engine::EventTrace::Records().empty()) return;
    for (const nlohmann::json& record : engine::EventTrace::Records()) js_trace(record.dump().c_str());
    // Handed over: start an empty capture so the page's copy is the only one kept.
    engine::EventTrace::Close();
    engine::EventTrace::StartCapture();
}

void Frame() {
    WebGame& g = *g_game;
    if (!g.started) return;
    const double now = emscripten_get_now();
    auto& engine = g.engine;
    if (!g.window.PollEvents(engine)) {  // the page is being left: keep what was written
        engine::PlayerPrefs::Save();
        return;
    }
    // Browsers start sound only after a touch or a key: the first one opens the audio device.
    if (!g.audioOpen && js_gesture_seen()) {
        g.audio.Open(engine.GetOrAddSystem<engine::AudioSystem>().mixer());
        g.audioOpen = true;
    }
    // A hidden tab pauses the game (the settings are committed on pause) until it shows again.
    const bool hidden = js_hidden() != 0;
    if (hidden != engine.paused()) engine.SetPaused(hidden);
    if (engine.paused()) {
        g.last = now;
        return;
    }
    const double sinceLast = g.frame == 0 ? 1.0 / 60.0 : (now - g.last) / 1000.0;
    // The render scale follows the device pixel ratio as it is now (zoom, another screen) and the
    // measured frames; it is the scene's. The backing store is the canvas's CSS size at the
    // interface's scale (the same, or its floor), and the scene is drawn at its fraction of that.
    // SDL sizes the canvas only on a resize, so it is set here each frame it differs, and the
    // picture refitted.
    double cssW = 1, cssH = 1;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = web::DevicePixelRatio();
    const double sceneScale = g.heldScale > 0 ? std::clamp(g.heldScale, web::RenderScale::Floor(ratio), std::max(ratio, 0.1))
                                              : g.renderScale.Update(ratio, cssW * cssH, sinceLast * 1000.0, g.lastWorkMs);
    const double scale = web::RenderScale::Interface(sceneScale, ratio);
    int canvasW = 1, canvasH = 1;
    emscripten_get_canvas_element_size("#canvas", &canvasW, &canvasH);
    const int wantW = std::max(1, static_cast<int>(std::lround(cssW * scale)));
    const int wantH = std::max(1, static_cast<int>(std::lround(cssH * scale)));
    if (wantW != canvasW || wantH != canvasH) {
        emscripten_set_canvas_element_size("#canvas", wantW, wantH);
        canvasW = wantW;
        canvasH = wantH;
        g.window.SetDrawableSize(canvasW, canvasH, static_cast<float>(static_cast<double>(canvasW) / std::max(1.0, cssW)));
    }
    g.window.SetSceneFraction(static_cast<float>(sceneScale / scale));
    if (wantW != g.shownW || wantH != g.shownH || ratio != g.shownRatio || sceneScale != g.shownScene) {
        js_render_scale(scale, ratio, canvasW, canvasH, sceneScale, g.renderScale.changes());
        g.shownW = wantW;
        g.shownH = wantH;
        g.shownRatio = ratio;
        g.shownScene = sceneScale;
    }
    auto& safe = engine.GetOrAddSystem<Brelk::Notch::SimulatedSafeArea>();
    safe.area = web::PictureSafeArea(canvasW, canvasH, web::SafeAreaInsets(), scale);
    safe.referenceWidth = std::max(1, g.window.pictureWidth());
    safe.referenceHeight = std::max(1, g.window.pictureHeight());

    float dt = std::clamp(static_cast<float>(sinceLast), 1e-4f, 0.1f);
    g.last = now;
    if (g.botRun && g.botRun->botDone()) g.botRun.reset();
    int steps = 1;
    if (g.botRun && g.botSteps > 1) {
        steps = g.botSteps;
        dt = 1.0f / 60.0f;
    }
    const double stepStart = emscripten_get_now();
    for (int i = 0; i < steps && !engine.quitRequested(); ++i) {
        if (g.botRun) g.botRun->BeforeFrame(g.frame);
        engine.Step(dt);
        engine::AnalyticsSdk::Current().WaitForChecks();  // single-threaded: delivers the answers here
        if (g.botRun) g.botRun->AfterFrame();
        ++g.frame;
    }
    const double drawStart = emscripten_get_now();
    g.window.RenderAndPresent(engine);
    const double drawEnd = emscripten_get_now();
    g.audio.Pump(sinceLast);
    ForwardTrace();
    const int scene = SceneCode(engine);
    js_frame(drawStart - stepStart, drawEnd - drawStart, scene);
    g.lastWorkMs = drawEnd - stepStart;
    if (scene != g.lastScene) {
        g.lastScene = scene;
        js_phase(scene == 1 ? "playing" : scene == 0 ? "loading" : "other");
    }
}

void Start(int mounted) {
    if (!mounted) engine::Log::Warning("web: no IndexedDB: progress is kept for this page only");
    WebGame& g = *g_game;
    // The page has no threads: every commit is written on the main thread (and then synced).
    engine::SqliteStoreOptions storeOptions;
    storeOptions.writerThread = false;
    storeOptions.writeAheadLog = false;  // IndexedDB's files have no shared memory for one
    engine::PlayerPrefs::Install(
        std::make_shared<web::SyncedSettingsStore>(engine::SqliteSettingsStore::Open(kDataDir, storeOptions)));
    engine::Application::SetPersistentDataPath(kDataDir);
    engine::AnalyticsSdk::Install(std::make_unique<engine::LocalAnalyticsSdk>(kDataDir));
    engine::CrashReporter::Install(std::make_unique<engine::LocalCrashReporter>(kDataDir));

    frontend::WindowOptions options;
    options.keepPrograms = false;  // WebGL has no program binaries
    options.glCheckFrames = 600;   // about every 10 s: each check waits for the GPU process
    if (!g.window.Open(options)) {
        js_phase("failed");
        return;
    }
    // After the window, which installs its own (game controller) bridge.
    engine::JavaBridge::Install(std::make_unique<web::VibrateBridge>());
    web::InstallShareAndLinks();
    web::InstallAnnouncer();
    g.engine.LoadScene(scenes::kStartScene);
    g.started = true;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void cafe_web_mounted(int ok) { Start(ok); }

// The page's view of the game: {"scene", "frame", "level", "money", "syncs"} as JSON (valid until the
// next call).
EMSCRIPTEN_KEEPALIVE const char* cafe_web_state() {
    static std::string text;
    nlohmann::json j;
    if (g_game) {
        j["scene"] = g_game->engine.activeScene().name();
        j["frame"] = g_game->frame;
        GameManager* gm = g_game->gameManager.Get();
        if (!gm || !gm->gameObject().activeInHierarchy()) {
            gm = g_game->engine.FindFirstActive<GameManager>();
            g_game->gameManager = engine::Ref<GameManager>(gm);
        }
        j["level"] = gm ? gm->IndexCurrentLevel() : 0;
        auto* money = Brelk::Currency::CurrencyManager::Money();
        j["money"] = money ? money->Value() : 0;
    }
    text = j.dump();
    return text.c_str();
}

// Where a person would touch the named object (an interface element's centre, else the object's
// screen position), in CSS pixels of the page from its top left: {"x", "y"}, or null.
EMSCRIPTEN_KEEPALIVE const char* cafe_web_locate(const char* name) {
    static std::string text;
    nlohmann::json j;
    if (g_game && g_game->started) {
        WebGame& g = *g_game;
        if (!g.locator) g.locator = std::make_unique<cafe::InputDriver>(g.engine);
        if (auto p = g.locator->ScreenPositionOf(name)) {
            int canvasW = 1, canvasH = 1;
            emscripten_get_canvas_element_size("#canvas", &canvasW, &canvasH);
            double cssW = 1, cssH = 1;
            emscripten_get_element_css_size("#canvas", &cssW, &cssH);
            const double ratio = canvasW / std::max(1.0, cssW);  // the render scale, canvas pixels per CSS pixel
            const double offsetX = (canvasW - g.window.pictureWidth()) / 2;
            const double offsetY = (canvasH - g.window.pictureHeight()) / 2;
            j["x"] = (offsetX + p->x) / ratio;
            j["y"] = (canvasH - (offsetY + p->y)) / ratio;
        }
    }
    text = j.dump();
    return text.c_str();
}

// Lets the built-in player (cafe --autoplay's) play on from here until it has won `levels` levels,
// then hands the game back; 0 stops it. `stepsPerFrame` (1 to 32) fast-forwards its play: that many
// steps of 1/60 s each animation frame, each with its input fed first, as a headless run does.
EMSCRIPTEN_KEEPALIVE void cafe_web_autoplay(int levels, int stepsPerFrame) {
    if (!g_game || !g_game->started) return;
    WebGame& g = *g_game;
    g.botRun.reset();
    if (levels <= 0) return;
    cafe::RunOptions options;
    options.autoplayLevels = levels;
    g.botSteps = std::clamp(stepsPerFrame, 1, 32);
    g.botRun = std::make_unique<cafe::RunSession>(g.engine, options);
}

// Whether the built-in player is still playing (1) or has won its levels or was never asked (0).
EMSCRIPTEN_KEEPALIVE int cafe_web_autoplaying() { return g_game && g_game->botRun && !g_game->botRun->botDone() ? 1 : 0; }

// A stored setting's value by its whole key (as the "setting" trace records name it), as JSON; null
// when absent.
EMSCRIPTEN_KEEPALIVE const char* cafe_web_stored(const char* key) {
    static std::string text;
    nlohmann::json j;
    const engine::SettingsStore& store = engine::PlayerPrefs::Store();
    if (auto i = store.GetInt(key)) j = *i;
    else if (auto f = store.GetFloat(key)) j = *f;
    else if (auto s = store.GetString(key)) j = *s;
    text = j.dump();
    return text.c_str();
}

}  // extern "C"

int main() {
    g_game = std::make_unique<WebGame>();
    WebGame& g = *g_game;
    std::uint64_t seed = 1;
    if (auto text = web::UrlParameter("seed")) {
        std::uint64_t v = 0;
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (ec == std::errc() && end == text->data() + text->size()) seed = v;
        else engine::Log::Warning("web: ?seed takes a whole number (got \"{}\"); seed 1", *text);
    }
    engine::Random::Seed(seed);
    const std::string lang = web::UrlParameter("lang").value_or("");
    if (lang == "ru" || lang == "en") engine::Device::SetSystemLanguage(lang == "ru" ? "Russian" : "English");
    else engine::Device::SetSystemLanguage(engine::Device::LanguageFromLocale(web::BrowserLanguage()));
    engine::Device::SetOperatingSystem("Web");
    engine::Device::SetDeviceModel("Browser");
    if (auto text = web::UrlParameter("scale")) {
        char* end = nullptr;
        const double v = std::strtod(text->c_str(), &end);
        if (!text->empty() && end == text->c_str() + text->size() && v > 0 && std::isfinite(v)) g.heldScale = v;
        else engine::Log::Warning("web: ?scale takes a positive number (got \"{}\"); the scale follows the frames", *text);
    }
    g.trace = web::UrlParameter("trace").value_or("") == "1";
    if (g.trace) engine::EventTrace::StartCapture();
    // No threads in the page.
    engine::AnalyticsSdk::SetSingleThreaded(true);

    scenes::RegisterScenes(g.engine);
    if (auto ads = web::UrlParameter("ads")) {
        scenes::AdProvider provider = scenes::AdProvider::None;
        if (scenes::ParseAdProvider(*ads, provider)) scenes::SetAdProviderOverride(provider);
        else engine::Log::Warning("web: ?ads takes google, max or none (got \"{}\")", *ads);
    }
    // The player is asked about personalised adverts before any is requested, as in the native game.
    AdConsent::Answer consent = AdConsent::Answer::None;
    if (auto text = web::UrlParameter("consent"); text && *text != "ask" && !AdConsent::Parse(*text, consent))
        engine::Log::Warning("web: ?consent takes personalised, non-personalised or ask (got \"{}\"); the window asks", *text);
    if (consent != AdConsent::Answer::None) scenes::SetAskConsent(true, consent);
    else scenes::SetAskConsent(true);
    auto& net = g.engine.GetOrAddSystem<engine::AdNetwork>().settings;
    net.viewer = engine::AdNetworkSettings::Viewer::Person;
    g.engine.GetOrAddSystem<FrameTimeOverlay>().shown = web::UrlParameter("fps").value_or("") == "1";

    emscripten_set_main_loop(Frame, 0, 0);
    web::MountPersistentFolder(kDataDir);
    return 0;
}
