/*
 * Tests the desktop side of the platform layer: which links reach an opener and in what form,
 * where screenshots go, and how the locale variables choose a language. The code under test keeps
 * process-wide state, so the fixture puts it back after each test, and scoped guards do the same
 * for environment variables. Most tests install a recording callback or a small script, call the
 * public function, then compare what arrived with the log and trace. Captures are created before
 * the call they observe.
 */
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace platform_test {

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Deletes what an earlier run left, because some tests wait for a file to appear and a stale one
// would satisfy them at once. Each test needs its own leaf, or one would wipe the other's folder.
fs::path TempDir(const std::string& leaf) {
    const char* base = std::getenv("CAFE_TEST_TMP");
    fs::path dir = fs::path(base ? base : testing::TempDir()) / ("platform_" + leaf);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Puts the process-wide platform state back after each test.
class PlatformTest : public testing::Test {
protected:
    // Tests install lambdas that capture their local variables by reference. Those locals are gone
    // once the body ends, so the callbacks must be dropped here before another test can call them.
    ~PlatformTest() override {
        Application::SetUrlOpener(nullptr);
        Application::SetPersistentDataPath(savedPath_);
        ScreenCapture::SetCapturer(nullptr);
        Device::ResetToDefaults();
    }
    // Initialised when the fixture is built, before a test body can change the path.
    std::string savedPath_ = Application::persistentDataPath();
};

// The flag is both the expected result of OpenURL and whether the opener gets to see the URL.
struct UrlCase {
    const char* url;
    bool opened;
};
// Goes through the string printer, which quotes and escapes, so the case with a newline stays
// readable on one line.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.url)); }


const UrlCase kUrls[] = {
    {"https://example.com/privacy", true},
    {"http://example.com", true},
    {"market://details?id=com.cafe.game", true},
    {"HTTPS://EXAMPLE.COM/", true},
    {"https://example.com/?a=1&b=$(id);c|d'e\"", true},  // nothing here may reach a shell
    {"", false},
    {"ftp://example.com/file", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"mailto:someone@example.com", false},
    {"market:details?id=x", false},
    {"https://", false},
    {"https//example.com", false},
    {" https://example.com", false},
    {"https://example.com/a b", false},
    {"https://example.com/\n--help", false},
    {"-https://example.com", false},
};

// Joins the fixture with the parameter interface, so every URL case gets the same cleanup as the
// plain tests.
class PlatformUrl : public PlatformTest, public testing::WithParamInterface<UrlCase> {};

TEST_P(PlatformUrl, OnlyWebAndStoreLinksReachTheOpenerAsOneArgument) {
    const UrlCase& c = GetParam();
    std::vector<std::string> received;
    // Reports success each time, so for an accepted link the result below depends on the URL check
    // alone.
    Application::SetUrlOpener([&](const std::string& url) {
        received.push_back(url);
        return true;
    });
    LogCapture log;
    TraceCapture trace;
    EXPECT_EQ(Application::OpenURL(c.url), c.opened);
    if (c.opened) {
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.url);
        ASSERT_EQ(trace.Of("url").size(), 1u);
        EXPECT_EQ(trace.Of("url")[0]["url"], c.url);
    } else {
        // A refused link leaves a log line but no trace record, unlike an accepted link that finds
        // no handler, which is traced as not opened.
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(log.Contains("refused"));
        EXPECT_TRUE(trace.Of("url").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Urls, PlatformUrl, testing::ValuesIn(kUrls));

// The command opener must hand the URL to the program as a single argv entry, never through a shell.
TEST_F(PlatformTest, CommandOpenerPassesTheUrlAsOneArgument) {
    fs::path dir = TempDir("opener");
    fs::path script = dir / "record-args";
    fs::path out = dir / "args.txt";
    {
        // The block closes the stream, so the whole script is on disk before it is made executable
        // and started.
        std::ofstream s(script);
        // Writes the argument count and then each argument to a temporary name, and renames it at
        // the end. The waiting loop therefore never sees args.txt half written.
        s << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > '" << (dir / "args.tmp").string() << "'\n"
          << "mv '" << (dir / "args.tmp").string() << "' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    Application::SetUrlOpener(Application::CommandOpener(script.string()));
    // A shell would expand the two substitutions and split at the ampersand, semicolon and bar.
    // Passed directly, the text arrives unchanged with a count of 1.
    const std::string url = "https://example.com/?q=$(touch%20pwned)&x=`id`;y|z";
    ASSERT_TRUE(Application::OpenURL(url));
    // The program may still be running when OpenURL returns, so wait for its output, at most 500
    // times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "the opener program did not run";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");

    LogCapture log;
    // A program that cannot be started must show in the result of OpenURL itself, not just in the
    // log.
    Application::SetUrlOpener(Application::CommandOpener((dir / "no-such-program").string()));
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains("cannot start"));
}

// Points the XDG folders (and PATH) at a test folder while alive, so the desktop's real associations
// and programs stay out of the test.
class ScopedDesktop {
public:
    // With PATH replaced too, only programs placed in the test folder are found by name.
    explicit ScopedDesktop(const fs::path& _dir) {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"}) {
            const char* old = std::getenv(v);
            // Copies the old value before setenv, which may invalidate the pointer getenv
            // returned. An empty optional marks a variable that was not set.
            saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
            setenv(v, _dir.c_str(), 1);
        }
    }
    ~ScopedDesktop() {
        for (const auto& [name, value] : saved_) {
            // A variable that was unset is removed again, since an empty value is not the same as
            // none.
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// With the default opener, a store link needs a desktop application for market://; without one it is
// logged as not openable and no program is started.
TEST_F(PlatformTest, StoreLinksNeedADesktopHandler) {
    fs::path dir = TempDir("desktop");
    fs::path out = dir / "args.txt";
    {
        std::ofstream s(dir / "xdg-open");
        // The script runs with the replaced PATH, so mv needs its full path here.
        s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir / "args.tmp").string() << "'\n"
          << "/bin/mv '" << (dir / "args.tmp").string() << "' '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    ScopedDesktop desktop(dir);
    const std::string url = "market://details?id=com.cafe.game";
    {
        fs::create_directories(dir / "applications");
        // The only market entry stands under the removed associations, so a lookup that ignored
        // section headers would wrongly find a handler.
        std::ofstream(dir / "applications" / "mimeapps.list")
            << "[Default Applications]\ntext/html=browser.desktop\n[Removed Associations]\nx-scheme-handler/market=store.desktop;\n";
    }
    EXPECT_FALSE(Application::HasDesktopHandler("market")) << "a removed association names no handler";
    LogCapture log;
    TraceCapture trace;
    EXPECT_FALSE(Application::OpenURL(url));
    EXPECT_TRUE(log.Contains("not openable"));
    ASSERT_EQ(trace.Of("url").size(), 1u);
    EXPECT_EQ(trace.Of("url")[0]["opened"], false);

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // lookup. The same process asks again, so the earlier negative answer must not stick.
    std::ofstream(dir / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/market=store.desktop;\n";
    EXPECT_TRUE(Application::HasDesktopHandler("MARKET"));
    ASSERT_TRUE(Application::OpenURL(url));
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "the default opener did not run";
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), url + "\n");
}

TEST_F(PlatformTest, HeadlessCaptureWritesNothing) {
    fs::path dir = TempDir("capture");
    Application::SetPersistentDataPath(dir.string());
    LogCapture log;
    TraceCapture trace;
    // No capturer is installed, so the request fails, yet it is still traced, with captured set to
    // false.
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("screenshot.png"));
    EXPECT_TRUE(log.Contains("nothing captured"));
    EXPECT_TRUE(fs::is_empty(dir));
    ASSERT_EQ(trace.Of("screenshot").size(), 1u);
    EXPECT_EQ(trace.Of("screenshot")[0]["captured"], false);
}

TEST_F(PlatformTest, CaptureResolvesRelativeNamesInTheDataFolder) {
    Application::SetPersistentDataPath("/data/app");
    std::vector<std::pair<std::string, int>> calls;
    // Only records its arguments, so the folders named here need not exist.
    ScreenCapture::SetCapturer([&](const std::string& path, int superSize) {
        calls.emplace_back(path, superSize);
        return true;
    });
    EXPECT_TRUE(ScreenCapture::CaptureScreenshot("screenshot.png"));
    // An absolute path bypasses the data folder, and a size factor of 0 reaches the capturer as 1.
    // The empty name below never reaches it, which is why two calls are expected.
    EXPECT_TRUE(ScreenCapture::CaptureScreenshot("/tmp/abs.png", 0));
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot(""));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("/data/app/screenshot.png"), 1));
    EXPECT_EQ(calls[1], std::make_pair(std::string("/tmp/abs.png"), 1));
}

