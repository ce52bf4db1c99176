// Opening a settings file whose bytes (and those of its -wal) are the input, through the store's
// public API, in a scratch folder; then reading the game's keys through the checked reader, saving,
// and opening again. Input: a flags byte (bit 0: a -wal follows), with a -wal the file's length
// (32 bits), then the file's bytes and the log's.
// What must hold whatever the bytes: no crash and no hang; a file moved aside keeps its bytes; what
// was read is sound; what this session saved is what the next one reads, from a file it keeps.
// The same again with a link to a file outside the folder (holding the bytes), a FIFO, or the bytes
// and gigabytes of holes in the file's place: the outside file is never written, nothing blocks.
#include "engine/storage/SqliteSettingsStore.h"
#include "framework/save/SaveManager.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Brelk::Save::SaveManager;

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    return out;
}

bool Holds(const fs::path& dir, std::string_view bytes) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && cafe::fuzz::ReadFile(e.path()) == bytes) return true;
    return false;
}

int CountCorrupt(const fs::path& dir) {
    int n = 0;
    for (const std::string& name : Names(dir)) n += name.find(".corrupt-") != std::string::npos ? 1 : 0;
    return n;
}

engine::SqliteStoreOptions Options() {
    engine::SqliteStoreOptions o;
    o.busyTimeoutMs = 20;
    return o;
}

}  // namespace

namespace {

using cafe::fuzz::Place;

// One session over the input with `place` in the settings file's place (the log always a file).
void Run(std::string_view file, std::string_view wal, bool hasWal, Place place) {
    const fs::path root = cafe::fuzz::FreshScratch();
    const fs::path dir = root / "data", outside = root / "users-file";
    fs::create_directories(dir);
    cafe::fuzz::PutAt(dir / "settings.db", file, place, outside);
    if (hasWal) cafe::fuzz::WriteFile(dir / "settings.db-wal", wal);

    SaveManager::ResetSharedStateForTests();
    SaveManager::nameProjectRuntime = "cafe_";
    bool saved = false;
    {
        std::shared_ptr<engine::SqliteSettingsStore> store = engine::SqliteSettingsStore::Open(dir.string(), Options());
        FUZZ_CHECK(store != nullptr);
        // Nothing is deleted: what was moved aside is there, byte for byte.
        if (!hasWal && place == Place::File && CountCorrupt(dir) > 0) FUZZ_CHECK(Holds(dir, file));
        // What is not a file of the folder's own never stays in the file's place.
        if (place == Place::LinkOutside || place == Place::Fifo) FUZZ_CHECK(CountCorrupt(dir) > 0);
        engine::PlayerPrefs::Install(store);
        const int level = SaveManager::GetKeyChecked("CurrentLevel", 1, "fuzz", 1);
        const int money = SaveManager::GetKeyChecked("Money", 0, "fuzz", 0);
        FUZZ_CHECK(level >= 1 && money >= 0);
        (void)SaveManager::GetKey("Sound", true);
        (void)SaveManager::GetKey("Name", std::string());
        SaveManager::SetKey("CurrentLevel", level == 2147483647 ? 1 : level + 1);
        SaveManager::SetKey("FuzzText", std::string("saved"));
        saved = store->Commit() && store->persistent();
        engine::PlayerPrefs::Install(nullptr);
    }
    // A file outside the folder that a link led to is never written.
    if (place == Place::LinkOutside) FUZZ_CHECK(cafe::fuzz::ReadFile(outside) == file);
    if (!saved) return;
    // The file this session saved into is its own: the next session reads it as it was left.
    const int corruptBefore = CountCorrupt(dir);
    std::shared_ptr<engine::SqliteSettingsStore> again = engine::SqliteSettingsStore::Open(dir.string(), Options());
    FUZZ_CHECK(again->persistent());
    FUZZ_CHECK(CountCorrupt(dir) == corruptBefore);
    FUZZ_CHECK(again->GetString("cafe_FuzzText") == std::optional<std::string>("saved"));
    FUZZ_CHECK(again->GetInt("cafe_CurrentLevel").has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    if (size < 1) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view file = rest, wal;
    const bool hasWal = data[0] & 1;
    if (hasWal) {
        if (rest.size() < 4) return 0;
        std::uint32_t n;
        std::memcpy(&n, rest.data(), sizeof n);
        rest.remove_prefix(4);
        n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(rest.size()));
        file = rest.substr(0, n);
        wal = rest.substr(n);
    }
    for (const Place place : cafe::fuzz::kPlaces) Run(file, wal, hasWal, place);
    return 0;
}
