// The crash-report folder as an earlier run (or anything else) left it: the input's lines name the
// files in it ("/" makes a folder of the rest). At start the waiting fatal reports are announced and
// marked seen, never deleted; a non-fatal report written from the input's first line (any bytes)
// is one whole JSON file.
#include "engine/platform/CrashReports.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    const fs::path root = cafe::fuzz::FreshScratch();
    const fs::path reports = engine::CrashReports::ReportFolder(root.string());
    std::error_code ec;
    fs::create_directories(reports, ec);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string first(cafe::fuzz::NextLine(rest));
    for (int i = 0; i < 16 && !rest.empty(); ++i) {
        std::string name(cafe::fuzz::NextLine(rest));
        const bool folder = name.starts_with('/');
        if (folder) name.erase(0, 1);
        // A file name: no '/', no '\0', not "." or "..", within the system's limit.
        if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
            continue;
        if (folder)
            fs::create_directory(reports / name, ec);
        else
            cafe::fuzz::WriteFile(reports / name, name);
    }
    const std::set<std::string> before = Listing(reports);
    const std::vector<std::string> waiting = engine::CrashReports::WaitingFatalReports(root.string());
    const int announced = engine::CrashReports::AnnounceWaitingReports(root.string());
    FUZZ_CHECK(announced == static_cast<int>(waiting.size()));
    const std::set<std::string> after = Listing(reports);
    // Nothing lost: as many entries as before, each waiting report now under its seen name.
    FUZZ_CHECK(after.size() == before.size());
    FUZZ_CHECK(engine::CrashReports::WaitingFatalReports(root.string()).empty());
    for (const std::string& n : waiting) {
        FUZZ_CHECK(n.starts_with("fatal-") && (n.ends_with(".txt") || n.ends_with(".tmp")));
        FUZZ_CHECK(after.count(n.substr(0, n.size() - 4) + ".seen.txt") == 1);
    }

    engine::LocalCrashReporter reporter(root.string());
    reporter.TakeDefaultApp();
    reporter.RecordNonFatal(first, first);
    int reportsWritten = 0;
    for (const std::string& n : Listing(reports)) {
        if (!n.starts_with("nonfatal-") || !n.ends_with(".json") || before.count(n)) continue;
        if (fs::is_directory(reports / n, ec)) continue;
        const nlohmann::json j = nlohmann::json::parse(cafe::fuzz::ReadFile(reports / n), nullptr, false);
        FUZZ_CHECK(!j.is_discarded() && j.value("fatal", true) == false && j.contains("message"));
        ++reportsWritten;
    }
    FUZZ_CHECK(reportsWritten == 1);
    return 0;
}
