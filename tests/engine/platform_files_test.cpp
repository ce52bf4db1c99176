// The game's own files in its data folder when something else is in their place: a link to a file
// or folder of the user's, a FIFO, a folder, a huge sparse file. Nothing outside the data folder is
// read, written, renamed or removed, nothing blocks, and the game goes on with a fresh file.
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/CrashReports.h"
#include "engine/platform/DataFiles.h"

#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform_files_test {

namespace {

namespace fs = std::filesystem;
using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::WriteFile;

// Everything in a folder, name to contents (folders as "<folder>"), without following links.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const auto name = e.path().filename().string();
        out[name] = e.is_directory() ? "<folder>" : ReadFile(e.path());
    }
    return out;
}

// The names in `dir` that were moved aside.
std::vector<std::string> Aside(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".aside-") != std::string::npos) out.push_back(e.path().filename().string());
    return out;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A user's folder beside the data folder, with a file the game must never touch.
struct Places {
    TempDir root;
    fs::path data = root.path() / "data";
    fs::path user = root.path() / "user";
    fs::path userFile = user / "notes.txt";
    Places() {
        fs::create_directories(data);
        fs::create_directories(user);
        WriteFile(userFile, "the user's own words\n");
    }
};

struct AnalyticsCase {
    const char* name;
    std::function<void(Places&)> setUp;
    bool movedAside;  // something was in the file's place and is kept under another name
};
void PrintTo(const AnalyticsCase& c, std::ostream* os) { *os << c.name; }

class AnalyticsFilePlace : public testing::TestWithParam<AnalyticsCase> {};

