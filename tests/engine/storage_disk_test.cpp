// The settings file on a small filesystem (a tmpfs of a few hundred KiB): the game's own log never
// fills it, a nearly full disk still takes every save, and a full one loses nothing once room is made.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace engine;
using storage_test::TempDir;
namespace fs = std::filesystem;
using SaveState = SettingsStore::SaveState;

// A tmpfs of `bytes` mounted on a fresh folder (it needs the right to mount: skipped without it).
class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        const std::string options = fmt::format("size={},mode=0700", bytes);
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            Unfill();
            (void)::umount2(dir_.path().c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string data() const { return dir_.str(); }

    std::uint64_t Free() const {
        struct statvfs st{};
        if (::statvfs(dir_.path().c_str(), &st) != 0) return 0;
        return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    }
    // Fills the disk with a file of another program until at most `leave` bytes are free.
    void FillLeaving(std::uint64_t leave) {
        const int fd = ::open((dir_.path() / "filler").c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (Free() > leave && ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(fd);
    }
    void Unfill() {
        std::error_code ec;
        fs::remove(dir_.path() / "filler", ec);
    }
    // The store's files on the disk, in bytes.
    std::uint64_t StoreBytes() const {
        std::uint64_t total = 0;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename() != "filler") total += e.file_size();
        return total;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// A frame of play's saves: the level and the money move, now and then a longer value.
void PlayFrame(SettingsStore& s, int frame) {
    s.SetInt("cafe_CurrentLevel", 1 + frame / 10);
    s.SetInt("cafe_", 100 + frame * 7);
    if (frame % 25 == 0) s.SetString("cafe_note", std::string(300 + frame % 200, 'n'));
}

struct DiskCase {
    const char* name;
    std::uint64_t diskBytes;
    // Free room left beside the store's files, as a multiple of the data file's size (0: no filler).
    int freeTimesData;
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class StorageSmallDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(StorageSmallDisk, EverySaveIsKeptAndTheFilesStayASmallMultipleOfTheData) {
    SmallDisk disk(GetParam().diskBytes);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small filesystem here";
    {
        auto s = SqliteSettingsStore::Open(disk.data());
        ASSERT_TRUE(s->persistent());
        PlayFrame(*s, 0);
        ASSERT_TRUE(s->Commit());
    }
    const std::uint64_t dataBytes = fs::file_size(fs::path(disk.data()) / "settings.db");
    if (GetParam().freeTimesData > 0) {
        // The lock index (32 KiB) is made at open; the rest of the room is what is left.
        disk.FillLeaving(32768 + dataBytes * static_cast<std::uint64_t>(GetParam().freeTimesData));
    }

    LogCapture log;
    auto s = SqliteSettingsStore::Open(disk.data());
    ASSERT_TRUE(s->persistent());
    std::uint64_t largest = 0;
    // Frames a millisecond apart, far faster than a game's, so the log is folded in between commits.
    constexpr int kFrames = 800;
    for (int frame = 1; frame <= kFrames; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PlayFrame(*s, frame);
        ASSERT_TRUE(s->CommitAsync()) << "frame " << frame << ": " << s->saveProblem();
        if (frame % 50 == 0) {
            ASSERT_TRUE(s->Commit()) << "frame " << frame << ": " << s->saveProblem();
            largest = std::max(largest, disk.StoreBytes());
        }
    }
    ASSERT_TRUE(s->Commit()) << s->saveProblem();
    EXPECT_EQ(log.Count("failed"), 0u);
    s.reset();
    // The log (folded in and cut back) and the lock index beside a file that holds a few pages.
    EXPECT_LE(largest, 32768 + 16 * dataBytes) << "the store's files grew far past its data";
    s = SqliteSettingsStore::Open(disk.data());
    EXPECT_EQ(s->GetInt("cafe_CurrentLevel"), 1 + kFrames / 10);
    EXPECT_EQ(s->GetInt("cafe_"), 100 + kFrames * 7);
}

const DiskCase kDisks[] = {
    {"ADiskAFewTimesTheData", 200 * 1024, 0},
    {"NearlyFull", 1024 * 1024, 4},
};

INSTANTIATE_TEST_SUITE_P(Disks, StorageSmallDisk, ::testing::ValuesIn(kDisks),
                         [](const auto& p) { return std::string(p.param.name); });

// Full to the last byte: saving fails and says so; once room is made, the kept changes are saved.
TEST(StorageSmallDisk, AFullDiskLosesNothingOnceRoomIsMade) {
    SmallDisk disk(512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small filesystem here";
    auto s = SqliteSettingsStore::Open(disk.data());
    ASSERT_TRUE(s->persistent());
    PlayFrame(*s, 0);
    ASSERT_TRUE(s->Commit());
    disk.FillLeaving(0);

    int frame = 1;
    bool failed = false;
    for (; frame < 400 && !failed; ++frame) {
        PlayFrame(*s, frame);
        s->SetString(fmt::format("cafe_Item{}", frame), std::string(1000, 'i'));
        failed = !s->Commit();
    }
    ASSERT_TRUE(failed) << "the disk never filled";
    EXPECT_EQ(s->saveState(), SaveState::Failing);
    EXPECT_TRUE(s->HasUnsavedWrites());

    disk.Unfill();
    PlayFrame(*s, frame);
    ASSERT_TRUE(s->Commit()) << s->saveProblem();
    EXPECT_EQ(s->saveState(), SaveState::Saving);
    s.reset();
    s = SqliteSettingsStore::Open(disk.data());
    EXPECT_EQ(s->GetInt("cafe_CurrentLevel"), 1 + frame / 10);
    for (int i = 1; i < frame; ++i) EXPECT_TRUE(s->HasKey(fmt::format("cafe_Item{}", i))) << i;
}

}  // namespace
