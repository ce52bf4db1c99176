/*
 * Keeps one process-wide record of host facts, which the getters fill on first read and the
 * setters overwrite. Later reads return the stored value, so a change in the environment goes
 * unnoticed until ResetToDefaults empties the record.
 */
#include "engine/platform/Device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {
// An empty optional means "not read yet", which keeps it apart from a value set to "". The
// graphics version has no host source to read, so it is a plain string.
struct HostFacts {
    std::optional<std::string> language;
    std::optional<std::string> model;
    std::optional<std::string> os;
    std::string graphicsVersion;
};
HostFacts& Facts() {
    static HostFacts facts;
    return facts;
}
struct Uname {
    std::string machine;
    std::string system;
};
Uname ReadUname() {
    utsname u{};
    // When uname fails, "unknown" is stored like a real answer and is not tried again before a
    // reset.
    if (uname(&u) != 0) return {"unknown", "unknown"};
    return {u.machine, std::string(u.sysname) + " " + u.release};
}
}  // namespace

std::string Device::LanguageFromLocale(std::string_view locale) {
    // Only the first two characters count, and a one-letter locale falls through to English. The
    // casts matter because tolower is undefined for negative char values.
    if (locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'r' &&
        std::tolower(static_cast<unsigned char>(locale[1])) == 'u')
        return "Russian";
    return "English";
}

std::string Device::LocaleFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
    // An empty variable counts as unset: with LC_ALL "" and LC_MESSAGES missing, LANG
    // "ru_RU.UTF-8" is returned.
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) return value;
    return "";
}

const std::string& Device::systemLanguage() {
    auto& f = Facts();
    if (!f.language) {
        f.language = LanguageFromLocale(
            LocaleFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    }
    return *f.language;
}

void Device::SetSystemLanguage(std::string language) { Facts().language = std::move(language); }

const std::string& Device::deviceModel() {
    auto& f = Facts();
    if (!f.model) f.model = ReadUname().machine;
    return *f.model;
}

void Device::SetDeviceModel(std::string model) { Facts().model = std::move(model); }

const std::string& Device::operatingSystem() {
    auto& f = Facts();
    if (!f.os) f.os = ReadUname().system;
    return *f.os;
}

void Device::SetOperatingSystem(std::string description) { Facts().os = std::move(description); }

const std::string& Device::graphicsDeviceVersion() { return Facts().graphicsVersion; }

void Device::SetGraphicsDeviceVersion(std::string version) { Facts().graphicsVersion = std::move(version); }

// This destroys the stored strings, so references returned earlier by systemLanguage, deviceModel
// or operatingSystem must not be used afterwards.
void Device::ResetToDefaults() { Facts() = HostFacts{}; }

}  // namespace engine
