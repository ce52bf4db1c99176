// The analytics file the local SDK appends to (analytics.jsonl), as a crash or another program may
// have left it: its bytes are the input. Opening it repairs a torn last line; then every event is
// one whole JSON line after what was there, whatever the names and values hold (they come from the
// input's end too, invalid UTF-8 and all). The same again with a link to a file outside the folder
// (holding the bytes), a FIFO, or the bytes and gigabytes of holes in the file's place: the file
// outside is never written, nothing blocks, a giant is never read.
#include "engine/platform/AnalyticsSdk.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using cafe::fuzz::Place;

// One run of the SDK over the input as `place` leaves it in the file's place.
void Run(const std::string& bytes, Place place) {
    // The last line of the input also names the event, a parameter and a user property.
    const std::size_t cut = bytes.rfind('\n');
    // (at most 64 bytes of it: the names are not what is under test, the file is).
    const std::string tail = (cut == std::string::npos ? bytes : bytes.substr(cut + 1)).substr(0, 64);
    const fs::path root = cafe::fuzz::FreshScratch();
    const fs::path dir = root / "data", outside = root / "users-file";
    fs::create_directories(dir);
    const fs::path file = dir / std::string(engine::LocalAnalyticsSdk::kFileName);
    cafe::fuzz::PutAt(file, bytes, place, outside);
    // What a repaired file keeps: everything up to its last line end. Anything that is not a
    // regular file of the folder's own is moved aside, and a file past the limit rotated unread:
    // the events then begin a new file.
    const std::string kept = place != Place::File || cut == std::string::npos ? std::string() : bytes.substr(0, cut + 1);
    {
        engine::LocalAnalyticsSdk sdk(dir.string(), 1u << 20);
        sdk.SetUserProperty(tail, tail);
        sdk.LogEvent(tail, {{tail, std::string(tail)}, {"n", std::int64_t{-7}}, {"x", 0.25}});
        sdk.LogEvent("level_start");
        FUZZ_CHECK(sdk.failedWrites() == 0);
    }
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(file)));
    if (place == Place::LinkOutside) FUZZ_CHECK(cafe::fuzz::ReadFile(outside) == bytes);
    if (place == Place::HugeSparse) {
        std::error_code ec;
        FUZZ_CHECK(fs::file_size(dir / std::string(engine::LocalAnalyticsSdk::kOldFileName), ec) == cafe::fuzz::kHugeSparseBytes);
    }
    const std::string after = cafe::fuzz::ReadFile(file);
    FUZZ_CHECK(after.starts_with(kept));
    std::string_view added(after);
    added.remove_prefix(kept.size());
    int lines = 0;
    while (!added.empty()) {
        const std::size_t end = added.find('\n');
        FUZZ_CHECK(end != std::string_view::npos);
        const nlohmann::json j = nlohmann::json::parse(added.substr(0, end), nullptr, false);
        FUZZ_CHECK(!j.is_discarded() && j.is_object() && j.contains("event") && j.contains("session"));
        added.remove_prefix(end + 1);
        ++lines;
    }
    FUZZ_CHECK(lines == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    const std::string bytes = cafe::fuzz::Text(data, size);
    for (const Place place : cafe::fuzz::kPlaces) Run(bytes, place);
    return 0;
}
