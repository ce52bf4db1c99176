// A simulated advert network for the desktop and for tests: adverts load after a latency, fill or
// not, can fail to show, and a viewer watches them to the end or closes them early. Both advert SDK
// stand-ins load and show through it, so a seed and the settings replay the same adverts.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };

struct AdNetworkSettings {
    double fillRate = 0.9;               // chance that a load fills
    double latency = 1.0;                // seconds (unscaled time) from a load to its answer
    // Watch: to the end (an interstitial as soon as it can be closed); Close: closes early (1 s in,
    // or as soon as an interstitial can be closed); Person: only Close() ends it.
    enum class Viewer { Watch, Close, Person } viewer = Viewer::Watch;
    double interstitialCloseDelay = 3.0; // seconds before an interstitial's close control shows
    double rewardedLength = 5.0;         // seconds of a rewarded video
    double showFailRate = 0.0;           // chance that a show fails
};

// The answer to a load: code 0 when filled, 3 "No fill", 2 "Network error".
struct AdLoadResult {
    bool filled = false;
    int code = 0;
    std::string message;
};

// What a shown advert reports. `rewarded` comes only at the end of a watched rewarded video, before
// `closed`.
struct AdShowCallbacks {
    std::function<void()> opened, rewarded, closed;
    std::function<void(int code, const std::string& message)> failed;
};

// An advert on the screen now, for the frontend to draw.
struct PresentedAd {
    int id = 0;
    AdFormat format = AdFormat::Banner;
    std::string adUnit;
    double elapsed = 0;         // seconds since it opened
    double length = 0;          // the video's length; 0 for banners
    bool closeAvailable = false;
    Vec2 size{0, 0};            // a banner's size in dp; 0 for full screen
};

// AdNetwork: an engine system, ticked each frame on unscaled time; every callback runs on the main
// thread inside that tick. Owns its adverts' state; holds the callbacks it is given until they run.
class AdNetwork final : public EngineSystem {
public:
    // The current engine's network, added if missing; nullptr with no engine.
    static AdNetwork* Current();

    AdNetworkSettings settings;

    int Load(AdFormat format, const std::string& adUnit, std::function<void(const AdLoadResult&)> done,
             Vec2 bannerSize = {0, 0});
    bool IsLoaded(int id) const;
    // False (and nothing called) when the advert is not loaded; a show failure calls `failed`.
    bool Show(int id, AdShowCallbacks callbacks);
    void Hide(int id);     // banners
    void Destroy(int id);
    void Close(int id);    // a person's (or the viewer's) close
    std::vector<PresentedAd> OnScreen() const;

    void Tick(FramePhase phase, const Time& time) override;

private:
    enum class Stage { Loading, Loaded, Opening, Open, Failing, Spent };
    struct Ad {
        AdFormat format = AdFormat::Banner;
        std::string adUnit;
        Vec2 size{0, 0};
        Stage stage = Stage::Loading;
        double waited = 0;      // seconds of the load so far
        double elapsed = 0;     // seconds on screen
        bool visible = false;   // a banner being shown
        bool rewardGiven = false;
        bool closeAsked = false;
        std::function<void(const AdLoadResult&)> done;
        AdShowCallbacks callbacks;
    };

    double Draw();  // [0, 1), from the network's own stream (seeded from engine::Random's seed)
    Ad* Find(int id);
    const Ad* Find(int id) const;
    bool FullScreenOpen() const;
    void Advance(int id, double dt);

    std::vector<std::pair<int, Ad>> ads_;  // by id, in the order loaded
    std::vector<int> tickIds_;              // Tick's list of ids, kept for its memory
    int nextId_ = 1;
    std::mt19937_64 generator_;
    std::uint64_t seededWith_ = 0;
    bool seeded_ = false;
};

}  // namespace engine
