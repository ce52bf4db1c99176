/*
 * Writes reports of crashes and errors into a subfolder of the data folder and lists, announces,
 * prunes and symbolizes them. Installing the fatal-signal handler opens that folder and fills the
 * global buffers beforehand, because a handler must not allocate or take locks. A crash is written
 * under a temporary name and renamed once complete, so a .tmp file whose process is gone marks a
 * report cut short. Announcing renames a waiting report to a .seen.txt name, which takes it off
 * the waiting list. The build id ties a report's offsets to the program that wrote it.
 */
#include "engine/platform/CrashReports.h"

#include "engine/core/FatalSignalHooks.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include "engine/core/Compat.h"
#include "engine/platform/DataFiles.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <link.h>
#include <sys/syscall.h>
#include <ucontext.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace engine {

namespace {

// Holds an object from the first use on, since Install() puts a recording reporter in place of
// nullptr; Current() relies on that when it dereferences.
std::unique_ptr<CrashReporter>& Installed() {
    static std::unique_ptr<CrashReporter> reporter = std::make_unique<RecordingCrashReporter>();
    return reporter;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// --- the fatal-signal handler: everything it touches is prepared before it can run ---

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};
// Files are created and renamed relative to this descriptor, so a change of the working directory
// after the install makes no difference. It is -1 until an install succeeds.
int g_reportDirFd = -1;
// After a stack overflow the ordinary stack has no room for a handler, so it runs on this one.
// sigaltstack registers it for the calling thread, the one that installs the handler.
alignas(16) char g_altStack[64 * 1024];
// Set at the first fatal signal and not cleared: a second one arriving while the report is written
// goes straight to its default action instead of starting another report.
volatile sig_atomic_t g_inHandler = 0;

// What the report says of the build, and where the program lies in memory (for the frames' offsets).
char g_version[64] = "unknown";
char g_commit[64] = "unknown";
char g_buildId[96] = "";
char g_program[4096] = "";
std::uintptr_t g_programStart = 0, g_programEnd = 0;
// addr2line, found at install; empty when binutils is not there.
char g_addr2line[4096] = "";

void CopyText(char* to, std::size_t size, std::string_view from) {
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Async-signal-safe text building into a fixed buffer.
struct SafeText {
    // Takes 511 characters, as the loops keep one place free for the terminator of c_str(); what
    // goes beyond is dropped without a sign.
    char buf[512];
    std::size_t len = 0;
    void Add(const char* s) {
        while (*s && len + 1 < sizeof buf) buf[len++] = *s++;
    }
    void Add(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && len + 1 < sizeof buf; ++i) buf[len++] = s[i];
    }
    void AddUnsigned(unsigned long long v, unsigned base = 10) {
        char digits[32];
        int n = 0;
        // Digits come out lowest first and are copied in reverse: 26 in base 16 gives 'a', then
        // '1', and is added as "1a". The do loop makes 0 come out as "0"; the widest 64-bit value
        // needs 20 decimal digits.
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

void WriteAll(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The instruction that faulted, where the machine's context says it.
std::uintptr_t FaultingPc(void* context) {
#if defined(__x86_64__) && defined(REG_RIP)
    if (context) return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context) return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
    (void)context;
    return 0;
}

// "sent-by: process <pid> (<name>), user <uid>" for a signal another process sent.
void AddSender(SafeText& head, const siginfo_t& info) {
    head.Add("sent-by: process ");
    head.AddUnsigned(static_cast<unsigned long long>(info.si_pid));
    SafeText path;
    path.Add("/proc/");
    path.AddUnsigned(static_cast<unsigned long long>(info.si_pid));
    path.Add("/comm");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char name[64];
        const ssize_t n = ::read(fd, name, sizeof name);
        ::close(fd);
        // The kernel ends the name with a newline and read adds no terminator, so the length is
        // trimmed by hand. A failed read counts as an empty name, which leaves the brackets out.
        std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
        while (len > 0 && (name[len - 1] == '\n' || name[len - 1] == '\0')) --len;
        if (len > 0) {
            head.Add(" (");
            for (std::size_t i = 0; i < len; ++i) {
                const char c = name[i];
                // A process can choose its name freely; with '?' for unprintable bytes a newline
                // in it cannot start a line of its own in the report.
                head.Add(c >= 0x20 && c < 0x7f ? &name[i] : "?", 1);
            }
            head.Add(")");
        }
    }
    head.Add(", user ");
    head.AddUnsigned(static_cast<unsigned long long>(info.si_uid));
    head.Add("\n");
}

#if !defined(__EMSCRIPTEN__)
// Runs addr2line over the offsets with its output going to `fd`, waiting at most a few seconds.
// Only system calls: the process is forked by the raw call, so no handler of the C library runs.
void ResolveFrames(int fd, char offsets[][24], int count) {
    // What offsets there are have been written by now, so Symbolize can do the lookup later.
    if (g_addr2line[0] == '\0' || g_program[0] == '\0' || count == 0) {
        static constexpr char kLater[] = "(not looked up here: run cafe --symbolize on this file with the build that wrote it)\n";
        WriteAll(fd, kLater, sizeof kLater - 1);
        return;
    }
    static char a0[] = "addr2line", a1[] = "-f", a2[] = "-C", a3[] = "-i", a4[] = "-p", a5[] = "-a", a6[] = "-e";
    char* argv[8 + 64 + 1] = {a0, a1, a2, a3, a4, a5, a6, g_program};
    int n = 8;
    for (int i = 0; i < count && i < 64; ++i) argv[n++] = offsets[i];
    argv[n] = nullptr;
    // With SIGCHLD as its flags and no stack given, clone acts like fork: the child gets its own
    // copy of the memory, and the parent can wait for it.
    const long pid = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    // The report's descriptor closes on exec, but its duplicate on 1 does not, so the tool writes
    // straight into the report. Its complaints go to /dev/null and stay out of it.
    if (pid == 0) {
        ::dup2(fd, 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execve(g_addr2line, argv, environ);
        ::_exit(127);
    }
    if (pid < 0) return;
    // 400 rounds of 10 ms, about 4 seconds. A nonzero result is either the ended child or an
    // error, and neither leaves anything to wait for.
    for (int waited = 0; waited < 400; ++waited) {
        int status = 0;
        if (::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) != 0) return;
        const timespec tick{0, 10L * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, 0);
    WriteAll(fd, "(addr2line took too long)\n", 26);
}
#else
void ResolveFrames(int fd, char (*)[24], int) { WriteAll(fd, "(not resolved here)\n", 20); }
#endif

// Puts down the cheapest and surest facts first. Head, raw frames and offsets are flushed to disk
// before the hooks and the slow lookup, so a process killed during those still leaves signal and
// stack in its .tmp file. At the end the signal is raised again with its default action, so the
// parent sees the real cause of death.
void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    if (!g_inHandler && g_reportDirFd >= 0) {
        g_inHandler = 1;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The second and the process id make the name, as in "fatal-1700000000-4242", and IsTorn()
        // later reads the id back out of it. The copy is taken before a suffix is added, so both
        // names share the stem.
        SafeText name;
        name.Add("fatal-");
        name.AddUnsigned(static_cast<unsigned long long>(now.tv_sec));
        name.Add("-");
        name.AddUnsigned(static_cast<unsigned long long>(::getpid()));
        SafeText temp = name;
        temp.Add(".tmp");
        name.Add(".txt");
        // Inside the folder opened at install, never through a link, never over another file.
        const int fd = ::openat(g_reportDirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            SafeText head;
            head.Add("cafe crash report\nversion: ");
            head.Add(g_version);
            head.Add("\ncommit: ");
            head.Add(g_commit);
            head.Add("\nbuild-id: ");
            head.Add(g_buildId[0] ? g_buildId : "none");
            head.Add("\nsignal: ");
            head.AddUnsigned(static_cast<unsigned long long>(sig));
            head.Add(" (");
            head.Add(SignalName(sig));
            head.Add(")\n");
            // A signal another process sent (kill, tgkill, sigqueue) has no faulting address: its sender.
            if (info && info->si_code <= 0 && info->si_pid == ::getpid()) {
                // A code of 0 or below means a process sent the signal and not the kernel; with
                // the own process id it came from abort() or raise().
                head.Add("raised-by: the process itself (abort or raise)\n");
            } else if (info && info->si_code <= 0) {
                AddSender(head, *info);
            } else {
                head.Add("address: 0x");
                head.AddUnsigned(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
                head.Add("\n");
            }
            head.Add("time: ");
            head.AddUnsigned(static_cast<unsigned long long>(now.tv_sec));
            head.Add("\nstack:\n");
            // Written before the stack is walked, so the signal is on file even if walking a
            // damaged stack fails.
            WriteAll(fd, head.buf, head.len);
            void* frames[64];
            const int n = ::backtrace(frames, 64);
            // From the interrupted instruction on (the faulting one, or where a sent signal arrived),
            // when it is among the frames: the handler's own go.
            const std::uintptr_t pc = FaultingPc(context);
            int first = 0;
            for (int i = 0; i < n; ++i)
                if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
                    first = i;
                    break;
                }
            ::backtrace_symbols_fd(frames + first, n - first, fd);
            // The program's frames as offsets into its file: a return address less one names the call.
            static char offsets[64][24];
            int count = 0;
            SafeText line;
            line.Add("offsets:");
            for (int i = first; i < n; ++i) {
                const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
                // A frame in a shared library has no offset in the program's file; it appears in
                // the raw frames above alone.
                if (at < g_programStart || at >= g_programEnd) continue;
                // With the program at 0x5000, a return address 0x5124 becomes 0x123, inside the
                // call, since 0x124 may already belong to the next source line. The interrupted
                // instruction is taken as it is: 0x5124 becomes 0x124.
                const std::uintptr_t offset = at - g_programStart - (at == pc ? 0 : 1);
                SafeText one;
                one.Add("0x");
                one.AddUnsigned(offset, 16);
                CopyText(offsets[count++], sizeof offsets[0], std::string_view(one.buf, one.len));
                line.Add(" ");
                line.Add(one.buf, one.len);
            }
            line.Add("\n");
            WriteAll(fd, line.buf, line.len);
            ::fsync(fd);
            // What other modules must finish first (the stored settings' writer drains what was
            // handed to it); each hook is async-signal-safe and bounded.
            RunFatalSignalHooks();
            WriteAll(fd, "frames:\n", 8);
            ResolveFrames(fd, offsets, count);
            WriteAll(fd, "end\n", 4);
            ::fsync(fd);
            ::close(fd);
            // A failed rename cannot be helped from a signal handler: the report stays under its
            // temporary name, unannounced, and the signal's default action must still follow.
            (void)::renameat(g_reportDirFd, temp.c_str(), g_reportDirFd, name.c_str());
        } else {
            RunFatalSignalHooks();
        }
    } else if (!g_inHandler) {
        g_inHandler = 1;
        RunFatalSignalHooks();
    }
    // The handler was installed with SA_RESETHAND: the default action ends the process (neither call
    // can fail for a signal a handler could be installed for).
    (void)::signal(sig, SIG_DFL);
    (void)::raise(sig);
}

#if !defined(__EMSCRIPTEN__)
// The running program's build id and its place in memory.
int ReadProgram(dl_phdr_info* info, std::size_t, void* out) {
    auto& facts = *static_cast<std::pair<std::string, std::pair<std::uintptr_t, std::uintptr_t>>*>(out);
    std::uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD) end = std::max<std::uintptr_t>(end, ph.p_vaddr + ph.p_memsz);
        if (ph.p_type != PT_NOTE) continue;
        const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const auto* stop = p + ph.p_memsz;
        // A note is three 4-byte numbers, 12 bytes in all, then the name, then the descriptor,
        // both padded to a multiple of 4.
        while (p + 12 <= stop) {
            std::uint32_t nameSize = 0, descSize = 0, type = 0;
            std::memcpy(&nameSize, p, 4);
            std::memcpy(&descSize, p + 4, 4);
            std::memcpy(&type, p + 8, 4);
            const auto* name = p + 12;
            const auto* desc = name + ((nameSize + 3) & ~3u);
            // A descriptor reaching past the segment ends the walk before its bytes are read.
            if (desc + descSize > stop) break;
            if (type == NT_GNU_BUILD_ID && nameSize == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char* hex = "0123456789abcdef";
                facts.first.clear();
                for (std::uint32_t k = 0; k < descSize; ++k) {
                    // Two digits a byte, high half first: 0xa7 becomes "a7". An id of 20 bytes
                    // gives 40 characters, which g_buildId holds.
                    facts.first += hex[desc[k] >> 4];
                    facts.first += hex[desc[k] & 15];
                }
            }
            p = desc + ((descSize + 3) & ~3u);
        }
    }
    // dlpi_addr is what loading added to the file's own addresses; subtracting it again gives the
    // addresses addr2line expects. It is 0 for a program that runs where it was linked to run.
    facts.second = {info->dlpi_addr, info->dlpi_addr + end};
    return 1;  // the first object is the program itself
}

