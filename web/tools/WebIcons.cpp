// cafe_web_icons: the page's icons, drawn by the game's own icon code and written as PNG files at
// build time (run under node, with the host's file system).
//   node cafe_web_icons.js OUT_DIR
// writes icon-192.png and icon-512.png (the tile on a transparent square), icon-maskable-192.png and
// icon-maskable-512.png (opaque to the edges, for launchers that cut their own shape) and
// favicon-32.png.
#include "app/icon/AppIcon.h"
#include "engine/core/Log.h"
#include "frontend/Capture.h"

#include <string>

namespace {

bool Write(const std::string& path, const engine::Texture& icon) {
    return frontend::WritePng(path, {icon.width(), icon.height(), icon.pixels()});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        engine::Log::Error("usage: cafe_web_icons OUT_DIR");
        return 2;
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    const std::string out = argv[1];
    bool ok = true;
    for (const int size : {192, 512}) {
        ok = ok && Write(out + "/icon-" + std::to_string(size) + ".png", *cafe::DrawAppIcon(size));
        ok = ok && Write(out + "/icon-maskable-" + std::to_string(size) + ".png", *cafe::DrawMaskableAppIcon(size));
    }
    ok = ok && Write(out + "/favicon-32.png", *cafe::DrawAppIcon(32));
    return ok ? 0 : 1;
}
