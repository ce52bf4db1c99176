// The tuning file of `cafe --tuning` and `cafe-lab --tuning`: a JSON file of the scene's tunable
// values, read strictly over the built-in ones (see MainSceneData::ReadBalance).
#pragma once

#include "scene/MainSceneData.h"

#include <string>

namespace cafe {

// Reads the file at `path` over `balance`. Empty when it was taken, else one line for the flag's
// message: what is wrong and, for a value, its key ("tutorial.levelsInRow: must be ..."); `balance`
// is then unchanged.
std::string LoadTuningFile(const std::string& path, MainSceneData::Balance& balance);

}  // namespace cafe