TEST_P(AnalyticsFilePlace, NeverReachesOutsideNorBlocksAndKeepsWriting) {
    const AnalyticsCase& c = GetParam();
    Places at;
    c.setUp(at);
    const auto userBefore = Snapshot(at.user);
    engine::LogCapture log;
    {
        engine::LocalAnalyticsSdk sdk(at.data.string());
        sdk.LogEvent("First");
        sdk.LogEvent("Second");
        EXPECT_EQ(sdk.failedWrites(), 0);
    }
    EXPECT_EQ(Snapshot(at.user), userBefore) << "a file of the user's was changed";
    const fs::path file = at.data / "analytics.jsonl";
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the events go to a file of the game's own";
    EXPECT_EQ(Lines(ReadFile(file)), 2u);
    EXPECT_EQ(Aside(at.data).size(), c.movedAside ? 1u : 0u);
    if (c.movedAside) {
        EXPECT_EQ(log.Count("moved aside"), 1u) << "one line says so";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, AnalyticsFilePlace,
    testing::Values(
        AnalyticsCase{"LinkToAUsersFile", [](Places& p) { fs::create_symlink(p.userFile, p.data / "analytics.jsonl"); }, true},
        AnalyticsCase{"DanglingLink", [](Places& p) { fs::create_symlink(p.user / "new.txt", p.data / "analytics.jsonl"); },
                      true},
        AnalyticsCase{"Fifo", [](Places& p) { ASSERT_EQ(::mkfifo((p.data / "analytics.jsonl").c_str(), 0644), 0); }, true},
        AnalyticsCase{"Folder", [](Places& p) { fs::create_directories(p.data / "analytics.jsonl" / "inside"); }, true},
        // Eight gigabytes of holes: never scanned for its last line, rotated unread instead.
        AnalyticsCase{"HugeSparseFile",
                      [](Places& p) {
                          const int fd = ::open((p.data / "analytics.jsonl").c_str(), O_CREAT | O_WRONLY, 0644);
                          ASSERT_GE(fd, 0);
                          ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
                          ::close(fd);
                      },
                      false},
        // The older file's place holds a link to the user's file: the rotation replaces the link,
        // never the file it points at.
        AnalyticsCase{"OlderFileALinkToAUsersFile",
                      [](Places& p) {
                          WriteFile(p.data / "analytics.jsonl", std::string(5u << 20, 'x') + "\n");
                          fs::create_symlink(p.userFile, p.data / "analytics.jsonl.1");
                      },
                      true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AnalyticsFilePlace, AHugeFileIsKeptAsTheOlderOne) {
    Places at;
    const fs::path file = at.data / "analytics.jsonl";
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
    ::close(fd);
    engine::LocalAnalyticsSdk sdk(at.data.string());
    sdk.LogEvent("First");
    EXPECT_EQ(fs::file_size(at.data / "analytics.jsonl.1"), std::uintmax_t{8} << 30) << "nothing cut away";
}

// crash-reports/ in the place of a link to a folder of the user's (holding files under the names the
// game's reports take), or of a file: the user's files are never renamed, pruned or written.
struct ReportsCase {
    const char* name;
    std::function<void(Places&)> setUp;
};
void PrintTo(const ReportsCase& c, std::ostream* os) { *os << c.name; }

class ReportFolderPlace : public testing::TestWithParam<ReportsCase> {};

TEST_P(ReportFolderPlace, TheUsersFilesAreNeverRenamedNorRemoved) {
    const ReportsCase& c = GetParam();
    Places at;
    for (int i = 0; i < 60; ++i) WriteFile(at.user / ("nonfatal-2020010" + std::to_string(i) + "-0.json"), "{}\n");
    WriteFile(at.user / "fatal-1-1.txt", "a user's file\n");
    c.setUp(at);
    const auto userBefore = Snapshot(at.user);
    engine::LogCapture log;
    EXPECT_EQ(engine::CrashReports::AnnounceWaitingReports(at.data.string()), 0);
    engine::LocalCrashReporter reporter(at.data.string());
    for (size_t i = 0; i < engine::LocalCrashReporter::kKeptNonFatal + 3; ++i) reporter.RecordNonFatal("Error", "message");
    reporter.RecordTestReport("Test", "please ignore");
    engine::CrashReports::PruneReports(at.data.string());
    EXPECT_EQ(Snapshot(at.user), userBefore) << "a file of the user's was renamed, removed or written";
    const fs::path reports = at.data / "crash-reports";
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(reports))) << "the reports go to a folder of the game's own";
    EXPECT_EQ(Aside(at.data).size(), 1u);
    EXPECT_EQ(log.Count("moved aside"), 1u);
    EXPECT_TRUE(fs::exists(reports / "test-report.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReportFolderPlace,
    testing::Values(ReportsCase{"LinkToAUsersFolder", [](Places& p) { fs::create_directory_symlink(p.user, p.data / "crash-reports"); }},
                    ReportsCase{"File", [](Places& p) { WriteFile(p.data / "crash-reports", "not a folder"); }}),
    [](const auto& p) { return std::string(p.param.name); });

// The helper every one of those files goes through, on what it may find.
TEST(DataFiles, OpensOnlyRegularFilesAndNeverBlocks) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> setUp;
        bool create;
        bool opened;
        bool movedAside;
    };
    const Case cases[] = {
        {"missing, read", [](const fs::path&) {}, false, false, false},
        {"missing, made", [](const fs::path&) {}, true, true, false},
        {"a file", [](const fs::path& f) { WriteFile(f, "x"); }, false, true, false},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, false, false, true},
        {"a FIFO, read", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, false, false, true},
        {"a FIFO, written", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, true, true, true},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, true, true, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "file";
        c.setUp(file);
        const engine::UniqueFd folder = engine::DataFiles::OpenDataFolder(dir.str());
        ASSERT_TRUE(folder);
        engine::LogCapture log;
        const engine::UniqueFd fd =
            engine::DataFiles::OpenFile(folder.get(), "file", {.write = c.create, .create = c.create}, "test");
        EXPECT_EQ(static_cast<bool>(fd), c.opened) << c.name;
        EXPECT_EQ(Aside(dir.path()).size(), c.movedAside ? 1u : 0u) << c.name;
        if (fd) {
            struct stat st {};
            ASSERT_EQ(::fstat(fd.get(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        }
    }
}

TEST(DataFiles, ReadsNoMoreThanTheLimit) {
    TempDir dir;
    WriteFile(dir / "small", "12345");
    WriteFile(dir / "large", std::string(4097, 'x'));
    const engine::UniqueFd folder = engine::DataFiles::OpenDataFolder(dir.str());
    std::vector<std::uint8_t> data;
    const engine::UniqueFd small = engine::DataFiles::OpenFile(folder.get(), "small", {}, "test");
    EXPECT_EQ(engine::DataFiles::ReadBounded(small.get(), 4096, data), engine::DataFiles::Read::Ok);
    EXPECT_EQ(std::string(data.begin(), data.end()), "12345");
    const engine::UniqueFd large = engine::DataFiles::OpenFile(folder.get(), "large", {}, "test");
    EXPECT_EQ(engine::DataFiles::ReadBounded(large.get(), 4096, data), engine::DataFiles::Read::TooLarge);
    EXPECT_TRUE(data.empty());
}

}  // namespace

}  // namespace platform_files_test
