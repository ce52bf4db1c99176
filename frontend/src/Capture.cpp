/*
 * Reads pixels out of an RGBA image held in memory and writes such an image as a PNG. Stored rows
 * run bottom to top, so the writer turns them over while it copies, enlarging by whole factors on
 * the way. The picture is then encoded completely in memory and goes to disk by one of two routes,
 * picked by the target. Failures are logged and returned as false.
 */
#include "frontend/Capture.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>

namespace frontend {

// Takes y in stored order, so row 0 is the bottom of the picture. A coordinate outside the image,
// or a pixel buffer shorter than the dimensions promise, gives a default Rgba instead of a read
// past the end.
RgbaImage::Rgba RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (i + 3 >= pixels.size()) return {};
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Refuses an image whose buffer holds less than width x height x 4 bytes, because the row copies
// below read by the dimensions alone.
bool WritePng(const std::string& path, const RgbaImage& image, int superSize, PngTarget target) {
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        engine::Log::Error("screenshot: nothing drawn yet, '{}' not written", path);
        return false;
    }
    // A factor below 1 counts as 1. Larger ones repeat each pixel s times both ways without
    // smoothing: with height 4 and s = 2, output rows 0 and 1 both come from stored row 3, and
    // rows 6 and 7 from row 0.
    const int s = std::max(1, superSize);
    const int w = image.width * s;
    const int h = image.height * s;
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const int srcY = image.height - 1 - y / s;  // PNG rows go top down
        const std::uint8_t* src = image.pixels.data() + static_cast<size_t>(srcY) * static_cast<size_t>(image.width) * 4;
        std::uint8_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        if (s == 1) {
            std::copy(src, src + static_cast<size_t>(w) * 4, dst);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* from = src + static_cast<size_t>(x / s) * 4;
            std::copy(from, from + 4, dst + static_cast<size_t>(x) * 4);
        }
    }
    // Encoded in memory, then written with every step checked: a full disk shows at the write, the
    // flush or the close, and the file is only reported written once all three went through.
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, out.data(), w * 4)) {
        engine::Log::Error("screenshot: cannot encode '{}'", path);
        return false;
    }
    if (target == PngTarget::GameFile) {
        const std::filesystem::path p(path);
        // A bare file name has no parent path, so the current directory is opened in its place.
        const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
        const engine::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir || !engine::DataFiles::ReplaceFile(dir.get(), p.filename().string(), png.data(), png.size(), "screenshot")) {
            engine::Log::Error("screenshot: cannot write '{}': {}", path, engine::ErrnoText(errno));
            return false;
        }
        engine::Log::Info("screenshot: wrote {} ({}x{})", path, w, h);
        return true;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        engine::Log::Error("screenshot: cannot write '{}': {}", path, engine::ErrnoText(errno));
        return false;
    }
    // Cleared so that an older error is not reported as this write's. The flush and the close run
    // even after a failed write, so the file is closed on either outcome.
    errno = 0;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    ok = std::fflush(f) == 0 && ok;
    // Kept before fclose, which may change errno. If neither step left a reason, EIO is logged.
    const int writeError = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        const int why = writeError ? writeError : errno;
        engine::Log::Error("screenshot: writing '{}' failed: {}", path, engine::ErrnoText(why ? why : EIO));
        return false;
    }
    engine::Log::Info("screenshot: wrote {} ({}x{})", path, w, h);
    return true;
}

}  // namespace frontend
