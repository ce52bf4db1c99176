// Pictures read back from the GPU, and writing them as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// RgbaImage: width x height RGBA8 pixels, row 0 at the bottom (as GL reads them). A plain value.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y), origin bottom left; {0,0,0,0} outside.
    struct Rgba {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    Rgba At(int x, int y) const;
};

// Writes the image as a PNG (top row first), each pixel repeated superSize times along both axes
// (1 when below 1). False, with a log line, when the file cannot be written or the image is empty.
// A file the game names itself (a capture it asked for, in its data folder) is written through a
// temporary file and a rename in its folder: a link or FIFO in its place is replaced, never
// followed; a file the user named (--screenshot) is written where the name leads.
enum class PngTarget { UserFile, GameFile };
bool WritePng(const std::string& path, const RgbaImage& image, int superSize = 1, PngTarget target = PngTarget::UserFile);

}  // namespace frontend