// ReadProgram ends the walk at the first object, so no library's id replaces the program's.
// Without a build-id note the text stays empty.
std::pair<std::string, std::pair<std::uintptr_t, std::uintptr_t>> ProgramFacts() {
    std::pair<std::string, std::pair<std::uintptr_t, std::uintptr_t>> facts;
    ::dl_iterate_phdr(ReadProgram, &facts);
    return facts;
}

std::string ProgramPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Whether the program file holds line tables (a .debug_line section): a stripped program's frames
// would only be named after the nearest exported function before them, which can mislead.
bool HasLineTables(const std::string& program) {
    const UniqueFd fd(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
    Elf64_Ehdr eh{};
    // Later reads use these header fields as sizes and an index, so they are checked first: at
    // most 4096 sections, and a name table among them. A file without sections fails here too.
    if (!fd || ::pread(fd.get(), &eh, sizeof eh, 0) != static_cast<ssize_t>(sizeof eh) ||
        std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum || eh.e_shnum > 4096)
        return false;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    const auto bytes = static_cast<ssize_t>(sections.size() * sizeof(Elf64_Shdr));
    if (::pread(fd.get(), sections.data(), static_cast<size_t>(bytes), static_cast<off_t>(eh.e_shoff)) != bytes) return false;
    const Elf64_Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_size == 0 || names.sh_size > (1u << 20)) return false;
    // std::string keeps a zero after its contents, so strcmp ends inside the buffer even when the
    // table's last name is not terminated.
    std::string text(names.sh_size, '\0');
    if (::pread(fd.get(), text.data(), text.size(), static_cast<off_t>(names.sh_offset)) != static_cast<ssize_t>(text.size()))
        return false;
    for (const Elf64_Shdr& sh : sections)
        if (sh.sh_name < text.size() && std::strcmp(text.c_str() + sh.sh_name, ".debug_line") == 0) return sh.sh_size > 0;
    return false;
}

