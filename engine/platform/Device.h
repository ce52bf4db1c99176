// Facts about the device the game runs on: system language, model and operating system.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Device: process-wide values, main thread only. Each starts from the host (read on first use) and
// may be replaced by the frontend or a test; ResetToDefaults() reads the host again.
class Device {
public:
    // The system language as an English name, "English" or "Russian". Default: from the locale of
    // the environment (LocaleFromEnvironment, then LanguageFromLocale).
    static const std::string& systemLanguage();
    static void SetSystemLanguage(std::string language);
    // "ru", "ru_RU.UTF-8", ... (any case) give "Russian"; anything else ("C", "POSIX", "en_US", unset
    // or empty) gives "English".
    static std::string LanguageFromLocale(std::string_view locale);
    // The locale that names the language of messages: the first of LC_ALL, LC_MESSAGES and LANG that
    // is set and non-empty, else "". The arguments are those variables' values (nullptr: unset).
    static std::string LocaleFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);

    // Device model text. Default: the host's machine name from uname (e.g. "x86_64").
    static const std::string& deviceModel();
    static void SetDeviceModel(std::string model);
    // Operating system text. Default: uname's system name and release (e.g. "Linux 6.1.0-18-amd64").
    static const std::string& operatingSystem();
    static void SetOperatingSystem(std::string description);
    // The graphics API version as the device reports it ("OpenGL ES 3.2 ...", "OpenGL 2.1 ...").
    // Default: "" (headless: no graphics device); the frontend sets it once its context exists.
    static const std::string& graphicsDeviceVersion();
    static void SetGraphicsDeviceVersion(std::string version);

    static void ResetToDefaults();
};

}  // namespace engine
