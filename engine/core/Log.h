// Engine log: levelled lines to stderr, or to a capture sink in tests. UTF-8 as given.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Where log lines go. The default sink writes "[level] text" lines to stderr.
// A sink is called on the thread that logs; the log itself takes a lock around it.
using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
public:
    // A longer line is cut to this many bytes (at a character's start) and says how many were left out.
    static constexpr std::size_t kMaxLineBytes = 1024;
    static void Write(LogLevel level, std::string_view text);

    template <typename... Args>
    static void Debug(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::Debug, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::Info, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::Warning, f, std::forward<Args>(args)...); }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) { Format(LogLevel::Error, f, std::forward<Args>(args)...); }

    // Lines below this level are dropped before formatting. Default: Info.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    // Replaces the sink; returns the previous one. An empty sink restores stderr.
    static LogSink SetSink(LogSink sink);

    static std::string_view LevelName(LogLevel level);

private:
    template <typename... Args>
    static void Format(LogLevel level, fmt::format_string<Args...> f, Args&&... args) {
        if (level < MinimumLevel()) return;
        Write(level, fmt::format(f, std::forward<Args>(args)...));
    }
};

// Collects log lines while alive (tests); restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    LogSink previous_;
    LogLevel previousLevel_;
};

// The system's text for an errno value ("No space left on device"). Unlike std::strerror it is safe
// to call from any thread.
std::string ErrnoText(int error);

}  // namespace engine
