// What the game reads from its environment: the system language (LC_ALL, LC_MESSAGES, LANG) and the
// data folder (XDG_DATA_HOME, HOME). The input's lines are those five variables' values ("-" alone,
// or no line: unset). Whatever they hold, the game gets one of the languages it has, following the
// first of the three that is set and not empty, and an absolute data folder of its own.
#include "engine/platform/Device.h"
#include "engine/storage/DataDir.h"
#include "fuzz/FuzzSupport.h"

#include <filesystem>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> vars[5];
    for (auto& v : vars) {
        if (rest.empty()) break;
        const std::string_view line = cafe::fuzz::NextLine(rest);
        // The environment cannot hold a '\0' inside a value: it ends the value there.
        if (line != "-") v = std::string(line.substr(0, line.find('\0')));
    }
    const char* names[5] = {"LC_ALL", "LC_MESSAGES", "LANG", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 5; ++i) {
        if (vars[i])
            ::setenv(names[i], vars[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
    const std::string locale = engine::Device::LocaleFromEnvironment(vars[0] ? vars[0]->c_str() : nullptr,
                                                                     vars[1] ? vars[1]->c_str() : nullptr,
                                                                     vars[2] ? vars[2]->c_str() : nullptr);
    std::string expected;
    for (const auto& v : {vars[0], vars[1], vars[2]})
        if (v && !v->empty()) {
            expected = *v;
            break;
        }
    FUZZ_CHECK(locale == expected);
    engine::Device::ResetToDefaults();
    const std::string& language = engine::Device::systemLanguage();
    FUZZ_CHECK(language == "English" || language == "Russian");
    const bool russian = expected.size() >= 2 && std::tolower(static_cast<unsigned char>(expected[0])) == 'r' &&
                         std::tolower(static_cast<unsigned char>(expected[1])) == 'u';
    FUZZ_CHECK((language == "Russian") == russian);

    // The data folder: under XDG_DATA_HOME, else HOME, when absolute; else beside the working folder.
    const std::filesystem::path folder = engine::DefaultDataDir();
    FUZZ_CHECK(folder.is_absolute());
    FUZZ_CHECK(folder.filename() == "cafe" || folder.filename() == "cafe-data");
    if (vars[3] && vars[3]->starts_with('/')) FUZZ_CHECK(folder == std::filesystem::path(*vars[3]) / "cafe");
    return 0;
}
