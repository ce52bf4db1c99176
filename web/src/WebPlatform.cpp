#include "WebPlatform.h"

#include "engine/core/Log.h"
#include "engine/platform/Announcer.h"
#include "engine/platform/Application.h"
#include "engine/platform/ShareSheet.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace web {
namespace {

constexpr int kLongestVibrationMs = 10000;    // browsers refuse longer patterns

// clang-format off
EM_JS(int, js_url_parameter, (const char* name, char* out, int size), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return -1;
    stringToUTF8(value, out, size);
    return lengthBytesUTF8(value);
});

EM_JS(void, js_language, (char* out, int size), {
    stringToUTF8((navigator.languages && navigator.languages[0]) || navigator.language || "", out, size);
});

// The page's live region (#announcer): a screen reader reads each new text in it once. The same text
// twice in a row is said again: the region is emptied first and filled a moment later. The page keeps
// every text said in window.cafe.announced (the browser test reads both).
EM_JS(void, js_announce, (const char* text), {
    const said = UTF8ToString(text);
    if (window.cafe) window.cafe.announce(said);
});

// A hidden element whose padding is the safe-area insets (the page holds it: #safe-area).
EM_JS(void, js_safe_area, (double* out), {
    const el = document.getElementById("safe-area");
    const s = el ? getComputedStyle(el) : null;
    const px = (v) => (s ? parseFloat(s.getPropertyValue(v)) || 0 : 0);
    HEAPF64[(out >> 3) + 0] = px("padding-top");
    HEAPF64[(out >> 3) + 1] = px("padding-right");
    HEAPF64[(out >> 3) + 2] = px("padding-bottom");
    HEAPF64[(out >> 3) + 3] = px("padding-left");
});

EM_JS(int, js_can_vibrate, (), { return typeof navigator.vibrate === "function" ? 1 : 0; });

EM_JS(void, js_vibrate, (const int* pattern, int count), {
    if (typeof navigator.vibrate !== "function") return;
    const p = [];
    for (let i = 0; i < count; ++i) p.push(HEAP32[(pattern >> 2) + i]);
    try { navigator.vibrate(p.length ? p : 0); } catch (e) {}
});

EM_JS(void, js_open_url, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
});

// The picture as a file to the share sheet where the browser shares files, else a download.
EM_JS(void, js_share, (const unsigned char* data, int size, const char* name, const char* title, const char* text), {
    const bytes = HEAPU8.slice(data, data + size);
    const fileName = UTF8ToString(name);
    const file = new File([bytes], fileName, { type: "image/png" });
    const share = { files: [file] };
    if (title) share.title = UTF8ToString(title);
    if (text) share.text = UTF8ToString(text);
    const download = () => {
        const a = document.createElement("a");
        a.href = URL.createObjectURL(file);
        a.download = fileName;
        document.body.appendChild(a);
        a.click();
        setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
    };
    if (window.cafe) window.cafe.shares.push({ file: fileName, size: size, title: share.title || null });
    if (navigator.canShare && navigator.canShare(share)) {
        // A rejected share falls back to the download, except for AbortError, which means the
        // person closed the sheet and wants no file.
        navigator.share(share).catch((e) => { if (e && e.name !== "AbortError") download(); });
    } else {
        download();
    }
});

// Answers through the page program's exported cafe_web_mounted(ok). One tab at a time plays on the
// stored files (a Web Lock held while the page lives): a second tab would overwrite the first's
// progress at each of its syncs, so it says "the game is open in another tab" and does not start.
EM_JS(void, js_mount, (const char* folder), {
    const path = UTF8ToString(folder);
    const mount = () => {
        try { FS.mkdirTree(path); } catch (e) {}
        try { FS.mount(IDBFS, {}, path); } catch (e) { console.error("cafe: no IndexedDB folder:", e); Module._cafe_web_mounted(0); return; }
        FS.syncfs(true, (err) => {
            if (err) console.error("cafe: reading the stored files:", err);
            Module._cafe_web_mounted(err ? 0 : 1);
        });
    };
    if (typeof navigator === "undefined" || !navigator.locks || typeof document === "undefined") { mount(); return; }
    navigator.locks.request("cafe-data", { ifAvailable: true }, (lock) => {
        if (!lock) {
            const note = document.createElement("div");
            note.id = "another-tab";
            note.textContent = "the game is open in another tab";
            note.style.cssText = "position:fixed;inset:0;display:flex;align-items:center;justify-content:center;" +
                "padding:2em;text-align:center;font:600 1.4em system-ui,sans-serif;color:#fff;background:#3b2a20;z-index:10";
            document.body.appendChild(note);
            if (window.cafe && window.cafe.setPhase) window.cafe.setPhase("another-tab");
            return undefined;
        }
        mount();
        return new Promise(() => {});
    });
});

