/*
 * Turns label text into white RGBA textures and picks the font size at which a label fits its box.
 * A caller may first ask Fit for the broken lines and a size, then pass both to Get, which renders
 * on a miss and returns the stored texture afterwards. Both look fonts up through Font and stamp
 * the entries they touch with frame_. EndFrame advances that counter once per frame and drops
 * stale entries, so pointers and references handed out earlier must not be kept past it.
 */
#include "TextCache.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <vector>

#ifndef CAFE_FONT_DIR
// Only a default: a build that defines CAFE_FONT_DIR itself takes precedence.
#define CAFE_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace frontend {

namespace {

// Tries the name as a file in the font directory, first as given and then with ".ttf" added, in
// the caller's letter case. If neither exists, only the word "bold" still counts, in any case: an
// absent "MyBOLD" gives DejaVuSans-Bold.ttf. The two fallback paths are returned without checking
// that they exist; opening them is what tells.
std::string FontFile(const std::string& name) {
    const std::string dir = CAFE_FONT_DIR;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!name.empty()) {
        for (const std::string& candidate : {dir + "/" + name, dir + "/" + name + ".ttf"})
            if (std::filesystem::is_regular_file(candidate)) return candidate;
    }
    if (lower.find("bold") != std::string::npos) return dir + "/DejaVuSans-Bold.ttf";
    return dir + "/DejaVuSans.ttf";
}

// The width in pixels of the widest of the text's lines ("\n" breaks them).
int WidestLine(TTF_Font* f, const std::string& text) {
    int widest = 0;
    size_t start = 0;
    // "<=" rather than "<" so that text ending in "\n" still yields its last, empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        int w = 0, h = 0;
        // A failed measurement counts as endlessly wide, so Get keeps the wrap width instead of
        // assuming that the line fits.
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return INT_MAX;
        widest = std::max(widest, w);
        start = end + 1;
    }
    return widest;
}

// The text's lines at font `f` within `boxW` x `boxH` pixels: each paragraph ("\n") broken between
// words when `wrap`; false when a line (or, wrapping, a single word) is wider than the box or the
// lines are taller than it.
bool LayOut(TTF_Font* f, const std::string& text, int boxW, int boxH, bool wrap, std::string& lines) {
    auto width = [f](const std::string& s) {
        int w = 0, h = 0;
        if (!s.empty() && TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return INT_MAX;
        return w;
    };
    lines.clear();
    int count = 0;
    auto add = [&](const std::string& line) {
        // Counts lines instead of testing whether `lines` is empty, so a blank first line keeps
        // its break: "\nA" comes out unchanged.
        if (count++) lines += '\n';
        lines += line;
        return width(line) <= boxW;
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        start = end + 1;
        if (!wrap) {
            if (!add(paragraph)) return false;
            continue;
        }
        std::string line;
        size_t w0 = 0;
        while (w0 <= paragraph.size()) {
            size_t w1 = paragraph.find(' ', w0);
            if (w1 == std::string::npos) w1 = paragraph.size();
            const std::string word = paragraph.substr(w0, w1 - w0);
            w0 = w1 + 1;
            // Runs of spaces give empty words; skipping them joins the words with a single space.
            if (word.empty()) continue;
            const std::string longer = line.empty() ? word : line + ' ' + word;
            if (width(longer) <= boxW) {
                line = longer;
            } else if (line.empty()) {
                return false;  // one word wider than the box
            } else {
                if (!add(line)) return false;
                line = word;
                // The word that starts a new line has not been measured alone yet; it may be too
                // wide even by itself.
                if (width(line) > boxW) return false;
            }
        }
        if (!add(line)) return false;
    }
    // SDL_ttf sets n lines one line skip apart, the last one font height tall.
    const int height = (count - 1) * TTF_FontLineSkip(f) + TTF_FontHeight(f);
    return height <= boxH;
}

}  // namespace

TextCache::TextCache() {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            engine::Log::Error("text: SDL_ttf does not start ({}); labels are not drawn", TTF_GetError());
            return;
        }
        ownsTtf_ = true;
    }
    // Opening the default font at one size is the test for the whole cache. While ok_ is false,
    // Get returns nullptr and Fit opens no font.
    ok_ = Font("", 16) != nullptr;
    if (!ok_) engine::Log::Error("text: no font at {} (install fonts-dejavu-core); labels are not drawn", FontFile(""));
}

TextCache::~TextCache() {
    // Entries whose rendering failed hold id 0, which glDeleteTextures ignores.
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.tex.id);
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ownsTtf_) TTF_Quit();
}

TTF_Font* TextCache::Font(const std::string& name, int pixelSize) {
    auto key = std::make_pair(name, pixelSize);
    auto it = fonts_.find(key);
    // A stored null is returned too, so a font that failed to open is not tried, or logged, again
    // at that size.
    if (it != fonts_.end()) return it->second;
    const std::string file = FontFile(name);
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f && !name.empty()) f = Font("", pixelSize);
    else if (!f) engine::Log::Warning("text: cannot open {}: {}", file, TTF_GetError());
    fonts_[key] = f;
    return f;
}

