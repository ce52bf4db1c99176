/*
 * Reads a tuning file whole, within a size bound, and hands its text to the scene's parser,
 * turning a failed open or read into a message.
 */
#include "app/runner/TuningFile.h"

#include "app/runner/FlagValues.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include <fcntl.h>

namespace cafe {

std::string LoadTuningFile(const std::string& path, MainSceneData::Balance& balance) {
    // A tuning file is a few kilobytes of a regular file: anything else is refused unread.
    constexpr std::uint64_t kMostBytes = 1u << 20;
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const engine::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) return Quote(path, 48) + " cannot be read: " + engine::ErrnoText(errno);
    std::vector<std::uint8_t> data;
    switch (engine::DataFiles::ReadBounded(fd.get(), kMostBytes, data)) {
        case engine::DataFiles::Read::Ok: break;
        case engine::DataFiles::Read::TooLarge: return Quote(path, 48) + " is larger than a tuning file can be (1 MiB)";
        case engine::DataFiles::Read::Failed: return Quote(path, 48) + " is not a file that can be read";
    }
    const std::string text(data.begin(), data.end());
    // The parser's result is passed on as it is; the returns above leave before `balance` is
    // touched.
    return MainSceneData::ReadBalance(text, balance);
}

}  // namespace cafe
