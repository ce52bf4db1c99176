/*
 * Writes crash reports as files and announces those left by earlier runs. Non-fatal errors go
 * through the installed reporter, which keeps them in memory or writes JSON files and prunes the
 * oldest. Fatal signals bypass that object: a handler uses only buffers filled in beforehand by
 * InstallFatalSignalHandler(), then lets the default action end the process. Both kinds of file
 * are written under a temporary name and renamed when complete, so the functions that list reports
 * by suffix do not pick up half-written ones.
 */
#include "engine/platform/CrashReports.h"

#include "engine/core/FatalSignalHooks.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include "engine/core/Compat.h"
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

std::unique_ptr<CrashReporter>& Installed() {
    static std::unique_ptr<CrashReporter> reporter = std::make_unique<RecordingCrashReporter>();
    return reporter;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// --- the fatal-signal handler: everything it touches is prepared before it can run ---

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};
// Plain static storage, because the handler may not allocate or touch a std::string that the crash
// caught in mid-change.
char g_reportDir[4096];
std::size_t g_reportDirLen = 0;
// A stack overflow leaves no room on the normal stack, so the handler needs this separate one to
// run at all.
alignas(16) char g_altStack[64 * 1024];
// Set once and never cleared. A different fatal signal raised while a report is being written
// skips the report and goes straight to the default action.
volatile sig_atomic_t g_inHandler = 0;

// Async-signal-safe text building into a fixed buffer.
struct SafeText {
    // The appending loops stop at 511 characters, which leaves c_str() room for the terminator;
    // anything beyond is dropped.
    char buf[512];
    std::size_t len = 0;
    void Add(const char* s) {
        while (*s && len + 1 < sizeof buf) buf[len++] = *s++;
    }
    void Add(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && len + 1 < sizeof buf; ++i) buf[len++] = s[i];
    }
    // Collects digits from the lowest up, then copies them in reverse: 26 in base 16 yields 'a',
    // '1' and is written "1a". The do-while makes zero come out as "0".
    void AddUnsigned(unsigned long long v, unsigned base = 10) {
        char digits[32];
        int n = 0;
        do {
            const unsigned d = static_cast<unsigned>(v % base);
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            v /= base;
        } while (v && n < 32);
        while (n > 0 && len + 1 < sizeof buf) buf[len++] = digits[--n];
    }
    const char* c_str() {
        buf[len] = '\0';
        return buf;
    }
};

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGFPE: return "SIGFPE";
        case SIGBUS: return "SIGBUS";
        default: return "signal";
    }
}

// Continues after a short write and gives up on an error, since a signal handler has nobody to
// report it to.
void WriteAll(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void* /*context*/) {
    if (!g_inHandler) {
        g_inHandler = 1;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        SafeText name;
        name.Add(g_reportDir, g_reportDirLen);
        name.Add("/fatal-");
        name.AddUnsigned(static_cast<unsigned long long>(now.tv_sec));
        name.Add("-");
        name.AddUnsigned(static_cast<unsigned long long>(::getpid()));
        // Copied before the suffix is added, so both names share a stem: fatal-1700000000-42.tmp
        // is written, then renamed to fatal-1700000000-42.txt.
        SafeText temp = name;
        temp.Add(".tmp");
        name.Add(".txt");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            SafeText head;
            head.Add("cafe crash report\nsignal: ");
            head.AddUnsigned(static_cast<unsigned long long>(sig));
            head.Add(" (");
            head.Add(SignalName(sig));
            head.Add(")\naddress: 0x");
            head.AddUnsigned(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
            head.Add("\ntime: ");
            head.AddUnsigned(static_cast<unsigned long long>(now.tv_sec));
            head.Add("\nstack:\n");
            WriteAll(fd, head.buf, head.len);
            void* frames[64];
            // The frames go into an array on the stack, and the symbols are written directly to
            // the descriptor; backtrace_symbols would call malloc, which may be what crashed.
            const int n = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, n, fd);
            WriteAll(fd, "end\n", 4);
            ::fsync(fd);
            ::close(fd);
            // A failed rename cannot be helped from a signal handler: the report stays under its
            // temporary name, unannounced, and the signal's default action must still follow.
            (void)::rename(temp.c_str(), name.c_str());
        }
        // Then what other modules must finish first (the stored settings' writer drains what was
        // handed to it); each hook is async-signal-safe and bounded.
        RunFatalSignalHooks();
    }
    // The handler was installed with SA_RESETHAND: the default action ends the process (neither call
    // can fail for a signal a handler could be installed for).
    (void)::signal(sig, SIG_DFL);
    (void)::raise(sig);
}

// Fields of fixed width, largest unit first, make the text sort by time: 20231114T221320.123Z.
std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    // Never cut short: the widest time gmtime_r gives (an eleven-digit year) takes 28 characters.
    (void)std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace

// --- CrashReporter ---

CrashReporter& CrashReporter::Current() { return *Installed(); }

std::unique_ptr<CrashReporter> CrashReporter::Install(std::unique_ptr<CrashReporter> reporter) {
    if (!reporter) reporter = std::make_unique<RecordingCrashReporter>();
    // After the swap the parameter holds the previous reporter, whose ownership goes to the
    // caller.
    std::swap(Installed(), reporter);
    return reporter;
}

bool RecordingCrashReporter::TakeDefaultApp() {
    ++appsTaken;
    return true;
}