const TextTexture* TextCache::Get(const std::string& text, const std::string& font, int pixelSize, int wrapWidth,
                                  int halign) {
    if (!ok_ || text.empty() || pixelSize < 1) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    wrapWidth = std::max(0, wrapWidth);
    std::string key = font;
    // The separator keeps the name apart from the numbers: without it, "A1" at size 6 and "A" at
    // size 16 would both start with "A16".
    key += '\x1f';
    key += std::to_string(pixelSize) + ':' + std::to_string(wrapWidth) + ':' + std::to_string(halign) + '\x1f';
    key += text;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex.id ? &it->second.tex : nullptr;
    }
    // The entry is stored before rendering. If a later step fails, its id stays 0 and the next
    // calls return nullptr from the lookup above, without rendering and logging again every frame.
    Entry& e = entries_[key];
    e.lastUsed = frame_;
    TTF_Font* f = Font(font, pixelSize);
    if (!f) return nullptr;
    // The alignment is a state of the font handle, which labels share, so it is set before each
    // render.
    TTF_SetFontWrappedAlign(f, halign == 1 ? TTF_WRAPPED_ALIGN_CENTER : halign == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_LEFT);
    // SDL_ttf makes a wrapped label as wide as the wrap width, whatever its text: a label whose
    // lines all fit is rendered unwrapped instead, as wide as its text, so that the caller can
    // place it by its alignment.
    if (wrapWidth > 0 && WidestLine(f, text) <= wrapWidth) wrapWidth = 0;
    ++renders_;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapWidth));
    if (!s) {
        engine::Log::Warning("text: cannot render \"{}\": {}", text, TTF_GetError());
        return nullptr;
    }
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, the order the
    // GL_RGBA upload below reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    // Rows bottom first, like every other texture of the frontend.
    std::vector<std::uint8_t> px(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // A surface row may be padded, so the source steps by pitch while the destination is
        // packed at w * 4 bytes. With h = 3, source row 0 lands in row 2.
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
        std::copy(src, src + static_cast<size_t>(rgba->w) * 4,
                  px.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(rgba->h - 1 - y) * static_cast<size_t>(rgba->w) * 4));
    }
    SDL_UnlockSurface(rgba);
    e.tex.width = rgba->w;
    e.tex.height = rgba->h;
    SDL_FreeSurface(rgba);
    glGenTextures(1, &e.tex.id);
    glBindTexture(GL_TEXTURE_2D, e.tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.tex.width, e.tex.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &e.tex;
}

const TextCache::Fitted& TextCache::Fit(const std::string& text, const std::string& font, int pixelSize,
                                        int minPixelSize, int boxW, int boxH, bool wrap) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Uses the size clamped just above as its upper bound, so the range is never inverted.
    minPixelSize = std::clamp(minPixelSize, 1, pixelSize);
    std::string key = font;
    key += '\x1f';
    key += std::to_string(pixelSize) + ':' + std::to_string(minPixelSize) + ':' + std::to_string(boxW) + ':' +
           std::to_string(boxH) + ':' + (wrap ? '1' : '0') + '\x1f';
    key += text;
    auto it = fits_.find(key);
    if (it != fits_.end()) {
        it->second.lastUsed = frame_;
        return it->second.fitted;
    }
    FitEntry& e = fits_[key];
    e.lastUsed = frame_;
    std::string lines;
    // Each call overwrites `lines`, even when the size does not fit.
    auto fits = [&](int size) {
        TTF_Font* f = ok_ ? Font(font, size) : nullptr;
        return f && LayOut(f, text, boxW, boxH, wrap, lines);
    };
    if (fits(pixelSize)) {
        e.fitted = {lines, pixelSize};
        return e.fitted;
    }
    // The largest size that fits, by halving the range between one that fits and one that does not.
    int lo = minPixelSize, hi = pixelSize;
    // Also reached when there is no font; the text is then returned unbroken at the smallest size.
    if (!fits(lo)) {
        e.fitted = {text, lo};
        return e.fitted;
    }
    // lo fits and hi does not, throughout. From 10 to 40 with 26 the largest that fits, the tries
    // are 25, 32, 28, 26 and 27, ending at lo = 26, hi = 27.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    // The last try may have been a size that failed, leaving partial lines, so the chosen size is
    // laid out again.
    fits(lo);
    e.fitted = {lines, lo};
    return e.fitted;
}

void TextCache::EndFrame() {
    ++frame_;
    std::erase_if(fits_, [this](const auto& _entry) { return frame_ - _entry.second.lastUsed > kKeepFrames; });
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 10 survives while frame_ is at most 310 and goes when it
        // reaches 311.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.tex.id) glDeleteTextures(1, &it->second.tex.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