// Saves the locale variables, clears them, and puts them back at the end of the scope.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            const char* v = std::getenv(kNames[i]);
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }
    // A copy would restore the variables a second time, at the end of its own life.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    // Shares its order with the saved values, which are matched by index.
    static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_MESSAGES", "LANG"};
    std::array<std::optional<std::string>, 3> saved_;
};

// nullptr: the variable is unset.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
};
void PrintTo(const LocaleCase& c, std::ostream* os) {
    // Keeps an unset variable apart from an empty one, and avoids building a string from a null
    // pointer.
    auto show = [](const char* v) { return v ? "\"" + std::string(v) + "\"" : std::string("unset"); };
    *os << "LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages) << " LANG=" << show(c.lang);
}
// LC_ALL outranks LC_MESSAGES, which outranks LANG. The first non-empty value decides even when it
// is neither English nor Russian: de_DE in LC_ALL gives English although LANG says ru_RU.
const LocaleCase kLocales[] = {
    {nullptr, nullptr, nullptr, "English"},
    {nullptr, nullptr, "ru_RU.UTF-8", "Russian"},
    {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "Russian"},
    {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", "English"},
    {"ru_RU.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "Russian"},
    {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", "English"},
    {"POSIX", nullptr, "ru", "English"},
    {"", "", "ru_RU", "Russian"},  // set but empty does not count
    {"", "ru", nullptr, "Russian"},
    {"de_DE.UTF-8", nullptr, "ru_RU.UTF-8", "English"},
};

class PlatformLocale : public testing::TestWithParam<LocaleCase> {
protected:
    ~PlatformLocale() override { Device::ResetToDefaults(); }
    // Clears the variables before the test body runs, so a null in the case really means unset.
    LocaleEnvironment env_;
};

TEST_P(PlatformLocale, FirstSetVariableNamesTheLanguage) {
    const LocaleCase& c = GetParam();
    // Checks the choice on passed values first; the rest repeats it through the real environment,
    // which Device reads on reset.
    EXPECT_EQ(Device::LanguageFromLocale(Device::LocaleFromEnvironment(c.lcAll, c.lcMessages, c.lang)), c.language);

    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    if (c.lcMessages) setenv("LC_MESSAGES", c.lcMessages, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    Device::ResetToDefaults();
    EXPECT_EQ(Device::systemLanguage(), c.language);
}
INSTANTIATE_TEST_SUITE_P(Environments, PlatformLocale, testing::ValuesIn(kLocales));

TEST_F(PlatformTest, LanguageComesFromLangUnlessSet) {
    // Clears LC_ALL and LC_MESSAGES, which would outrank LANG. As a local it restores them before
    // the fixture's destructor resets Device.
    LocaleEnvironment env;
    struct Case {
        const char* lang;
        const char* language;
    } cases[] = {{"ru_RU.UTF-8", "Russian"}, {"ru", "Russian"}, {"RU_ru", "Russian"}, {"en_US.UTF-8", "English"},
                 {"de_DE", "English"},       {"C", "English"},  {"", "English"},       {"r", "English"}};
    for (const Case& c : cases) EXPECT_EQ(Device::LanguageFromLocale(c.lang), c.language) << c.lang;

    const char* old = std::getenv("LANG");
    std::string saved = old ? old : "";
    setenv("LANG", "ru_RU.UTF-8", 1);
    Device::ResetToDefaults();
    EXPECT_EQ(Device::systemLanguage(), "Russian");
    // An explicit language wins over the environment until the next reset, which reads LANG again.
    Device::SetSystemLanguage("English");
    EXPECT_EQ(Device::systemLanguage(), "English");
    unsetenv("LANG");
    Device::ResetToDefaults();
    EXPECT_EQ(Device::systemLanguage(), "English");
    if (old) setenv("LANG", saved.c_str(), 1);
    EXPECT_FALSE(Device::deviceModel().empty());
    EXPECT_FALSE(Device::operatingSystem().empty());
}

}  // namespace

}  // namespace platform_test
