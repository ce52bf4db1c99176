// The platform parts of the browser: what a phone's browser offers in place of the desktop's
// facilities — the page's URL parameters, navigator.language, the CSS safe-area insets,
// navigator.vibrate, the Web Share API, new tabs for links, and stored settings kept in IndexedDB.
#pragma once

#include "engine/platform/JavaBridge.h"
#include "engine/platform/Screen.h"
#include "engine/storage/SettingsStore.h"

#include <memory>
#include <optional>
#include <string>

namespace web {

// The value of ?name=... in the page's address (decoded), nullopt when absent.
std::optional<std::string> UrlParameter(const std::string& name);

// navigator.language ("ru-RU", "en-US", ...); "" when the browser gives none.
std::string BrowserLanguage();

// The CSS safe-area insets (env(safe-area-inset-*)) in CSS pixels, and the device pixel ratio.
struct Insets {
    double top = 0, right = 0, bottom = 0, left = 0;
};
Insets SafeAreaInsets();
double DevicePixelRatio();

// The safe area of the game filling a canvas of canvasW x canvasH pixels, given the insets in CSS
// pixels and the canvas pixels per CSS pixel: the part of the canvas outside every inset, with the
// origin at the bottom left (engine::Screen's convention).
engine::SafeArea PictureSafeArea(int canvasW, int canvasH, const Insets& insets, double pixelRatio);

// The Java bridge of the vibration plugin, answered by navigator.vibrate: "VibrateOneShot"(ms, amp)
// vibrates for ms, "VibratePattern"(timings, amps, repeat) plays the timings as vibrate/pause pairs
// (a zero amplitude is a pause), "CancelVibration" stops. Every call is still traced.
// "HasVibrator" answers whether the browser has navigator.vibrate; amplitude control it has not.
class VibrateBridge : public engine::TracingJavaBridge {
public:
    void CallVoidMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) override;
    bool CallBoolMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) override;
};

// The navigator.vibrate pattern (alternating on and off milliseconds) a plugin call becomes; empty
// to stop; nullopt for calls that do not vibrate and mistyped arguments.
std::optional<std::vector<int>> VibratePatternFor(const std::string& method, const engine::JavaArgs& args);

// Installs the share sheet (the Web Share API with the file, else a download of it) and the URL
// opener (a new tab).
void InstallShareAndLinks();
// Hands the game's announcements (engine::Announcer) to the page's live region.
void InstallAnnouncer();

// Mounts IndexedDB's file system at `folder` and loads what it holds; once it has, the browser calls
// the program's exported cafe_web_mounted(ok), ok 0 when it did not work (the folder is then in
// memory only).
void MountPersistentFolder(const std::string& folder);

// A settings store that, after every commit that wrote something, copies the in-memory files to
// IndexedDB (FS.syncfs), so a reload or a closed tab keeps what was committed. A sync asked for while
// one runs is run once that one has finished. Everything else is the wrapped store's.
class SyncedSettingsStore final : public engine::SettingsStore {
public:
    explicit SyncedSettingsStore(std::shared_ptr<engine::SettingsStore> inner) : inner_(std::move(inner)) {}

    void SetInt(std::string_view key, std::int32_t value) override { inner_->SetInt(key, value); }
    void SetFloat(std::string_view key, float value) override { inner_->SetFloat(key, value); }
    void SetString(std::string_view key, std::string_view value) override { inner_->SetString(key, value); }
    std::optional<std::int32_t> GetInt(std::string_view key) const override { return inner_->GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) const override { return inner_->GetFloat(key); }
    std::optional<std::string> GetString(std::string_view key) const override { return inner_->GetString(key); }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override { inner_->DeleteKey(key); }
    void DeleteAll() override { inner_->DeleteAll(); }
    bool HasPendingWrites() const override { return inner_->HasPendingWrites(); }
    SaveState saveState() const override { return inner_->saveState(); }
    bool HasUnsavedWrites() const override { return inner_->HasUnsavedWrites(); }
    std::string saveProblem() const override { return inner_->saveProblem(); }

    bool Commit() override;
    // Syncs committed so far (including ones already synced); the page's own count.
    int syncsRequested() const { return syncs_; }

private:
    std::shared_ptr<engine::SettingsStore> inner_;
    int syncs_ = 0;
};

// Asks the browser to copy the persistent folder to IndexedDB (see SyncedSettingsStore).
void RequestSync();

}  // namespace web
