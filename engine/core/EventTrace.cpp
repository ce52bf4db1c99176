/*
 * Turns events into JSON records and hands each one to the sinks that are open: a file, one line
 * per record, and a list in memory. The sinks and the write error are shared by the whole process,
 * and opening either sink switches tracing on. A failed write does not interrupt Emit; its errno
 * is kept until Flush returns false or Close logs it. Close then resets both sinks and switches
 * tracing off.
 */
#include "engine/core/EventTrace.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstring>

namespace engine {
namespace {
struct FileCloser {
    void operator()(std::FILE* f) const {
        // Only a file Close did not take (replaced by another OpenFile, or still open at exit): its
        // owner never asked whether it was written, and Close is where a failure is reported.
        if (f) (void)std::fclose(f);
    }
};
std::unique_ptr<std::FILE, FileCloser> gFile;
std::string gPath;
int gWriteError = 0;  // errno of the first write to the file that failed; 0 while all went well
bool gCapture = false;
std::vector<nlohmann::json> gRecords;
}  // namespace

void EventTrace::Emit(std::string_view type, nlohmann::json fields) {
    if (!enabled_) return;
    nlohmann::json record = nlohmann::json::object();
    record["type"] = type;
    if (Engine* e = Engine::Current()) {
        record["frame"] = e->time().frameCount;
        record["time"] = e->time().unscaledTime;
    }
    // Fields are copied in last, so one named "frame" or "time" replaces the engine's value.
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) record[k] = std::move(v);
    if (gFile) {
        // With the replace handler, invalid UTF-8 becomes a replacement character; the default
        // handler would throw out of Emit.
        std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), gFile.get()) != line.size() && gWriteError == 0)
            gWriteError = errno ? errno : EIO;
    }
    if (gCapture) gRecords.push_back(std::move(record));
}

bool EventTrace::OpenFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        Log::Error("event trace: cannot open {} for writing", path);
        return false;
    }
    // Closes any file opened earlier, through FileCloser.
    gFile.reset(f);
    gPath = path;
    gWriteError = 0;
    enabled_ = true;
    return true;
}

void EventTrace::StartCapture() {
    gCapture = true;
    gRecords.clear();
    enabled_ = true;
}

const std::vector<nlohmann::json>& EventTrace::Records() { return gRecords; }

std::vector<nlohmann::json> EventTrace::RecordsOf(std::string_view type) {
    std::vector<nlohmann::json> out;
    for (const auto& r : gRecords)
        if (r.value("type", "") == type) out.push_back(r);
    return out;
}

bool EventTrace::Flush() {
    if (!gFile) return true;
    if (std::fflush(gFile.get()) != 0 && gWriteError == 0) gWriteError = errno ? errno : EIO;
    return gWriteError == 0;
}

bool EventTrace::Close() {
    bool ok = true;
    if (gFile) {
        // The result can be ignored: a failure stays in gWriteError, which is tested after fclose.
        Flush();
        // release() gives up ownership first, so FileCloser cannot close the same file again.
        if (std::fclose(gFile.release()) != 0 && gWriteError == 0) gWriteError = errno ? errno : EIO;
        if (gWriteError != 0) {
            Log::Error("event trace: writing {} failed: {}", gPath, ErrnoText(gWriteError));
            ok = false;
        }
    }
    gPath.clear();
    gWriteError = 0;
    gCapture = false;
    gRecords.clear();
    enabled_ = false;
    return ok;
}

}  // namespace engine
