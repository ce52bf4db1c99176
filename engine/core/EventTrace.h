// The event trace: what a player or an operator could observe (sounds, analytics events, screens,
// vibrations, advert requests, stored-setting writes, cups started and scored), as JSON records.
//
//   if (EventTrace::Enabled()) EventTrace::Emit("sound", {{"name", name}});
//   EventTrace::Emit("sound", [&](nlohmann::json& j) { j["name"] = name; });
//
// Off (the default), Enabled() is a single load and the lambda form builds nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EventTrace {
public:
    static bool Enabled() { return enabled_; }

    // Writes one record {"type": type, "frame": n, "time": t, ...fields} to every open sink.
    static void Emit(std::string_view type, nlohmann::json fields);

    template <typename Fill>
        requires std::is_invocable_v<Fill, nlohmann::json&>
    static void Emit(std::string_view type, Fill&& fill) {
        if (!enabled_) return;
        nlohmann::json j = nlohmann::json::object();
        fill(j);
        Emit(type, std::move(j));
    }

    // JSON lines into a file (replaced). Returns false, with a log line, when it cannot be opened.
    static bool OpenFile(const std::string& path);
    // Keeps records in memory (tests); Records() returns them.
    static void StartCapture();
    static const std::vector<nlohmann::json>& Records();
    // Records of one type, in order.
    static std::vector<nlohmann::json> RecordsOf(std::string_view type);
    // Closes the file (flushing it) and drops the capture. False, with a log line, when a write to the
    // file, its flush or its close failed (a full disk): the trace on disk is not whole.
    static bool Close();
    // False once a write to the file has failed.
    static bool Flush();

private:
    static inline bool enabled_ = false;
};

// Turns on an in-memory trace for a scope (tests).
class TraceCapture {
public:
    TraceCapture() { EventTrace::StartCapture(); }
    ~TraceCapture() { EventTrace::Close(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    const std::vector<nlohmann::json>& Records() const { return EventTrace::Records(); }
    std::vector<nlohmann::json> Of(std::string_view type) const { return EventTrace::RecordsOf(type); }
};

}  // namespace engine
