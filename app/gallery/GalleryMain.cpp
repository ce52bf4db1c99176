// cafe_gallery DIR [--jobs N] [--only NAME,...]: draws every screen and window of the game offscreen,
// in each language and screen shape, into DIR with an index.html showing them side by side. Each
// language and shape is drawn by a process of its own (SDL holds one window per process), up to N
// at once.
#include "app/gallery/Gallery.h"

#include "frontend/Capture.h"

#include "engine/core/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using cafe::gallery::Language;
using cafe::gallery::Shape;

// Draws every shot (or those named) in one language and shape; the count of those that failed.
int DrawPart(const std::string& _dir, const Language& _language, const Shape& _shape, const std::set<std::string>& _only) {
    int failed = 0;
    for (const cafe::gallery::Shot& shot : cafe::gallery::Shots()) {
        // An empty set means no choice was made, so every shot is drawn.
        if (!_only.empty() && !_only.contains(shot.name)) continue;
        const auto start = std::chrono::steady_clock::now();
        // The game's log lines are shown only for a picture that could not be taken.
        std::string logged;
        // The sink writes into `logged` by reference, so the previous one must be back in place
        // before this round of the loop ends.
        engine::LogSink previous = engine::Log::SetSink([&](engine::LogLevel _level, std::string_view _text) {
            if (_level >= engine::LogLevel::Warning) logged.append("  ").append(_text).append("\n");
        });
        cafe::gallery::Taken taken = cafe::gallery::TakeShot(shot, _language, _shape);
        // An empty picture is not written. One from a drive that failed is, so the index can show
        // where it stopped, though the shot still counts as failed below.
        const bool written = taken.picture.width > 0 &&
                             frontend::WritePng((std::filesystem::path(_dir) / taken.file).string(), taken.picture);
        engine::Log::SetSink(std::move(previous));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!taken.reached || !written) {
            ++failed;
            (void)std::fprintf(stderr, "cafe_gallery: %s: %s\n", taken.file.c_str(),
                               !written ? "could not be written" : taken.problem.c_str());
            (void)std::fputs(logged.c_str(), stderr);
        } else {
            std::printf("%-40s %.1f s\n", taken.file.c_str(), seconds);
        }
        (void)std::fflush(stdout);
    }
    return failed;
}

}  // namespace

// Exits with 0 when every part was drawn, 1 when some part failed, 2 for bad arguments and 3 when
// the folder or the index cannot be made.
int main(int argc, char** argv) {
    std::string dir;
    int jobs = 4;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // As the last argument, without a value, this does not match and ends in the usage
        // message, as any other unknown option does.
        if (a == "--jobs" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
            // The whole value must be a number: "8x" stops before its end and is refused, and so
            // is one too large for an int.
            if (error != std::errc{} || end != value.data() + value.size() || jobs < 1 || jobs > 64) {
                (void)std::fprintf(stderr, "cafe_gallery: --jobs takes 1 to 64\n");
                return 2;
            }
        } else if (a == "--only" && i + 1 < argc) {
            std::stringstream names(argv[++i]);
            // Repeated options add up and duplicates merge. An empty name, as in "a,,b", goes in
            // too and is refused by the check below.
            for (std::string name; std::getline(names, name, ',');) only.insert(name);
        } else if (dir.empty() && !a.empty() && a[0] != '-') {
            dir = a;
        } else {
            (void)std::fprintf(stderr, "usage: cafe_gallery DIR [--jobs N] [--only NAME,...]\n");
            return 2;
        }
    }
    if (dir.empty()) {
        (void)std::fprintf(stderr, "usage: cafe_gallery DIR [--jobs N] [--only NAME,...]\n");
        return 2;
    }
    // Checked before any drawing starts; a mistyped name would otherwise match no shot and pass as
    // a success.
    for (const std::string& name : only) {
        bool known = false;
        for (const cafe::gallery::Shot& shot : cafe::gallery::Shots()) known = known || shot.name == name;
        if (!known) {
            (void)std::fprintf(stderr, "cafe_gallery: no picture is called %s\n", name.c_str());
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        (void)std::fprintf(stderr, "cafe_gallery: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 3;
    }

    struct Part {
        const Language* language;
        const Shape* shape;
    };
    std::vector<Part> parts;
    // Two languages by four shapes make eight parts. The pointers go into static tables, which
    // each forked child has its own copy of.
    for (const Language& l : cafe::gallery::Languages())
        for (const Shape& s : cafe::gallery::Shapes()) parts.push_back({&l, &s});
    (void)std::fflush(stdout);
    int running = 0, failed = 0;
    auto reap = [&] {
        int status = 0;
        // Waits for whichever child ends first. One ended by a signal counts as failed, just like
        // one with a non-zero status.
        if (::wait(&status) > 0) {
            --running;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        }
    };
    for (const Part& part : parts) {
        while (running >= jobs) reap();
        const pid_t child = ::fork();
        // _exit skips the exit handlers and stdio buffers copied from the parent, so DrawPart
        // flushes its own output. The count is cut down to 0 or 1 because an exit status holds
        // only eight bits: 256 failures would read as 0.
        if (child == 0) _exit(DrawPart(dir, *part.language, *part.shape, only) == 0 ? 0 : 1);
        if (child < 0) {
            (void)std::fprintf(stderr, "cafe_gallery: cannot start a drawing process\n");
            // The part is given up, but the others still run and the index is still written.
            ++failed;
            continue;
        }
        ++running;
    }
    while (running > 0) reap();
    // Only now that all children have ended, because the index looks at which pictures exist.
    if (!cafe::gallery::WriteIndex(dir)) {
        (void)std::fprintf(stderr, "cafe_gallery: cannot write %s/index.html\n", dir.c_str());
        return 3;
    }
    std::printf("cafe_gallery: %s/index.html\n", dir.c_str());
    return failed == 0 ? 0 : 1;
}