// One sync at a time; one asked for meanwhile runs after it. window.cafe.synced counts finished syncs.
EM_JS(void, js_sync, (), {
    const st = (Module.cafeSync = Module.cafeSync || { running: false, again: false });
    if (st.running) { st.again = true; return; }
    st.running = true;
    FS.syncfs(false, function done(err) {
        // A failed sync is only logged. It still counts as finished and still lets a waiting one
        // run, so one error does not block later syncs.
        if (err) console.error("cafe: storing the files:", err);
        if (typeof window !== "undefined" && window.cafe) window.cafe.synced++;
        // Running stays true across the repeat, so a request made during it sets again instead of
        // starting a second sync. However many requests arrive during one sync, a single repeat
        // serves them, since it copies the files as they are by then.
        if (st.again) { st.again = false; FS.syncfs(false, done); return; }
        st.running = false;
    });
});
// clang-format on

template <typename T>
const T* Arg(const engine::JavaArgs& args, size_t i) {
    // The type must match exactly: a 32-bit number where 64 bits are asked for gives null, as does
    // an index past the end.
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// Clamps while still 64-bit, so a huge value cannot wrap in the cast; negative times become 0.
int Millis(std::int64_t ms) { return static_cast<int>(std::clamp<std::int64_t>(ms, 0, kLongestVibrationMs)); }

}  // namespace