// addr2line's path, searched in PATH (then /usr/bin), or "".
std::string FindAddr2line() {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    dirs += ":/usr/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = dirs.substr(at, colon - at);
        at = colon + 1;
        // A relative entry would depend on the working directory, which can differ by the time the
        // handler starts the tool.
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/addr2line";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}
#else
std::pair<std::string, std::pair<std::uintptr_t, std::uintptr_t>> ProgramFacts() { return {}; }
std::string ProgramPath() { return {}; }
std::string FindAddr2line() { return {}; }
bool HasLineTables(const std::string&) { return false; }
#endif

// The fields have fixed widths, so with four-digit years the order as text is the order in time.
// RecordNonFatal() relies on that to find the oldest.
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

// After the swap the local holds the old reporter, which goes to the caller. A reference got from
// Current() before the call belongs to that one and lasts as long as it does.
std::unique_ptr<CrashReporter> CrashReporter::Install(std::unique_ptr<CrashReporter> reporter) {
    if (!reporter) reporter = std::make_unique<RecordingCrashReporter>();
    std::swap(Installed(), reporter);
    return reporter;
}

bool RecordingCrashReporter::TakeDefaultApp() {
    ++appsTaken;
    return true;
}

void RecordingCrashReporter::RecordNonFatal(const std::string& type, const std::string& message) {
    if (reports.size() >= kKept) reports.erase(reports.begin());
    reports.push_back({type, message});
}

// --- LocalCrashReporter ---

LocalCrashReporter::LocalCrashReporter(std::string folder) : folder_(std::move(folder)) {}

bool LocalCrashReporter::TakeDefaultApp() {
    started_ = true;
    return true;
}

namespace {

// The report folder of a data folder, opened without following a link (what is in its place moved aside).
UniqueFd OpenReportFolder(std::string_view dataFolder) {
    const UniqueFd data = DataFiles::OpenDataFolder(std::string(dataFolder));
    if (!data) return {};
    return DataFiles::OpenFolder(data.get(), CrashReports::kFolder, "crash reports");
}

std::string ReportJson(const std::string& type, const std::string& message, const std::string& stamp, bool test) {
    nlohmann::json j{{"fatal", false}, {"type", type}, {"message", message}, {"time", stamp}};
    if (test) j["test"] = true;
    // The texts may hold any bytes: what is not UTF-8 is replaced, so the report is still JSON.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

void LocalCrashReporter::Failed() {
    // Reads errno, so it has to run straight after the step that failed. One log line is written
    // for the first failure; later ones are silent.
    if (!failed_) Log::Warning("crash reports: a report could not be written into {}: {}", CrashReports::kFolder, ErrnoText(errno));
    failed_ = true;
}

void LocalCrashReporter::RecordNonFatal(const std::string& type, const std::string& message) {
    const UniqueFd dir = OpenReportFolder(folder_);
    if (!dir) return Failed();
    const std::string stamp = UtcStamp();
    // written_ tells apart two reports of the same millisecond, as in "-0.json" and "-1.json".
    const std::string file = "nonfatal-" + stamp + "-" + std::to_string(written_++) + ".json";
    const std::string text = ReportJson(type, message, stamp, false);
    if (!DataFiles::ReplaceFile(dir.get(), file, text.data(), text.size(), "crash reports")) return Failed();
    // Keep the newest; the names sort by time.
    std::vector<std::string> kept;
    for (const std::string& n : DataFiles::List(dir.get()))
        if (n.starts_with("nonfatal-") && EndsWith(n, ".json") && DataFiles::KindOf(dir.get(), n) == S_IFREG) kept.push_back(n);
    if (kept.size() > kKeptNonFatal) {
        std::sort(kept.begin(), kept.end());
        // The names are in ascending order, so the oldest lie in front: with 12 files and a limit
        // of 10, i + 10 < 12 holds for 0 and 1.
        for (std::size_t i = 0; i + kKeptNonFatal < kept.size(); ++i) (void)::unlinkat(dir.get(), kept[i].c_str(), 0);
    }
    CrashReports::PruneReports(folder_);
}

void LocalCrashReporter::RecordTestReport(const std::string& type, const std::string& message) {
    const UniqueFd dir = OpenReportFolder(folder_);
    if (!dir) return Failed();
    const std::string text = ReportJson(type, message, UtcStamp(), true);
    if (!DataFiles::ReplaceFile(dir.get(), kTestReportName, text.data(), text.size(), "crash reports")) return Failed();
    CrashReports::PruneReports(folder_);
}

// --- CrashReports ---

namespace CrashReports {

std::string ReportFolder(std::string_view dataFolder) { return (fs::path(dataFolder) / kFolder).string(); }

void SetBuildFacts(std::string version, std::string commit) {
    CopyText(g_version, sizeof g_version, version.empty() ? "unknown" : version);
    CopyText(g_commit, sizeof g_commit, commit.empty() ? "unknown" : commit);
}

std::string BuildId() { return ProgramFacts().first; }

// Prepares what the handler reads before the signals are connected to it, so on a first install no
// signal can find half-filled buffers.
bool InstallFatalSignalHandler(std::string_view dataFolder) {
    UniqueFd dir = OpenReportFolder(dataFolder);
    if (!dir) {
        Log::Warning("crash reports: the folder {} cannot be made; fatal crashes are not reported", kFolder);
        return false;
    }
    // The handler writes into this folder for the rest of the process (a later install replaces it).
    const int previous = g_reportDirFd;
    // The new descriptor is in place before the old one is closed, so a handler installed earlier
    // does not meet a closed one.
    g_reportDirFd = dir.Release();
    if (previous >= 0) ::close(previous);
    const auto facts = ProgramFacts();
    CopyText(g_buildId, sizeof g_buildId, facts.first);
    g_programStart = facts.second.first;
    g_programEnd = facts.second.second;
    CopyText(g_program, sizeof g_program, ProgramPath());
    // Frames are looked up at the crash only where they can be right; else --symbolize does it later.
    CopyText(g_addr2line, sizeof g_addr2line, HasLineTables(g_program) ? FindAddr2line() : std::string());
    // The first backtrace loads what it needs (libgcc): never inside the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_SIGINFO brings the sender or the fault address to the handler, and SA_ONSTACK makes it
    // run on g_altStack instead of the ordinary stack.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    return true;
}

namespace {

// A report the handler could not finish (the process was killed while its frames were looked up):
// "fatal-<seconds>-<pid>.tmp" of a process that is gone. It holds the signal and the stack.
bool IsTorn(std::string_view n) {
    if (!n.starts_with("fatal-") || !EndsWith(n, ".tmp")) return false;
    // 10 is the length of "fatal-" and ".tmp" together: the 25 characters of
    // "fatal-1700000000-4242.tmp" leave the 15 of "1700000000-4242".
    const std::string_view middle = n.substr(6, n.size() - 10);
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size() || dash + 1 + 10 < middle.size()) return false;
    if (middle.find_first_not_of("0123456789-") != std::string_view::npos || middle.find('-', dash + 1) != std::string_view::npos)
        return false;
    const long pid = std::strtol(std::string(middle.substr(dash + 1)).c_str(), nullptr, 10);
    // Signal 0 delivers nothing and tests whether the process exists. EPERM means it runs under
    // another user, so ESRCH alone counts as gone; the report of a process still writing is left
    // to it.
    return pid > 0 && pid <= 0x7fffffff && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool IsWaiting(std::string_view n) {
    // A ".seen.txt" name ends in ".txt" as well and has to be ruled out separately.
    return (n.starts_with("fatal-") && EndsWith(n, ".txt") && !EndsWith(n, ".seen.txt")) || IsTorn(n);
}

// Reads the folder without making it: an absent folder holds no reports.
UniqueFd ExistingReportFolder(std::string_view dataFolder) {
    const UniqueFd data(::open(std::string(dataFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data) return {};
    return UniqueFd(::openat(data.get(), std::string(kFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

std::vector<std::string> WaitingFatalReports(std::string_view dataFolder) {
    std::vector<std::string> out;
    const UniqueFd dir = ExistingReportFolder(dataFolder);
    if (!dir) return out;
    for (const std::string& n : DataFiles::List(dir.get()))
        if (IsWaiting(n) && DataFiles::KindOf(dir.get(), n) == S_IFREG) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

// Counts the reports found, renamed or not. One whose rename fails keeps a waiting name and is
// announced again the next time.
int AnnounceWaitingReports(std::string_view dataFolder) {
    const std::vector<std::string> waiting = WaitingFatalReports(dataFolder);
    if (waiting.empty()) return 0;
    const UniqueFd dir = ExistingReportFolder(dataFolder);
    if (!dir) return 0;
    // The newest by the time it was written (the names' seconds do not sort as text).
    std::string newest;
    std::int64_t newestTime = 0;
    std::string newestSeen;
    for (const auto& n : waiting) {
        struct stat st {};
        // In nanoseconds, so reports of the same second can be told apart; one that cannot be
        // examined gets 0 and loses to the others.
        const std::int64_t time = ::fstatat(dir.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                      ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                                      : 0;
        // A report already seen under that name stays: the first free name "<name>[-k].seen.txt" is taken.
        const std::string stem = n.substr(0, n.size() - 4);  // without ".txt" (or a torn one's ".tmp")
        // If "fatal-1-2.seen.txt" is taken, "fatal-1-2-2.seen.txt" is tried next, then "-3" and so
        // on up to 999. With none free the report keeps its name.
        std::string seen = stem + ".seen.txt";
        for (int k = 2; DataFiles::KindOf(dir.get(), seen) != 0 && k < 1000; ++k)
            seen = stem + "-" + std::to_string(k) + ".seen.txt";
        std::string now = n;
        if (DataFiles::KindOf(dir.get(), seen) == 0 && ::renameat(dir.get(), n.c_str(), dir.get(), seen.c_str()) == 0)
            now = seen;
        if (newest.empty() || time >= newestTime) {
            newest = n;
            newestTime = time;
            newestSeen = now;
        }
    }
    if (waiting.size() == 1)
        Log::Warning("crash reports: a report of an earlier crash is waiting in {}: {}", kFolder, newestSeen);
    else
        Log::Warning("crash reports: {} reports of earlier crashes are waiting in {}; the newest: {}", waiting.size(), kFolder,
                     newestSeen);
    return static_cast<int>(waiting.size());
}

int PruneReports(std::string_view dataFolder) {
    const UniqueFd dir = ExistingReportFolder(dataFolder);
    if (!dir) return 0;
    struct Report {
        std::int64_t time;
        std::string name;
        std::uint64_t bytes;
    };
    std::vector<Report> reports;
    std::uint64_t total = 0;
    for (const std::string& n : DataFiles::List(dir.get())) {
        // Temporary files count too, or the leftovers of interrupted writes would pile up outside
        // the limits.
        const bool ours = (n.starts_with("fatal-") && (EndsWith(n, ".txt") || EndsWith(n, ".tmp"))) ||
                          (n.starts_with("nonfatal-") && (EndsWith(n, ".json") || n.find(".json.tmp") != std::string::npos)) ||
                          n == LocalCrashReporter::kTestReportName;
        struct stat st {};
        if (!ours || ::fstatat(dir.get(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        reports.push_back({static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, n,
                           static_cast<std::uint64_t>(st.st_size)});
        total += static_cast<std::uint64_t>(st.st_size);
    }
    // Oldest first; the name decides between equal times, so the order is the same on each run.
    std::sort(reports.begin(), reports.end(),
              [](const Report& a, const Report& b) { return a.time != b.time ? a.time < b.time : a.name < b.name; });
    int removed = 0;
    std::size_t left = reports.size();
    for (const Report& r : reports) {
        if (left <= kMaxReportFiles && total <= kMaxReportBytes) break;
        // A file that cannot be removed still counts towards both limits, and the next oldest is
        // tried in its place.
        if (::unlinkat(dir.get(), r.name.c_str(), 0) != 0) continue;
        --left;
        total -= r.bytes;
        ++removed;
    }
    return removed;
}

namespace {

// The value of "key: value" in a report, or none.
std::optional<std::string> Field(std::string_view report, std::string_view key) {
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = std::min(report.find('\n', at), report.size());
        const std::string_view line = report.substr(at, end - at);
        // For the key "build-id" the line "build-id: ab12" gives "ab12": the colon must follow the
        // key directly, and one space after it is dropped. A line that ends at the colon counts as
        // having no value.
        if (line.size() > key.size() + 1 && line.substr(0, key.size()) == key && line[key.size()] == ':')
            return std::string(line.substr(key.size() + 1 + (line.size() > key.size() + 1 && line[key.size() + 1] == ' ')));
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Symbolize(std::string_view report, std::string& error) {
    if (!report.starts_with("cafe crash report\n")) {
        error = "not a crash report of this game";
        return std::nullopt;
    }
    const std::string own = BuildId();
    const std::string theirs = Field(report, "build-id").value_or("none");
    // Offsets point to the right lines just in the build that wrote them. Two programs without an
    // id cannot be matched either, so an empty one is refused.
    if (own.empty() || theirs != own) {
        error = fmt::format("the report is from another build (build id {}; this program's is {})", theirs.substr(0, 64),
                            own.empty() ? "none" : own);
        return std::nullopt;
    }
    const std::optional<std::string> offsetsLine = Field(report, "offsets");
    std::vector<std::string> offsets;
    for (std::size_t at = 0; offsetsLine && at < offsetsLine->size();) {
        const std::size_t end = std::min(offsetsLine->find(' ', at), offsetsLine->size());
        std::string word = offsetsLine->substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // 18 characters are "0x" and the 16 digits of a 64-bit number. The words become arguments
        // of addr2line, so one starting with a dash must not get through.
        if (word.size() > 18 || !word.starts_with("0x") ||
            word.find_first_not_of("0123456789abcdef", 2) != std::string::npos) {
            error = "the report's offsets line is damaged";
            return std::nullopt;
        }
        if (offsets.size() < 64) offsets.push_back(std::move(word));
    }
    if (offsets.empty()) {
        error = "the report holds no frames of the program";
        return std::nullopt;
    }
#if !defined(__EMSCRIPTEN__)
    if (!HasLineTables(ProgramPath())) {
        error = fmt::format("this program has no line tables (a stripped build): run the build of id {} that made it", own);
        return std::nullopt;
    }
    const std::string tool = FindAddr2line();
    if (tool.empty()) {
        error = "addr2line (binutils) is not installed";
        return std::nullopt;
    }
    // The same options as in ResolveFrames(), so the frames read alike whichever way they were
    // looked up.
    std::vector<std::string> args = {"addr2line", "-f", "-C", "-i", "-p", "-a", "-e", ProgramPath()};
    args.insert(args.end(), offsets.begin(), offsets.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "no pipe: " + ErrnoText(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's writing end is closed by now; while it stayed open the read below would never
    // come to the end of the data.
    std::string frames;
    if (rc == 0) {
        char buf[4096];
        // The pipe is emptied before the wait: a tool with more output than the pipe holds would
        // block, and waiting for it first would never end.
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Past about 1 MiB output is read and dropped, so the tool can still finish.
            if (frames.size() < (1u << 20)) frames.append(buf, static_cast<std::size_t>(n));
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) frames.clear();
    }
    ::close(pipeFds[0]);
    if (frames.empty()) {
        error = rc != 0 ? "addr2line cannot be started: " + ErrnoText(rc) : "addr2line could not read this program";
        return std::nullopt;
    }
    // Cuts at whichever mark comes first. One that is absent gives npos, the largest value, so a
    // torn report without either is kept whole.
    std::string out(report.substr(0, std::min(report.find("\nframes:\n"), report.find("\nend\n"))));
    out += "\nframes:\n" + frames + "end\n";
    return out;
#else
    error = "frames cannot be looked up here";
    return std::nullopt;
#endif
}

}  // namespace CrashReports

}  // namespace engine
