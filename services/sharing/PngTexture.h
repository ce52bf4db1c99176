// Reading a PNG file into a texture, for thumbnails of the game's own screenshots.
#pragma once

#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace sharing {

// The PNG at `_path` as a texture no larger than _maxWidth x _maxHeight (shrunk by a whole factor,
// nearest pixel, when larger). nullptr, with a log line, when the file is missing or no PNG.
std::shared_ptr<engine::Texture> LoadPngTexture(const std::string& _path, int _maxWidth, int _maxHeight);

}  // namespace sharing