void RecordingCrashReporter::RecordNonFatal(const std::string& type, const std::string& message) {
    // At the limit the oldest report makes room, so the vector never exceeds kKept.
    if (reports.size() >= kKept) reports.erase(reports.begin());
    reports.push_back({type, message});
}

// --- LocalCrashReporter ---

LocalCrashReporter::LocalCrashReporter(std::string folder) : folder_(std::move(folder)) {}

bool LocalCrashReporter::TakeDefaultApp() {
    started_ = true;
    return true;
}

void LocalCrashReporter::RecordNonFatal(const std::string& type, const std::string& message) {
    const fs::path dir = CrashReports::ReportFolder(folder_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string stamp = UtcStamp();
    // The running number keeps two reports of the same millisecond from sharing a name.
    const fs::path file = dir / ("nonfatal-" + stamp + "-" + std::to_string(written_++) + ".json");
    const fs::path temp = fs::path(file).concat(".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The texts may hold any bytes: what is not UTF-8 is replaced, so the report is still JSON.
        out << nlohmann::json{{"fatal", false}, {"type", type}, {"message", message}, {"time", stamp}}.dump(
                   -1, ' ', false, nlohmann::json::error_handler_t::replace)
            << '\n';
        // Closing flushes the buffer, so a full disk shows up in the stream state tested next.
        // Testing before the close could miss it.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            // Only the first failure is logged; `failed_` is not reset by a later success.
            if (!failed_) Log::Warning("crash reports: a report could not be written into {}", CrashReports::kFolder);
            failed_ = true;
            return;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return;
    }
    // Keep the newest; the names sort by time.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string n = entry.path().filename().string();
        // The prefix keeps fatal reports out of the pruning, and the suffix leaves out temporary
        // files.
        if (n.starts_with("nonfatal-") && EndsWith(n, ".json")) kept.push_back(entry.path());
    }
    if (kept.size() <= kKeptNonFatal) return;
    std::sort(kept.begin(), kept.end());
    // Removes the excess from the front of the sorted list: with two files over the limit, indexes
    // 0 and 1 go.
    for (std::size_t i = 0; i + kKeptNonFatal < kept.size(); ++i) fs::remove(kept[i], ec);
}

// --- CrashReports ---

namespace CrashReports {

std::string ReportFolder(std::string_view dataFolder) { return (fs::path(dataFolder) / kFolder).string(); }

bool InstallFatalSignalHandler(std::string_view dataFolder) {
    // Made absolute now, so a later change of the working directory does not move where the
    // handler writes.
    const std::string dir = fs::absolute(ReportFolder(dataFolder)).lexically_normal().string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || dir.size() + 64 >= sizeof g_reportDir) {
        Log::Warning("crash reports: the folder {} cannot be made; fatal crashes are not reported", kFolder);
        return false;
    }
    // These globals must be filled before the sigaction calls below, because a signal may arrive
    // as soon as the handler is installed.
    std::memcpy(g_reportDir, dir.data(), dir.size());
    g_reportDir[dir.size()] = '\0';
    g_reportDirLen = dir.size();
    // The first backtrace loads what it needs (libgcc): never inside the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_SIGINFO supplies the fault address, SA_ONSTACK selects the stack set above, and
    // SA_RESETHAND restores the default action on entry, so the same signal cannot run the handler
    // twice.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    return true;
}

std::vector<std::string> WaitingFatalReports(std::string_view dataFolder) {
    std::vector<std::string> out;
    std::error_code ec;
    // With a missing folder the error code is set and the iterator is already at its end, so the
    // list stays empty.
    for (const auto& entry : fs::directory_iterator(ReportFolder(dataFolder), ec)) {
        const std::string n = entry.path().filename().string();
        // A seen report also ends in ".txt", so it has to be excluded by its longer suffix.
        if (n.starts_with("fatal-") && EndsWith(n, ".txt") && !EndsWith(n, ".seen.txt") && entry.is_regular_file(ec))
            out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Returns how many reports were waiting, whether or not their renaming succeeds. A report that
// keeps its name is announced again by the next call.
int AnnounceWaitingReports(std::string_view dataFolder) {
    const std::vector<std::string> waiting = WaitingFatalReports(dataFolder);
    if (waiting.empty()) return 0;
    if (waiting.size() == 1) Log::Warning("crash reports: a report of an earlier crash is waiting in {}", kFolder);
    else Log::Warning("crash reports: {} reports of earlier crashes are waiting in {}", waiting.size(), kFolder);
    const fs::path dir = ReportFolder(dataFolder);
    for (const auto& n : waiting) {
        // A report already seen under that name stays: the first free name "<name>[-k].seen.txt" is taken.
        const std::string stem = n.substr(0, n.size() - 4);
        // fatal-1700000000-42.txt becomes fatal-1700000000-42.seen.txt or, when that is taken,
        // fatal-1700000000-42-2.seen.txt.
        std::string seen = stem + ".seen.txt";
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        for (int k = 2; fs::symlink_status(dir / seen, ec).type() != fs::file_type::not_found && k < 1000; ++k)
            seen = stem + "-" + std::to_string(k) + ".seen.txt";
        // Checked again because the loop can also stop at its limit with the name still taken, and
        // rename would replace that file.
        if (fs::symlink_status(dir / seen, ec).type() == fs::file_type::not_found) fs::rename(dir / n, dir / seen, ec);
    }
    return static_cast<int>(waiting.size());
}

}  // namespace CrashReports

}  // namespace engine