std::optional<std::string> UrlParameter(const std::string& name) {
    std::vector<char> buffer(256);
    // Returns the value's full length in bytes, which may exceed the buffer. The copy is cut to
    // 255 bytes plus the terminator, so only the sign of n is used.
    const int n = js_url_parameter(name.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    // A parameter present without a value gives 0 and an empty string, which differs from an
    // absent one.
    if (n < 0) return std::nullopt;
    return std::string(buffer.data());
}

std::string BrowserLanguage() {
    char buffer[64] = {};
    js_language(buffer, sizeof buffer);
    return buffer;
}

Insets SafeAreaInsets() {
    double v[4] = {};
    js_safe_area(v);
    // The script writes top, right, bottom, left, the order of the fields in Insets.
    return {v[0], v[1], v[2], v[3]};
}

double DevicePixelRatio() { return emscripten_get_device_pixel_ratio(); }

engine::SafeArea PictureSafeArea(int canvasW, int canvasH, const Insets& insets, double pixelRatio) {
    const float w = static_cast<float>(std::max(1, canvasW)), h = static_cast<float>(std::max(1, canvasH));
    const auto inset = [&](double cssPixels) {
        return std::isfinite(cssPixels) && std::isfinite(pixelRatio) ? static_cast<float>(std::max(0.0, cssPixels) * pixelRatio) : 0.0f;
    };
    // The game fills the canvas (bottom-left origin): its safe part lies inside every inset.
    const float x0 = inset(insets.left), y0 = inset(insets.bottom);
    const float x1 = w - inset(insets.right), y1 = h - inset(insets.top);
    if (x1 - x0 < 1 || y1 - y0 < 1) return {0, 0, w, h};  // insets that leave nothing: ignore them
    return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<std::vector<int>> VibratePatternFor(const std::string& method, const engine::JavaArgs& args) {
    if (method == "CancelVibration") return std::vector<int>{};
    if (method == "VibrateOneShot") {
        const auto* ms = Arg<std::int64_t>(args, 0);
        const auto* amplitude = Arg<std::int32_t>(args, 1);
        if (!ms || !amplitude) return std::nullopt;
        // An empty pattern, unlike nullopt, still reaches the browser and stops a vibration
        // already running.
        if (*amplitude <= 0 || *ms <= 0) return std::vector<int>{};
        return std::vector<int>{Millis(*ms)};
    }
    if (method == "VibratePattern") {
        const auto* timings = Arg<std::vector<std::int64_t>>(args, 0);
        const auto* amplitudes = Arg<std::vector<std::int32_t>>(args, 1);
        if (!timings || !amplitudes || timings->size() != amplitudes->size()) return std::nullopt;
        // Each timing is on (amplitude above 0) or off; the browser's pattern alternates, starting on.
        std::vector<int> pattern;
        int total = 0;
        for (size_t i = 0; i < timings->size() && total < kLongestVibrationMs; ++i) {
            // Cuts the entry that crosses the limit: timings of 9000 and 3000 become 9000 and
            // 1000, and the loop then ends.
            const int ms = std::min(Millis((*timings)[i]), kLongestVibrationMs - total);
            if (ms == 0) continue;
            const bool on = (*amplitudes)[i] > 0;
            const bool wantsOn = pattern.size() % 2 == 0;  // the next entry of the pattern is "on"
            // Even positions are on and odd ones off, so an entry is appended only when its state
            // fits the next position. Timings {300, 100, 50} with amplitudes {0, 255, 255} become
            // {0, 300}, then {0, 300, 100}, then {0, 300, 150}.
            if (on == wantsOn) pattern.push_back(ms);
            else if (pattern.empty()) pattern = {0, ms};   // starts with a pause
            else pattern.back() += ms;                     // same state as the last entry
            total += ms;
        }
        while (!pattern.empty() && pattern.size() % 2 == 0) pattern.pop_back();  // a trailing pause does nothing
        return pattern;
    }
    return std::nullopt;
}

void VibrateBridge::CallVoidMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) {
    // The base class records the call, so it runs first and for every method, including those that
    // do not vibrate.
    engine::TracingJavaBridge::CallVoidMethod(target, method, args);
    if (auto pattern = VibratePatternFor(method, args))
        js_vibrate(pattern->data(), static_cast<int>(pattern->size()));
}

bool VibrateBridge::CallBoolMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) {
    engine::TracingJavaBridge::CallBoolMethod(target, method, args);
    if (method == "HasVibrator") return js_can_vibrate() != 0;
    // Any other question, such as one about amplitude control, is answered no.
    return false;
}

void InstallShareAndLinks() {
    engine::Application::SetUrlOpener([](const std::string& url) {
        js_open_url(url.c_str());
        return true;
    });
    engine::Application::SetFolderOpener([](const std::string&) { return false; });  // no folders in a browser
    engine::ShareSheet::SetSheet([](const engine::ShareRequest& request) {
        std::ifstream in(request.path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened sets the fail bit without the end-of-file bit, which is
        // what this test catches.
        if (!in && !in.eof()) {
            engine::Log::Error("share: cannot read {}", request.path);
            return false;
        }
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
        // the name.
        const std::string name = request.path.substr(request.path.find_last_of('/') + 1);
        // The script copies the bytes and strings before it returns, so they may be freed here
        // while the share sheet is still open. The true below means handed over, not that the
        // person shared it.
        js_share(bytes.data(), static_cast<int>(bytes.size()), name.c_str(),
                 request.title ? request.title->c_str() : nullptr, request.text ? request.text->c_str() : nullptr);
        return true;
    });
}

void InstallAnnouncer() {
    engine::Announcer::SetSpeaker([](const std::string& text) { js_announce(text.c_str()); });
}

// If mounting throws, cafe_web_mounted(0) runs before this returns; otherwise it runs after the
// stored files are read. Whatever that function uses must exist before this call.
void MountPersistentFolder(const std::string& folder) { js_mount(folder.c_str()); }

void RequestSync() { js_sync(); }

bool SyncedSettingsStore::Commit() {
    // Asked before the commit, because a successful commit leaves nothing pending to tell whether
    // it wrote. Commits that wrote nothing or failed request no sync.
    const bool wrote = inner_->HasPendingWrites();
    const bool ok = inner_->Commit();
    if (wrote && ok) {
        ++syncs_;
        RequestSync();
    }
    return ok;
}

}  // namespace web
