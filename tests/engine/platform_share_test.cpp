// The share sheet, the clipboard and the folder opener: what each hands on, what it refuses, and
// the trace records it leaves headless.
#include "engine/core/EventTrace.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/ShareSheet.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder with one file, the platform's hooks removed (headless) for the test's length.
class PlatformShare : public ::testing::Test {
protected:
    engine::TraceCapture trace;
    fs::path dir;
    // Setting a hook returns the one it replaces. It is kept so the destructor can put it back,
    // since the hooks outlive the test.
    engine::ShareSheet::Sheet previousSheet = engine::ShareSheet::SetSheet(nullptr);
    engine::Clipboard::Writer previousWriter = engine::Clipboard::SetWriter(nullptr);
    engine::Application::FolderOpener previousOpener;
    std::vector<std::string> opened;

    PlatformShare() {
        const char* tmp = std::getenv("CAFE_TEST_TMP");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have a slash in their names, which would otherwise make nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
              ("platform_share_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        // Creates the scratch folder too. The name looks like a command-line option, to test that
        // the opener never gets it bare.
        fs::create_directories(dir / "-rf");
        std::ofstream(dir / "picture.png") << "png";
        // Records the folder instead of opening one, and reports success.
        previousOpener = engine::Application::SetFolderOpener([this](const std::string& _folder) {
            opened.push_back(_folder);
            return true;
        });
    }
    // The opener captures this fixture, so it must be replaced before the fixture is gone.
    ~PlatformShare() override {
        engine::ShareSheet::SetSheet(std::move(previousSheet));
        engine::Clipboard::SetWriter(std::move(previousWriter));
        engine::Application::SetFolderOpener(std::move(previousOpener));
        // With an error code the removal does not throw, which in a destructor would end the
        // process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(PlatformShare, HeadlessAShareIsOnlyTraced) {
    const std::string file = (dir / "picture.png").string();
    // False means that no sheet was shown; the trace record is written all the same.
    EXPECT_FALSE(engine::ShareSheet::Share({file, "Title", std::nullopt}));
    const auto records = trace.Of("share");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("path", ""), file);
    EXPECT_EQ(records[0].value("title", ""), "Title");
    EXPECT_TRUE(records[0]["text"].is_null());
    EXPECT_TRUE(records[0].value("exists", false));
    // The fallback is the opposite of what is expected, so a missing field fails too.
    EXPECT_FALSE(records[0].value("shown", true));
}

TEST_F(PlatformShare, AnInstalledSheetGetsTheRequestAndAPathlessOneIsRefused) {
    std::vector<engine::ShareRequest> got;
    engine::ShareSheet::SetSheet([&](const engine::ShareRequest& _r) {
        got.push_back(_r);
        return true;
    });
    // A missing file is still passed to the sheet and only marked in the trace, while an empty
    // path reaches neither.
    EXPECT_TRUE(engine::ShareSheet::Share({(dir / "missing.png").string(), "T", "X"}));
    EXPECT_FALSE(engine::ShareSheet::Share({"", "T", "X"}));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "X");
    ASSERT_EQ(trace.Of("share").size(), 1u);
    EXPECT_FALSE(trace.Of("share")[0].value("exists", true));
}

TEST_F(PlatformShare, TheClipboardTracesHeadlessAndRefusesANul) {
    EXPECT_FALSE(engine::Clipboard::SetText("/data/screenshot.png"));
    // The length is given because a plain C string would end at the NUL. The refused text leaves
    // no record, so the trace below holds two entries for three calls.
    EXPECT_FALSE(engine::Clipboard::SetText(std::string_view("a\0b", 3)));
    std::vector<std::string> copied;
    engine::Clipboard::SetWriter([&](const std::string& _t) {
        copied.push_back(_t);
        return true;
    });
    EXPECT_TRUE(engine::Clipboard::SetText("path with spaces"));
    EXPECT_EQ(copied, std::vector<std::string>{"path with spaces"});
    const auto records = trace.Of("clipboard");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].value("text", ""), "/data/screenshot.png");
    EXPECT_FALSE(records[0].value("copied", true));
    EXPECT_TRUE(records[1].value("copied", false));
}

struct FolderCase {
    const char* name;
    std::string folder;  // below the scratch folder unless absolute or empty
    bool opens;
};
// Lets gtest print the case's name when a check fails.
std::ostream& operator<<(std::ostream& _os, const FolderCase& _c) { return _os << _c.name; }

class PlatformFolders : public PlatformShare, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(PlatformFolders, OnlyAnExistingFolderIsOpenedAsOneAbsolutePath) {
    const FolderCase& c = GetParam();
    // An empty folder is passed on as it is; joined to the scratch path it would name the scratch
    // folder itself, which exists.
    const std::string asked = c.folder.empty() ? "" : (dir / c.folder).string();
    EXPECT_EQ(engine::Application::OpenFolder(asked), c.opens);
    if (!c.opens) {
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(trace.Of("open-folder").empty());
        return;
    }
    ASSERT_EQ(opened.size(), 1u);
    // Normalising turns both "." and "-rf/.." into the scratch folder with a trailing slash. Path
    // comparison counts that slash, so the opener must receive the same form.
    const fs::path expected = fs::absolute(dir / c.folder).lexically_normal();
    EXPECT_EQ(fs::path(opened[0]), expected);
    EXPECT_EQ(opened[0].front(), '/');  // never read as an option by the opener
    ASSERT_EQ(trace.Of("open-folder").size(), 1u);
    EXPECT_EQ(trace.Of("open-folder")[0].value("path", ""), opened[0]);
}

INSTANTIATE_TEST_SUITE_P(Folders, PlatformFolders,
                         ::testing::Values(FolderCase{"Folder", ".", true}, FolderCase{"DashName", "-rf", true},
                                           FolderCase{"Dotted", "-rf/..", true}, FolderCase{"Empty", "", false},
                                           FolderCase{"Missing", "nowhere", false},
                                           FolderCase{"AFile", "picture.png", false},
                                           FolderCase{"ControlCharacter", "-rf\n", false}));

TEST_F(PlatformShare, ARelativeFolderIsMadeAbsolute) {
    // The working directory belongs to the whole process. It is put back before any check, so a
    // failed one cannot leave later tests in the scratch folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const bool ok = engine::Application::OpenFolder("-rf");
    fs::current_path(cwd);
    EXPECT_TRUE(ok);
    ASSERT_EQ(opened.size(), 1u);
    // Worked out after the return to the old directory, because a relative scratch path would
    // resolve wrongly from inside itself.
    EXPECT_EQ(fs::path(opened[0]), (fs::absolute(dir) / "-rf").lexically_normal());
}

}  // namespace
