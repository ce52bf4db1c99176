// Text labels turned into GL textures with SDL2_ttf (DejaVu Sans), kept until they go unused.
#pragma once

#include "Gl.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

// SDL2_ttf's font, declared as SDL_ttf.h declares it.
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): the library's own name, not ours

namespace frontend {

struct TextTexture {
    GLuint id = 0;
    int width = 0, height = 0;  // pixels
};

// TextCache: owns the open fonts and one texture per distinct (text, font, size, wrap, alignment).
// A label is rendered once and reused every frame it stays the same; textures unused for
// kKeepFrames frames are freed. Needs a current GL context and SDL_ttf for its whole life.
class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Whether the default font could be opened (without it no text is drawn).
    bool ok() const { return ok_; }
    // The texture of a label (white glyphs, alpha coverage); nullptr for empty text or no font.
    // halign: 0 left, 1 centre, 2 right; wrapWidth 0: break only at "\n".
    const TextTexture* Get(const std::string& text, const std::string& font, int pixelSize, int wrapWidth, int halign);
    // A label set to fit a box of boxW x boxH pixels: the largest size from pixelSize down to
    // minPixelSize at which its lines fit, with `wrap` broken between words (a word is never split),
    // and its lines joined by "\n" (render them with no wrap width). minPixelSize when no size fits.
    struct Fitted {
        std::string lines;
        int pixelSize = 0;
    };
    const Fitted& Fit(const std::string& text, const std::string& font, int pixelSize, int minPixelSize, int boxW,
                      int boxH, bool wrap);

    // Ages the entries; frees those unused for too long.
    void EndFrame();

    // How many labels were rendered with SDL_ttf so far (cache misses).
    std::uint64_t renderCount() const { return renders_; }
    size_t size() const { return entries_.size(); }

    static constexpr std::uint64_t kKeepFrames = 300;

private:
    TTF_Font* Font(const std::string& name, int pixelSize);

    struct Entry {
        TextTexture tex;
        std::uint64_t lastUsed = 0;
    };
    bool ok_ = false;
    bool ownsTtf_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    struct FitEntry {
        Fitted fitted;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, FitEntry> fits_;
    std::uint64_t frame_ = 0;
    std::uint64_t renders_ = 0;
};

}  // namespace frontend
