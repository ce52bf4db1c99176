// Where the game keeps its files on a desktop system.
#pragma once

#include <string>

namespace engine {

// The per-user data folder: $XDG_DATA_HOME/cafe, else $HOME/.local/share/cafe (an empty or relative
// XDG_DATA_HOME is ignored, as the XDG rules say). With neither set, logs a warning and returns
// "cafe-data" in the current directory. Does not create the folder.
std::string DefaultDataDir();

}  // namespace engine
