// A browser page starts no programs: the C library declares posix_spawnp but has no body for it.
// The engine's desktop openers reach it only when no browser opener is installed (the page installs
// its own URL and folder openers), so this only answers "not supported".
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
