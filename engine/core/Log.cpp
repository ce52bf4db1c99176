/*
 * Filters log lines by level, shortens long ones and hands them to the installed sink, or to
 * stderr when there is none. One mutex covers both calling the sink and replacing it, while the
 * level is a separate atomic, so a rejected line takes no lock. LogCapture borrows both settings
 * for its lifetime.
 */
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace engine {
namespace {

// Built on first use, so logging works even from another file's static initialisers.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& CurrentSink() {
    static LogSink sink;
    return sink;
}
std::atomic<int> gMinimum{static_cast<int>(LogLevel::Info)};

}  // namespace

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level < MinimumLevel()) return;
    // A line can carry outside text (a name, a path, a message): past a readable length it is cut,
    // at a character's start, and says how much was left out.
    std::string cut;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If the limit lands on the second byte
    // of a two-byte character, end steps back one and both bytes count as left out.
    if (text.size() > kMaxLineBytes) {
        std::size_t end = kMaxLineBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        cut = fmt::format("{}... ({} more bytes)", text.substr(0, end), text.size() - end);
        text = cut;
    }
    // Held while the sink runs, so sink calls never overlap. A sink must not write a log line
    // itself: it would lock this non-recursive mutex twice.
    std::lock_guard lock(SinkMutex());
    LogSink& sink = CurrentSink();
    if (sink) {
        sink(level, text);
        return;
    }
    std::string_view name = LevelName(level);
    // Nowhere is left to report a failed write of the log itself.
    (void)std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                       static_cast<int>(text.size()), text.data());
}

void Log::SetMinimumLevel(LogLevel level) { gMinimum.store(static_cast<int>(level)); }
LogLevel Log::MinimumLevel() { return static_cast<LogLevel>(gMinimum.load()); }

LogSink Log::SetSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() : previousLevel_(Log::MinimumLevel()) {
    Log::SetMinimumLevel(LogLevel::Debug);
    previous_ = Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

// Puts back what the constructor found, so nested captures must end in reverse order. The sink
// holds this object's address and is removed before lines_ is destroyed.
LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
    Log::SetMinimumLevel(previousLevel_);
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

}  // namespace engine
