// cafe_icon: writes the desktop icon as PNG files at build time.
//   cafe_icon OUT_DIR SIZE...   writes OUT_DIR/<n>x<n>/apps/cafe.png for each size
#include "app/icon/AppIcon.h"
#include "engine/core/Log.h"
#include "frontend/Capture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc < 3) {
        engine::Log::Error("usage: {} OUT_DIR SIZE...", argv[0]);
        return 2;
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);  // one line a file would only clutter the build
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 4096) {
            engine::Log::Error("cafe_icon: '{}' is not a size (1..4096)", argv[i]);
            return 2;
        }
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = out / dim / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            engine::Log::Error("cafe_icon: cannot create {}: {}", dir.string(), ec.message());
            return 1;
        }
        const auto icon = cafe::DrawAppIcon(static_cast<int>(size));
        if (!frontend::WritePng((dir / "cafe.png").string(), {icon->width(), icon->height(), icon->pixels()})) return 1;
    }
    return 0;
}
